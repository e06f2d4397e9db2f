/*
 * Converts between JSON and declared fields in both directions. Reading starts from the declared
 * fields: ReadRecord looks up each name in the object and hands the value to ReadValue, which
 * switches on the field kind and calls back into ReadRecord for nested records. A value of the
 * wrong kind makes ReadValue return false, and the caller one level up reports it with the shared
 * FieldPath, which names the current spot. Writing mirrors this with WriteRecord and WriteValue,
 * which append text straight to one output string.
 */
#include "engine/data/json_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/data/field_ops.h"

namespace engine::data {

using Json = nlohmann::ordered_json;

// Joins names with dots and puts indexes in brackets without one: the segments items, 2, x give
// "items[2].x".
std::string FieldPath::ToString() const {
    std::string s;
    for (const Segment& seg : m_Segments) {
        if (seg.isIndex) {
            s += '[';
            s += std::to_string(seg.index);
            s += ']';
        } else {
            if (!s.empty()) s += '.';
            s += seg.name;
        }
    }
    return s;
}

namespace {

// Keeps pushes and pops paired on every way out of a scope, exceptions included, so later reports
// never carry a stale segment.
struct PathScope {
    FieldPath& path;
    PathScope(FieldPath& p, std::string_view name) : path(p) { path.Push(name); }
    PathScope(FieldPath& p, size_t index) : path(p) { path.PushIndex(index); }
    ~PathScope() { path.Pop(); }
};

// Leaves `out` untouched on failure. Fractional number types are refused, even 1.0.
bool GetInt64(const Json& v, int64_t& out) {
    // Tested first because the library's is_number_integer is also true for unsigned values, and
    // 9223372036854775808 would then turn negative instead of being refused.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
    }
    return false;
}

bool GetInt(const Json& v, int& out) {
    int64_t raw = 0;
    if (!GetInt64(v, raw) || raw < std::numeric_limits<int>::min() || raw > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(raw);
    return true;
}

// Numbers beyond float range are of the wrong kind (the conversion would be undefined).
bool GetFloat(const Json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Components of a math value, as an object {"x":..} or an array [x, ...].
bool ReadFloats(const Json& v, float* const* dst, const char* const* names, int n, JsonReadContext& context,
                FieldPath& path, const FieldRef& field) {
    if (v.is_array()) {
        if (static_cast<int>(v.size()) > n) return false;
        // All elements are converted before any is stored, so [1, "a", 3] changes nothing. A
        // shorter array is accepted: [1, 2] for a Vector3 sets x and y and keeps z. Four slots are
        // enough for the largest math kinds.
        float values[4];
        for (size_t i = 0; i < v.size(); ++i)
            if (!GetFloat(v[i], values[i])) return false;
        for (size_t i = 0; i < v.size(); ++i) *dst[i] = values[i];
        return true;
    }
    if (!v.is_object()) return false;
    // Unlike the array form, each component stands alone here: a missing one keeps its value, and
    // a bad one is reported under its own path, such as "pos.y", while the others are still read.
    // The function therefore returns true.
    for (int i = 0; i < n; ++i) {
        auto it = v.find(std::string_view(names[i]));
        if (it == v.end()) continue;
        if (!GetFloat(*it, *dst[i])) {
            PathScope scope(path, names[i]);
            context.WrongKind(path, field);
        }
    }
    if (context.WantsUnknownFields()) {
        for (const auto& item : v.items()) {
            bool known = false;
            for (int i = 0; i < n && !known; ++i) known = item.key() == names[i];
            if (!known) {
                PathScope scope(path, item.key());
                context.UnknownField(path);
            }
        }
    }
    return true;
}

}  // namespace

// Records that contain lists of themselves follow the text's nesting; texts
// from outside must not run the reader out of stack.
constexpr size_t kMaxDepth = 200;

// Returns false when the value itself does not fit, leaving the report to the caller. Problems
// deeper inside a list, record or math object are reported where they occur and do not make the
// result false.
bool ReadValue(const Json& v, const FieldRef& f, JsonReadContext& context, FieldPath& path) {
    // Depth counts path segments, not records. A record holding a list of itself adds two per
    // level, a name and an index, so the limit is reached after about 100 nested records.
    if (path.Depth() > kMaxDepth && (f.kind == FieldKind::List || f.kind == FieldKind::Record)) return false;
    switch (f.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) return false;
            f.As<bool>() = v.get<bool>();
            return true;
        case FieldKind::Int:
            return GetInt(v, f.As<int>());
        case FieldKind::Int64:
            return GetInt64(v, f.As<int64_t>());
        case FieldKind::Float:
            return GetFloat(v, f.As<float>());
        case FieldKind::Double:
            if (!v.is_number()) return false;
            f.As<double>() = v.get<double>();
            return true;
        case FieldKind::String:
            if (!v.is_string()) return false;
            f.As<std::string>() = v.get_ref<const std::string&>();
            return true;
        case FieldKind::Enum: {
            int64_t raw = 0;
            // A number is stored whether or not the table has a name for it; text is accepted only
            // for enums that have a name table.
            if (GetInt64(v, raw)) {
                f.SetEnumValue(raw);
                return true;
            }
            const EnumTable* names = f.EnumNames();
            if (v.is_string() && names &&
                enum_detail::TryParse(*names, v.get_ref<const std::string&>(), true, raw)) {
                f.SetEnumValue(raw);
                return true;
            }
            return false;
        }
        case FieldKind::Vector2:
        case FieldKind::Vector3:
        case FieldKind::Vector4:
        case FieldKind::Quat:
        case FieldKind::Color:
        case FieldKind::Rect: {
            const data::FloatMembers m = data::FloatMembersOf(f);
            return ReadFloats(v, m.values, m.names, m.count, context, path, f);
        }
        case FieldKind::LayerMask: {
            // Masks are bit patterns; 4294967295 reads as "every layer".
            if (v.is_number_unsigned() && v.get<uint64_t>() <= std::numeric_limits<uint32_t>::max()) {
                // Going through uint32_t keeps the bits: 4294967295 becomes -1, all bits set.
                // Negative numbers take the GetInt path below, so -1 gives the same mask.
                f.As<LayerMask>().value = static_cast<int>(static_cast<uint32_t>(v.get<uint64_t>()));
                return true;
            }
            return GetInt(v, f.As<LayerMask>().value);
        }
        case FieldKind::List: {
            if (!v.is_array()) return false;
            // Must come before the first Element call, since resizing can move the elements that a
            // FieldRef points to. Elements already present keep their values, so a record in the
            // list retains fields that the text does not mention.
            f.Resize(v.size());
            for (size_t i = 0; i < v.size(); ++i) {
                PathScope scope(path, i);
                FieldRef element = f.Element(i);
                // A bad element is reported under its index and the loop goes on, so one error
                // does not cost the rest of the list.
                if (!ReadValue(v[i], element, context, path)) context.WrongKind(path, element);
            }
            return true;
        }
        case FieldKind::Record:
            if (!v.is_object()) return false;
            ReadRecord(v, f, context, path);
            return true;
        case FieldKind::Ref:
            // The context decides what to do with the value, so no wrong kind is reported from
            // here.
            context.Reference(path, f, v);
            return true;
    }
    return false;
}

// Fields without a key in the object keep their current values.
void ReadRecord(const Json& object, const FieldRef& record, JsonReadContext& context, FieldPath& path) {
    const bool scanUnknown = context.WantsUnknownFields();
    // The declared names, on the stack for records of usual size.
    constexpr size_t kInline = 32;
    // The views are used after the visit has ended, so field names must outlive it, as string
    // literals do. A record with 40 fields puts 32 here and 8 in the vector.
    std::string_view inlineSeen[kInline];
    size_t seenCount = 0;
    std::vector<std::string_view> moreSeen;
    FieldFunctionVisitor visitor([&](std::string_view name, const FieldRef& field) {
        if (scanUnknown) {
            if (seenCount < kInline)
                inlineSeen[seenCount++] = name;
            else
                moreSeen.push_back(name);
        }
        // The value has to be read inside the visit: for a record seen through a copy, such as
        // AnimationCurve, the field is a temporary that the adapter writes back once its last
        // field has been visited.
        auto it = object.find(name);
        if (it == object.end()) return;
        PathScope scope(path, name);
        if (!ReadValue(*it, field, context, path)) context.WrongKind(path, field);
    });
    record.VisitFields(visitor);
    if (!scanUnknown) return;
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        bool known = std::find(inlineSeen, inlineSeen + seenCount, key) != inlineSeen + seenCount ||
                     std::find(moreSeen.begin(), moreSeen.end(), key) != moreSeen.end();
        if (!known) {
            PathScope scope(path, item.key());
            context.UnknownField(path);
        }
    }
}

// ---- writing ----

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when invalid.
size_t Utf8Length(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms; stray continuation
    // bytes, 80 to BF, fall through to 0 as well.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Guards the reads below against a sequence cut off by the end of the string.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms (E0 80 AF would decode to 0x2F), values past 0x10FFFF and surrogates
    // (ED A0 80 gives 0xD800).
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

// The output is valid UTF-8 for any input, since broken bytes are replaced rather than copied.
void WriteString(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t n = Utf8Length(s, i);
            if (n == 0) {
                // U+FFFD in UTF-8. Only one byte is skipped, so decoding resumes at the very next
                // one: E2 82 followed by 'A' gives two replacement characters and then the 'A'.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s.data() + i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

void WriteFloat(std::string& out, float value) {
    // JSON has no NaN or infinity. GetFloat refuses the null written instead, so reading it back
    // is reported as a wrong kind.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[32];
    // This to_chars form gives the shortest text that reads back as the same float, independent of
    // the locale: 0.1f becomes 0.1.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void WriteDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

namespace {

void WriteInt(std::string& out, int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// Writes the object form, one of the two that ReadFloats accepts. Names go out unescaped, so they
// must hold no quotes, backslashes or control characters.
void WriteFloats(std::string& out, const float* const* values, const char* const* names, int n) {
    out += '{';
    for (int i = 0; i < n; ++i) {
        if (i) out += ',';
        out += '"';
        out += names[i];
        out += "\":";
        WriteFloat(out, *values[i]);
    }
    out += '}';
}

}  // namespace

void WriteValue(std::string& out, const FieldRef& f) {
    switch (f.kind) {
        case FieldKind::Bool:
            out += f.As<bool>() ? "true" : "false";
            return;
        case FieldKind::Int:
            WriteInt(out, f.As<int>());
            return;
        case FieldKind::Int64:
            WriteInt(out, f.As<int64_t>());
            return;
        case FieldKind::Float:
            WriteFloat(out, f.As<float>());
            return;
        case FieldKind::Double:
            WriteDouble(out, f.As<double>());
            return;
        case FieldKind::String:
            WriteString(out, f.As<std::string>());
            return;
        case FieldKind::Enum:
            // Written as a number, which also works for enums without a name table and is what
            // ReadValue tries first.
            WriteInt(out, f.EnumValue());
            return;
        case FieldKind::LayerMask:
            // A mask with all bits set comes out as -1, which the reader takes through GetInt.
            WriteInt(out, f.As<LayerMask>().value);
            return;
        case FieldKind::Vector2:
        case FieldKind::Vector3:
        case FieldKind::Vector4:
        case FieldKind::Quat:
        case FieldKind::Color:
        case FieldKind::Rect: {
            const data::FloatMembers m = data::FloatMembersOf(f);
            WriteFloats(out, m.values, m.names, m.count);
            return;
        }
        case FieldKind::List: {
            out += '[';
            size_t n = f.Size();
            for (size_t i = 0; i < n; ++i) {
                if (i) out += ',';
                WriteValue(out, f.Element(i));
            }
            out += ']';
            return;
        }
        case FieldKind::Record:
            WriteRecord(out, f);
            return;
        case FieldKind::Ref:
            // WriteRecord drops fields that hold only Refs, so this is reached only when a caller
            // passes a Ref, or a list of them, directly.
            out += "null";
            return;
    }
}

void WriteRecord(std::string& out, const FieldRef& record) {
    out += '{';
    bool first = true;
    FieldFunctionVisitor visitor([&](std::string_view name, const FieldRef& field) {
        // Returns before `first` is cleared, so a skipped leading field leaves no stray comma: a
        // Ref followed by an int hp of 5 gives {"hp":5}.
        if (field.HoldsOnlyRefs()) return;
        if (!first) out += ',';
        first = false;
        WriteString(out, name);
        out += ':';
        WriteValue(out, field);
    });
    // Writing is not purely a read for records seen through a copy: after the visit, the adapter
    // passes its temporaries back through the setters.
    record.VisitFields(visitor);
    out += '}';
}

}  // namespace engine::data
