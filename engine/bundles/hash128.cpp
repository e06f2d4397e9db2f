/*
 * Converts between a 128-bit hash and its 32 hex digits, eight per word with the first word
 * leading. ToString's output parses back to the same hash, which the cache relies on for its file
 * names.
 */
#include "engine/bundles/hash128.h"

#include <cstdio>

namespace engine::bundles {

bool Hash128::TryParse(const std::string& hex, Hash128& result) {
    if (hex.size() != 32) return false;
    // Built in a local, so result is untouched when a later digit is bad.
    Hash128 parsed;
    for (std::size_t i = 0; i < 32; ++i) {
        char c = hex[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        auto& word = parsed.m_Words[i / 8];
        // Earlier digits move up four bits: "1f" gives 1, then 16 + 15 = 31.
        word = (word << 4) | digit;
    }
    result = parsed;
    return true;
}

Hash128 Hash128::Parse(const std::string& hex) {
    Hash128 result;
    // On bad input the default hash is returned.
    TryParse(hex, result);
    return result;
}

std::string Hash128::ToString() const {
    char text[33];
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x", m_Words[0], m_Words[1], m_Words[2], m_Words[3]);
    return text;
}

}  // namespace engine::bundles
