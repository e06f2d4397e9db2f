/*
 * Converts colours between float channels, bytes and HTML text. Parsing produces floats directly,
 * while the text writers go through Color32, so their output is clamped and rounded to bytes
 * first.
 */
#include "engine/math/color.h"

#include <cmath>

#include "engine/formats/text.h"

namespace engine {
namespace {

// Returns -1 for a character that is not a hex digit, which the parser uses to reject the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rounds to nearest: 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f));
}

std::string Hex2(uint8_t v) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[v >> 4], digits[v & 15]};
}

}  // namespace

Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(const Color32& x, const Color32& y, float t) {
    t = math::Clamp01(t);
    // The difference is taken as an int, so it may be negative for a falling channel. The cast
    // truncates, unlike ToByte: halfway from 0 to 255 gives 127.
    auto mix = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(p + (q - p) * t); };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

bool Color::TryParseHtml(std::string_view text, Color& out) {
    if (!text.empty() && text[0] == '#') {
        std::string_view hex = text.substr(1);
        size_t n = hex.size();
        if (n != 3 && n != 4 && n != 6 && n != 8) return false;
        int values[8];
        for (size_t i = 0; i < n; ++i) {
            values[i] = HexDigit(hex[i]);
            // All digits are checked before out is written, so a bad digit leaves it untouched.
            if (values[i] < 0) return false;
        }
        // Alpha starts opaque for the forms that do not give it.
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (n <= 4) {
            // Multiplying by 17 doubles the digit: 8 becomes 0x88 = 136, and F becomes 255.
            for (size_t i = 0; i < n; ++i) channels[i] = values[i] * 17 / 255.0f;
        } else {
            // Digit pairs form one byte: "80" gives 8 * 16 + 0 = 128, stored as 128 / 255.
            for (size_t i = 0; i < n / 2; ++i)
                channels[i] = (values[2 * i] * 16 + values[2 * i + 1]) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    struct Named {
        const char* name;
        Color color;
    };
    // Built once, on the first text without a leading '#'.
    static const Named names[] = {{"red", Red()},     {"green", Green()},     {"blue", Blue()},
                                  {"white", White()}, {"black", Black()},     {"yellow", Yellow()},
                                  {"cyan", Cyan()},   {"magenta", Magenta()}, {"gray", Gray()},
                                  {"grey", Grey()},   {"clear", Clear()}};
    for (const auto& named : names) {
        if (text::EqualsIgnoreCase(text, named.name)) {
            out = named.color;
            return true;
        }
    }
    return false;
}

// Alpha is dropped, so parsing the result again with '#' in front gives an opaque colour.
std::string Color::ToHtmlRGB() const {
    Color32 c(*this);
    return Hex2(c.r) + Hex2(c.g) + Hex2(c.b);
}

std::string Color::ToHtmlRGBA() const {
    Color32 c(*this);
    return Hex2(c.r) + Hex2(c.g) + Hex2(c.b) + Hex2(c.a);
}

}  // namespace engine
