#pragma once
// 128-bit version of a cached bundle: four 32-bit words, written as 32 hex digits.
#include <array>
#include <cstdint>
#include <string>

namespace engine::bundles {

class Hash128 {
public:
    Hash128() = default;
    Hash128(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3)
        : m_Words{w0, w1, w2, w3} {}

    // 32 hex digits (either case); all zero when the text is not that.
    static Hash128 Parse(const std::string& hex);
    static bool TryParse(const std::string& hex, Hash128& result);

    // 32 lower-case hex digits, word 0 first.
    std::string ToString() const;
    // False for the all-zero value ("no version").
    bool IsValid() const { return m_Words[0] | m_Words[1] | m_Words[2] | m_Words[3]; }
    const std::array<std::uint32_t, 4>& Words() const { return m_Words; }

    bool operator==(const Hash128& other) const = default;

private:
    std::array<std::uint32_t, 4> m_Words{};
};

}  // namespace engine::bundles
