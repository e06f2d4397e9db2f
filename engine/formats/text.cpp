/*
 * Decodes and encodes UTF-8, maps letter case and compares or trims strings. DecodeOne is the
 * shared core: MapCase, DecodeUtf8 and ToCodePoints step through their input with it, advancing by
 * the returned length, or by skip when that is 0. They differ in what they do with invalid bytes:
 * MapCase copies them, while the other two put U+FFFD in their place. AppendUtf8 is the way back
 * from code points to bytes.
 */
#include "engine/formats/text.h"

#include "engine/base/exceptions.h"

namespace engine::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid sequence at `p`, 0 when the byte starts none; on 0,
// `skip` is the maximal invalid subpart to replace by one U+FFFD.
size_t DecodeOne(const unsigned char* p, size_t n, char32_t& cp, size_t& skip) {
    // Reads a byte unconditionally, so n must be at least 1; the callers' loop conditions see to
    // that.
    unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t need;
    // Bounds for the second byte only. Narrowing them for certain lead bytes rejects overlong
    // forms, surrogates and values above U+10FFFF before the sequence is complete.
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        skip = 1;
        return 0;
    }
    size_t i = 1;
    for (; i < need; ++i) {
        if (i >= n) break;
        unsigned char b = p[i];
        unsigned char l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xBF;
        if (b < l || b > h) break;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (i == need) return need;
    // Counts the lead byte and the continuations accepted so far, so it is at least 1 and callers
    // always advance. E2 82 cut off by the end gives 2; E0 80 gives 1, and 80 is then judged by
    // itself.
    skip = i;
    return 0;
}

// Returns the other case of a letter, or c itself when there is none. Basic letters sit at a fixed
// distance, such as 0x450 and 0x400. In the extended ranges pairs are neighbours with the capital
// on the even number, except 0x4C1 to 0x4CE, where it is odd, and the lone pair 0x4C0 and 0x4CF.
// Both branches must list the same ranges to stay inverse.
char32_t MapCyrillic(char32_t c, bool upper) {
    if (upper) {
        if (c >= U'a' && c <= U'z') return c - 32;
        if (c >= 0x430 && c <= 0x44F) return c - 0x20;
        if (c >= 0x450 && c <= 0x45F) return c - 0x50;
        if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) &&
            (c & 1))
            return c - 1;
        if (c >= 0x4C1 && c <= 0x4CE && !(c & 1)) return c - 1;
        if (c == 0x4CF) return 0x4C0;
    } else {
        if (c >= U'A' && c <= U'Z') return c + 32;
        if (c >= 0x410 && c <= 0x42F) return c + 0x20;
        if (c >= 0x400 && c <= 0x40F) return c + 0x50;
        if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) &&
            !(c & 1))
            return c + 1;
        if (c >= 0x4C1 && c <= 0x4CE && (c & 1)) return c + 1;
        if (c == 0x4C0) return 0x4CF;
    }
    return c;
}

// Unchanged characters are copied as their original bytes; only mapped ones are encoded again.
std::string MapCase(std::string_view text, bool upper) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        char32_t cp;
        size_t skip = 1;
        size_t len = DecodeOne(p + i, n - i, cp, skip);
        if (len == 0) {
            out.append(text.substr(i, skip));  // invalid bytes stay as they are
            i += skip;
            continue;
        }
        char32_t mapped = MapCyrillic(cp, upper);
        if (mapped == cp)
            out.append(text.substr(i, len));
        else
            AppendUtf8(out, mapped);
        i += len;
    }
    return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values past the Unicode range have no UTF-8 form, so the output stays valid
    // whatever is passed in.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string DecodeUtf8(std::string_view bytes, size_t offset, size_t length) {
    // Subtracting after the first test avoids the overflow that offset + length could have.
    if (offset > bytes.size() || length > bytes.size() - offset)
        throw ArgumentOutOfRangeException("Index and count must refer to a location within the buffer.");
    std::string out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    for (size_t i = 0; i < length;) {
        char32_t cp;
        size_t skip = 1;
        // The limit is the requested length, not the buffer's end, so a character cut by the range
        // becomes U+FFFD even if its remaining bytes follow.
        size_t len = DecodeOne(p + i, length - i, cp, skip);
        if (len == 0) {
            AppendUtf8(out, kReplacement);
            i += skip;
        } else {
            out.append(reinterpret_cast<const char*>(p + i), len);
            i += len;
        }
    }
    return out;
}

std::string DecodeUtf8(std::span<const uint8_t> bytes, size_t offset, size_t length) {
    return DecodeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), offset,
                      length);
}

std::string DecodeUtf8(std::string_view bytes) {
    return DecodeUtf8(bytes, 0, bytes.size());
}

std::u32string ToCodePoints(std::string_view utf8) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        size_t skip = 1;
        size_t len = DecodeOne(p + i, utf8.size() - i, cp, skip);
        if (len == 0) {
            out += kReplacement;
            i += skip;
        } else {
            out += cp;
            i += len;
        }
    }
    return out;
}

std::string FromCodePoints(std::u32string_view codePoints) {
    std::string out;
    for (char32_t cp : codePoints) AppendUtf8(out, cp);
    return out;
}

std::string ToLowerInvariant(std::string_view text) {
    return MapCase(text, false);
}
std::string ToUpperInvariant(std::string_view text) {
    return MapCase(text, true);
}

// Works byte by byte without decoding; bytes outside A to Z must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Identical strings return early, and a length difference rules out a match before MapCase has to
// build two copies.
bool EqualsIgnoreCaseInvariant(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // ASCII and Cyrillic case pairs have equal byte lengths.
    return a.size() == b.size() && MapCase(a, false) == MapCase(b, false);
}

std::string_view Trim(std::string_view text, std::string_view chars) {
    const size_t begin = text.find_first_not_of(chars);
    // Text made up solely of trimmed bytes, or empty, ends here, so the backward search below is
    // sure to find something. For " ab " begin is 1, the last kept index is 2 and the length 2.
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(chars) - begin + 1);
}

}  // namespace engine::text
