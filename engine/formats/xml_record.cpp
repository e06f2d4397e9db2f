/*
 * Fills a reflected record from XML text. FromXml parses and checks the document before any field
 * is touched, then ReadRecord looks up child elements by field name and passes each to ReadValue,
 * which converts by field kind and calls back into ReadRecord for nested records. Reading is
 * lenient: missing elements, nil elements and unparsable numbers leave the field's present value,
 * and elements matching no field are ignored.
 */
#include "engine/formats/xml_record.h"

#include <charconv>
#include <cstring>
#include <pugixml.hpp>
#include <string>

#include "engine/base/exceptions.h"
#include "engine/data/field_ops.h"
#include "engine/formats/text.h"

namespace engine::xml {

namespace {

// The four characters XML counts as white space, fewer than Trim's default set.
constexpr std::string_view kSpace = " \t\r\n";

// Succeeds only if the whole trimmed text is a number in range; "12px" fails. On failure out is
// untouched, which lets callers ignore the result and keep the old value.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    text = engine::text::Trim(text, kSpace);
    // std::from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    T value{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool IsNil(const pugi::xml_node& node) {
    // Any prefix bound to the schema-instance namespace works in practice as "xsi".
    for (const pugi::xml_attribute& a : node.attributes()) {
        std::string_view name = a.name();
        size_t colon = name.find(':');
        // Needs a prefix: "xsi:nil" counts, a bare "nil" does not. The first such attribute
        // decides.
        if (colon != std::string_view::npos && name.substr(colon + 1) == "nil") return a.as_bool();
    }
    return false;
}

// Records holding lists of themselves follow the document's nesting; stop
// well before the stack would run out.
constexpr int kMaxDepth = 200;

void ReadRecord(const pugi::xml_node& node, const FieldRef& record, int depth);

bool ReadFloats(const pugi::xml_node& node, float* const* dst, const char* const* names, int n) {
    for (int i = 0; i < n; ++i) {
        pugi::xml_node c = node.child(names[i]);
        // Components are read separately, so an element giving only some of them leaves the others
        // as they were.
        if (c) ParseNumber(c.text().get(), *dst[i]);
    }
    return true;
}

void ReadValue(const pugi::xml_node& node, const FieldRef& f, int depth) {
    // Too deep an element is skipped silently instead of failing the document. A nested record
    // costs two levels, one here and one in ReadRecord, so the limit of 200 allows about 100
    // records inside each other.
    if (IsNil(node) || depth > kMaxDepth) return;
    std::string_view text = node.text().get();
    switch (f.kind) {
        case FieldKind::Bool: {
            std::string_view t = engine::text::Trim(text, kSpace);
            if (t == "true" || t == "1")
                f.As<bool>() = true;
            else if (t == "false" || t == "0")
                f.As<bool>() = false;
            return;
        }
        case FieldKind::Int:
            ParseNumber(text, f.As<int>());
            return;
        case FieldKind::Int64:
            ParseNumber(text, f.As<int64_t>());
            return;
        case FieldKind::Float:
            ParseNumber(text, f.As<float>());
            return;
        case FieldKind::Double:
            ParseNumber(text, f.As<double>());
            return;
        case FieldKind::String:
            // Kept untrimmed, unlike numbers and booleans; an empty element sets an empty string.
            f.As<std::string>() = std::string(text);
            return;
        case FieldKind::LayerMask:
            ParseNumber(text, f.As<LayerMask>().value);
            return;
        case FieldKind::Enum: {
            int64_t raw = 0;
            // A number is tried first, and names are consulted only when the text isn't one. If
            // neither fits, the field stays as it is.
            if (ParseNumber(text, raw)) {
                f.SetEnumValue(raw);
            } else if (const EnumTable* names = f.EnumNames()) {
                if (enum_detail::TryParse(*names, text, true, raw)) f.SetEnumValue(raw);
            }
            return;
        }
        case FieldKind::Vector2:
        case FieldKind::Vector3:
        case FieldKind::Vector4:
        case FieldKind::Quat:
        case FieldKind::Color:
        case FieldKind::Rect: {
            const data::FloatMembers m = data::FloatMembersOf(f);
            ReadFloats(node, m.values, m.names, m.count);
            return;
        }
        case FieldKind::List: {
            // A list inside a list: every child element is one item.
            size_t n = 0;
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element) ++n;
            // Sized before reading, so that every index passed to Element has a slot. An element
            // without child elements empties the list.
            f.Resize(n);
            size_t i = 0;
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element) ReadValue(c, f.Element(i++), depth + 1);
            return;
        }
        case FieldKind::Record:
            ReadRecord(node, f, depth + 1);
            return;
        case FieldKind::Ref:
            return;
    }
}

void ReadRecord(const pugi::xml_node& node, const FieldRef& record, int depth) {
    FieldFunctionVisitor visitor([&](std::string_view name, const FieldRef& field) {
        // pugixml takes null-terminated names, which a string_view does not promise.
        std::string key(name);
        if (field.kind == FieldKind::List) {
            size_t n = 0;
            // List items are repeated children named after the field, with no wrapping element:
            // two Tag children give a Tag list of two. Other elements may stand between them.
            for (pugi::xml_node c = node.child(key.c_str()); c; c = c.next_sibling(key.c_str())) ++n;
            // No matching children means absent rather than empty, so the list keeps its contents.
            if (n == 0) return;
            field.Resize(n);
            size_t i = 0;
            for (pugi::xml_node c = node.child(key.c_str()); c; c = c.next_sibling(key.c_str()))
                ReadValue(c, field.Element(i++), depth + 1);
            return;
        }
        // For other kinds only the first child of that name is read.
        if (pugi::xml_node c = node.child(key.c_str())) ReadValue(c, field, depth + 1);
    });
    record.VisitFields(visitor);
}

}  // namespace

void FromXml(std::string_view text, const FieldRef& record) {
    pugi::xml_document doc;
    // parse_doctype keeps the DOCTYPE node so it can be refused; pugixml never
    // expands DTD entities either way.
    pugi::xml_parse_result result = doc.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!result)
        throw ArgumentException(std::string(result.description()) + " at offset " +
                                std::to_string(result.offset));
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_doctype)
            throw ArgumentException("XML documents with a DOCTYPE are not accepted");
    // The root's own name is not compared with anything; only its children matter.
    pugi::xml_node root = doc.document_element();
    if (!root) throw ArgumentException("XML text has no root element");
    ReadRecord(root, record, 0);
}

}  // namespace engine::xml
