#pragma once
// Records (types with Fields) to and from JSON text, and the generic JSON value.
//
//   std::string text = engine::json::ToJson(record);   // {"m_Base64":"..."}
//   engine::json::FromJson(text, record);               // throws ArgumentException when malformed
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/data/field_visitor.h"

namespace engine::json {

// Dictionaries, arrays of texts, nested objects; members keep their order.
using Value = nlohmann::ordered_json;

// Throws ArgumentException with the parser's message on malformed text.
Value Parse(std::string_view text);
// Compact (no white space), UTF-8 kept as it is.
std::string Write(const Value& value);

// One compact object, members in Fields order: integers and enums as
// numbers, floats as their shortest round-trip text, nested records as
// objects, lists as arrays; references are not written.
std::string ToJson(const FieldRef& record);
template <FieldRecord R>
std::string ToJson(const R& record) {
    return ToJson(MakeFieldRef(const_cast<R&>(record)));
}

// Unknown members are ignored, missing ones keep their defaults, a member of
// the wrong kind keeps its default. Malformed text or a top level that is not
// an object throws ArgumentException.
void FromJson(std::string_view text, const FieldRef& record);
template <FieldRecord R>
void FromJson(std::string_view text, R& record) {
    FromJson(text, MakeFieldRef(record));
}
// The same from a parsed value (must be an object).
void FromValue(const Value& object, const FieldRef& record);
template <FieldRecord R>
void FromValue(const Value& object, R& record) {
    FromValue(object, MakeFieldRef(record));
}

}  // namespace engine::json
