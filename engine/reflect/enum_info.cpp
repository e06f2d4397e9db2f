/*
 * Converts between enum values and their names, working on an EnumTable of name and value pairs so
 * that the code does not depend on a particular enum. ToString looks for an exact name, then for
 * flag tables a combination of names, then falls back to the number. TryParse splits the text at
 * commas, resolves each piece as a number or a name and ORs the results.
 */
#include "engine/reflect/enum_info.h"

#include <algorithm>
#include <charconv>

#include "engine/base/exceptions.h"
#include "engine/formats/text.h"

namespace engine::enum_detail {
namespace {

bool NameEquals(std::string_view a, std::string_view b, bool ignoreCase) {
    return ignoreCase ? text::EqualsIgnoreCase(a, b) : a == b;
}

// The sign is taken off first and a digit must follow, so "+-5" is refused, as is anything left
// after the digits.
bool ParseNumber(std::string_view s, int64_t& out) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    if (negative) {
        // The negative range reaches one further than the positive, so "-9223372036854775808" is
        // accepted. The subtraction below is done unsigned, where wrapping is well defined.
        if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return false;
        out = static_cast<int64_t>(0 - magnitude);
    } else {
        if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
        out = static_cast<int64_t>(magnitude);
    }
    return true;
}

bool ParsePiece(const EnumTable& table, std::string_view piece, bool ignoreCase, int64_t& out) {
    piece = text::Trim(piece);
    if (piece.empty()) return false;
    char c = piece[0];
    // A piece that starts with a digit or a sign is read only as a number and never looked up as a
    // name.
    if ((c >= '0' && c <= '9') || c == '-' || c == '+') return ParseNumber(piece, out);
    // An exact match wins over a case-folded one.
    for (int i = 0; i < table.count; ++i) {
        if (table.items[i].name == piece) {
            out = table.items[i].value;
            return true;
        }
    }
    if (!ignoreCase) return false;
    for (int i = 0; i < table.count; ++i) {
        if (NameEquals(table.items[i].name, piece, true)) {
            out = table.items[i].value;
            return true;
        }
    }
    return false;
}

}  // namespace

// The first entry wins when several names share a value. The pointer refers into the table.
const std::string_view* FindName(const EnumTable& table, int64_t value) {
    for (int i = 0; i < table.count; ++i)
        if (table.items[i].value == value) return &table.items[i].name;
    return nullptr;
}

// With A=1, B=2, AB=3 and C=4 in table order, 7 first takes C, leaving 3, then AB, leaving 0, and
// prints "AB, C". Zero without a name of its own prints "0".
std::string ToString(const EnumTable& table, int64_t value) {
    if (const std::string_view* name = FindName(table, value)) return std::string(*name);
    if (!table.flags || value == 0) return std::to_string(value);
    // Largest named combinations first, so "AB" is used before "A" and "B".
    std::vector<int> order;
    for (int i = 0; i < table.count; ++i)
        if (table.items[i].value != 0) order.push_back(i);
    // Stable, so of names with equal values the one earlier in the table is used.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return table.items[a].value > table.items[b].value; });
    int64_t remaining = value;
    std::vector<bool> used(static_cast<size_t>(table.count), false);
    for (int i : order) {
        int64_t v = table.items[i].value;
        // A name is taken only if all its bits are in the value and it covers at least one bit
        // still open.
        if ((value & v) == v && (remaining & v) != 0) {
            remaining &= ~v;
            used[static_cast<size_t>(i)] = true;
        }
    }
    // Bits that no name covers turn the whole result into a number, not a partial list.
    if (remaining != 0) return std::to_string(value);
    std::string text;
    for (int i = 0; i < table.count; ++i) {
        if (!used[static_cast<size_t>(i)]) continue;
        if (!text.empty()) text += ", ";
        text += table.items[i].name;
    }
    return text;
}

// Names and numbers can be mixed: with A=1, "A, 4" gives 5. An empty piece, as in "A,", fails the
// whole text, and out is written only on success.
bool TryParse(const EnumTable& table, std::string_view text, bool ignoreCase, int64_t& out) {
    text = engine::text::Trim(text);
    if (text.empty()) return false;
    int64_t result = 0;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        int64_t value = 0;
        if (!ParsePiece(table, piece, ignoreCase, value)) return false;
        result |= value;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    out = result;
    return true;
}

void ThrowNotFound(std::string_view text) {
    throw ArgumentException("Requested value '" + std::string(text) + "' was not found.");
}

}  // namespace engine::enum_detail
