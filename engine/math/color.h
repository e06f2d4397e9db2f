/*
 * Defines a colour with float channels for arithmetic and one with byte channels for compact
 * storage. Their constructors convert implicitly in both directions, and going to bytes loses
 * precision. Float arithmetic does not clamp, so channels may leave the range 0 to 1 until a
 * conversion to Color32 brings them back. The operators treat alpha like the other channels.
 */
#pragma once
// Float RGBA colour and its 8-bit form.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/mathf.h"

namespace engine {

// Declared ahead because Color's converting constructor names it before its definition.
struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // A default colour is transparent black, while the constructor below makes a colour opaque
    // when alpha is left out.
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    Color(const Color32& c);

    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color Grey() { return Gray(); }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // Indices 0 to 2 select r, g and b; any other index selects alpha, with no range check.
    float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

    // A t outside 0 to 1 extrapolates: from 0.2 to 0.4 at t = 1.5 gives 0.5.
    static Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static Color Lerp(const Color& x, const Color& y, float t) {
        return LerpUnclamped(x, y, math::Clamp01(t));
    }

    // The weights add up to 1, so white gives 1 and a gray keeps its level, apart from float
    // rounding. Alpha has no part in it.
    float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    float MaxColorComponent() const { return math::Max(math::Max(r, g), b); }

    // "#RGB", "#RRGGBB", "#RGBA", "#RRGGBBAA" (any case) or a colour name;
    // on failure `out` is left as it was.
    static bool TryParseHtml(std::string_view text, Color& out);
    // "RRGGBB", upper-case hex without '#'.
    std::string ToHtmlRGB() const;
    // "RRGGBBAA".
    std::string ToHtmlRGBA() const;
};

constexpr Color operator+(const Color& x, const Color& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Multiplies channel by channel, which tints one colour by another; two alphas of 0.5 give 0.25.
constexpr Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
// Scales alpha too, so halving an opaque colour also makes it half transparent.
constexpr Color operator*(const Color& x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}
constexpr Color operator*(float s, const Color& x) {
    return x * s;
}
constexpr Color operator/(const Color& x, float s) {
    return {x.r / s, x.g / s, x.b / s, x.a / s};
}
// Exact float comparison: results of different calculations may differ in the last bits and
// compare unequal.
constexpr bool operator==(const Color& x, const Color& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

// Like Color, it starts out as transparent black.
struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Clamps each channel to [0, 1] and rounds to the nearest step.
    Color32(const Color& c);

    // t is clamped to 0 to 1, and each mixed channel is truncated, not rounded.
    static Color32 Lerp(const Color32& x, const Color32& y, float t);
};

constexpr bool operator==(const Color32& x, const Color32& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

}  // namespace engine
