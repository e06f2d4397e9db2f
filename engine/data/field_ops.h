#pragma once
// Operations over declared fields: copying, walking references, clearing.
#include <functional>
#include <string>
#include <vector>

#include "engine/data/field_visitor.h"

namespace engine {
class Component;
namespace data {

// The float members of a math value (vectors, Quat, Color, Rect) in text
// order, with their names; none for every other kind.
struct FloatMembers {
    float* values[4] = {};
    const char* const* names = nullptr;
    int count = 0;
};
FloatMembers FloatMembersOf(const FieldRef& field);

// The fields a record declares, in declaration order (not for ViaCopy records,
// whose field refs end with the visit).
std::vector<FieldRef> CollectFields(const FieldRef& record);
template <class R>
requires FieldRecord<R> || AdaptedRecord<R> std::vector<FieldRef> CollectFields(R& record) {
    return CollectFields(MakeFieldRef(record));
}

// Deep copy between two values of the same C++ type (lists resized, records
// field by field, references copied as they are).
void CopyValue(const FieldRef& to, const FieldRef& from);
// Copies every declared field; both records must be of the same dynamic type.
void CopyRecordFields(const FieldRef& to, const FieldRef& from);
template <class R>
requires FieldRecord<R> || AdaptedRecord<R>
void CopyFields(R& to, R& from) {
    CopyRecordFields(MakeFieldRef(to), MakeFieldRef(from));
}

// Calls `fn` for every Ref inside the value: the field itself, list elements
// and the fields of nested records.
void ForEachRef(const FieldRef& field, const std::function<void(const FieldRef&)>& fn);
template <class R>
requires FieldRecord<R> || AdaptedRecord<R>
void ForEachRefIn(R& record, const std::function<void(const FieldRef&)>& fn) {
    ForEachRef(MakeFieldRef(record), fn);
}

// Debug text of every declared field, JSON-like; references show as
// "<Type 'name'>" (or null), so nothing is left out.
std::string DumpFields(const FieldRef& record);
template <class R>
requires FieldRecord<R> || AdaptedRecord<R> std::string DumpFields(R& record) {
    return DumpFields(MakeFieldRef(record));
}

// Unsets every Ref field the component declares in Fields (breaks cycles at destruction).
void ClearReferenceFields(Component& component);

}  // namespace data
}  // namespace engine
