/*
 * Joins the JSON library to the engine's records. Reading goes from text to a parsed Value and
 * then into the record's fields; writing goes straight from the record to text. Parser errors are
 * rethrown as ArgumentException.
 */
#include "engine/formats/json_record.h"

#include "engine/base/exceptions.h"
#include "engine/data/json_fields.h"

namespace engine::json {

Value Parse(std::string_view text) {
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw ArgumentException(e.what());
    }
}

std::string Write(const Value& value) {
    // Invalid UTF-8 in a string is replaced rather than throwing mid-write.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ToJson(const FieldRef& record) {
    std::string out;
    data::WriteRecord(out, record);
    return out;
}

void FromValue(const Value& object, const FieldRef& record) {
    // Checked before any field is read, so a refused value leaves the record untouched.
    if (!object.is_object()) throw ArgumentException("JSON text is not an object");
    data::JsonReadContext context;
    data::FieldPath path;
    data::ReadRecord(object, record, context, path);
}

void FromJson(std::string_view text, const FieldRef& record) {
    FromValue(Parse(text), record);
}

}  // namespace engine::json
