#pragma once
// Scalar helpers with the usual game-engine conventions: rounding of halves
// to even, Sign(0) = 1, relative tolerance in Approximately.
#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::math {

inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

inline float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
inline int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
// 0 when a == b, so callers never divide by zero.
inline float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Wraps into [0, length).
inline float Repeat(float t, float length) {
    float r = t - std::floor(t / length) * length;
    return Clamp(r, 0.0f, length);
}
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
// Shortest difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

inline bool Approximately(float a, float b) {
    float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= 1e-6f * scale;
}
inline float Sign(float x) {
    return x >= 0.0f ? 1.0f : -1.0f;
}
inline float Abs(float x) {
    return std::fabs(x);
}
inline float Min(float a, float b) {
    return a < b ? a : b;
}
inline float Max(float a, float b) {
    return a > b ? a : b;
}

// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4); std::nearbyint does
// this under the default rounding mode.
inline float Round(float x) {
    return std::nearbyint(x);
}
// Out-of-range values saturate and NaN gives 0, where a plain cast would be undefined.
inline int SaturatedInt(float integral) {
    if (std::isnan(integral)) return 0;
    if (integral >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (integral < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(integral);
}
inline int RoundToInt(float x) {
    return SaturatedInt(std::nearbyint(x));
}
inline int FloorToInt(float x) {
    return SaturatedInt(std::floor(x));
}
inline int CeilToInt(float x) {
    return SaturatedInt(std::ceil(x));
}

inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

}  // namespace engine::math
