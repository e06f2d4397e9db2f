#pragma once
// Declared fields to and from JSON: the shared core of record JSON, scene
// files, templates and data assets.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/field_visitor.h"

namespace engine::data {

// Where a reader is inside the record ("m_Steps[2].m_Name"); built only when reported.
class FieldPath {
public:
    void Push(std::string_view name) { m_Segments.push_back({name, 0, false}); }
    void PushIndex(size_t index) { m_Segments.push_back({{}, index, true}); }
    void Pop() { m_Segments.pop_back(); }
    void Clear() { m_Segments.clear(); }
    size_t Depth() const { return m_Segments.size(); }
    std::string ToString() const;

private:
    struct Segment {
        std::string_view name;
        size_t index;
        bool isIndex;
    };
    std::vector<Segment> m_Segments;
};

// What a reader does with references and problems. The default resolves no
// references and reports nothing (record JSON).
class JsonReadContext {
public:
    virtual ~JsonReadContext() = default;
    virtual void UnknownField(const FieldPath&) {}
    virtual void WrongKind(const FieldPath&, const FieldRef&) {}
    // A member of a Ref field; the default ignores it.
    virtual void Reference(const FieldPath&, const FieldRef&, const nlohmann::ordered_json&) {}
    // Skip the unknown-member scan when nobody listens.
    virtual bool WantsUnknownFields() const { return false; }
};

// Reads the members of `object` into the record's fields: unknown members
// reported, missing ones keep their values, wrong kinds keep them too.
void ReadRecord(const nlohmann::ordered_json& object, const FieldRef& record, JsonReadContext& context,
                FieldPath& path);
// One value into one field; false (field unchanged or partly set) on a wrong kind.
bool ReadValue(const nlohmann::ordered_json& value, const FieldRef& field, JsonReadContext& context,
               FieldPath& path);

// Compact JSON of a record's fields in declaration order; references are left out.
void WriteRecord(std::string& out, const FieldRef& record);
void WriteValue(std::string& out, const FieldRef& field);
// JSON string literal (invalid UTF-8 replaced by U+FFFD).
void WriteString(std::string& out, std::string_view text);
// Shortest text that reads back to the same value; null when not finite.
void WriteFloat(std::string& out, float value);
void WriteDouble(std::string& out, double value);

}  // namespace engine::data
