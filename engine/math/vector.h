/*
 * Gives the engine plain float vectors whose static functions do the geometry and whose operators,
 * generated by macros near the end, do the arithmetic. Values go in and new values come out; only
 * Normalize, the compound operators and writes through the components change a vector in place.
 * Lengths build on SqrMagnitude, so code that only compares lengths can skip the root. Divisions
 * by a length are guarded, so a zero vector gives a defined result instead of NaN. Angles are in
 * degrees.
 */
#pragma once
// 2, 3 and 4 component float vectors.
#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

// Declared ahead because Vector2 has a constructor taking a Vector3; its body has to wait until
// Vector3 is complete.
struct Vector3;

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z.
    constexpr Vector2(const Vector3& v);

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    // The index is not range-checked: 0 selects x and every other value selects y.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Zero vector when the length is below 1e-5.
    Vector2 Normalized() const {
        float m = Magnitude();
        // The comparison is also false for a NaN length, so a vector holding NaN normalizes to
        // zero as well.
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    void Normalize() { *this = Normalized(); }

    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.Magnitude(); }
    // A t outside 0..1 extrapolates along the line: from 0 to 10, t = 1.5 gives 15. Because b is
    // reached as a + (b - a), t = 1 can miss it by a rounding error.
    static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, math::Clamp01(t)); }
    // Steps maxDelta along the line to target and lands on it exactly instead of overshooting.
    // From (0,0) to (3,4) the distance is 5, so maxDelta 2 gives (1.2, 1.6). A negative maxDelta
    // moves away from target.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
        Vector2 d{target.x - current.x, target.y - current.y};
        float m = d.Magnitude();
        // The zero test matters for a negative maxDelta, where the first test fails even at the
        // target and the division below would be 0 / 0.
        if (m <= maxDelta || m == 0.0f) return target;
        return {current.x + d.x / m * maxDelta, current.y + d.y / m * maxDelta};
    }
    // Unsigned angle in degrees.
    static float Angle(Vector2 from, Vector2 to) {
        // One root of the product replaces two separate roots for the lengths.
        float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the quotient slightly past 1 for parallel vectors, and acos would then
        // return NaN; hence the clamp.
        return std::acos(math::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * math::Rad2Deg;
    }
    // Positive counter-clockwise.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // This is the z of the 3D cross product. From (1,0) to (0,1) it is 1, giving +90; swapped
        // it is -1, giving -90. Zero counts as positive, so opposite vectors give +180.
        float sign = from.x * to.y - from.y * to.x >= 0.0f ? 1.0f : -1.0f;
        return Angle(from, to) * sign;
    }
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // fmin and fmax return the other operand when one is NaN, so a NaN component loses to a number
    // here and in Max.
    static Vector2 Min(Vector2 a, Vector2 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
    static Vector2 Max(Vector2 a, Vector2 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }
    // A quarter turn counter-clockwise at the same length: (1,0) becomes (0,1).
    static Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    // Comparing squares avoids the root for vectors already short enough. A zero vector leaves by
    // that test too, so the division never sees a zero length. (3,4) limited to 2 becomes (1.2,
    // 1.6).
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        float sq = v.SqrMagnitude();
        if (sq <= maxLength * maxLength) return v;
        float m = std::sqrt(sq);
        return {v.x / m * maxLength, v.y / m * maxLength};
    }
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    // The default z lets two floats build a Vector3 in the z = 0 plane, matching the conversion
    // from Vector2.
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // z = 0.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector3 Normalized() const {
        float m = Magnitude();
        // Same 1e-5 threshold as Vector2: shorter vectors, and those with a NaN length, become
        // zero.
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    void Normalize() { *this = Normalized(); }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Right × Up gives Forward: (1,0,0) × (0,1,0) = (0,0,1). Swapping the arguments negates the
    // result, and parallel vectors give zero. SignedAngle relies on this order for its sign.
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) {
        return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.Magnitude();
    }
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, math::Clamp01(t));
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
        Vector3 d{target.x - current.x, target.y - current.y, target.z - current.z};
        float m = d.Magnitude();
        if (m <= maxDelta || m == 0.0f) return target;
        return {current.x + d.x / m * maxDelta, current.y + d.y / m * maxDelta,
                current.z + d.z / m * maxDelta};
    }
    static float Angle(const Vector3& from, const Vector3& to) {
        float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // As in Vector2, the clamp keeps rounding from taking acos outside its domain.
        return std::acos(math::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * math::Rad2Deg;
    }
    // Sign from the side of axis the cross product lies on.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        // Only the sign is used, so axis needs no unit length. Right to Up is +90 around Forward
        // and -90 around Back. A zero dot product, as with parallel vectors, counts as positive.
        float sign = Dot(axis, Cross(from, to)) >= 0.0f ? 1.0f : -1.0f;
        return Angle(from, to) * sign;
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    // Dividing by the squared length means onNormal need not be normalized. For v = (3,4,0) on
    // (2,0,0), d = 6 / 4 = 1.5 and the result is (3,0,0). An onNormal too short to give a
    // direction yields zero.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        float sq = onNormal.SqrMagnitude();
        if (sq < 1e-15f) return {};
        float d = Dot(v, onNormal) / sq;
        return {onNormal.x * d, onNormal.y * d, onNormal.z * d};
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        float sq = v.SqrMagnitude();
        if (sq <= maxLength * maxLength) return v;
        float m = std::sqrt(sq);
        return {v.x / m * maxLength, v.y / m * maxLength, v.z / m * maxLength};
    }
};

// Defined here because it reads members of Vector3. Constant expressions can use the conversion
// only from this point on.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}
    // Takes any Vector3 implicitly with w = 0; pass w = 1 where the vector must act as a
    // homogeneous point.
    constexpr Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
    // Explicit, unlike the conversion from Vector3 to Vector2, so losing components has to be
    // written out. The values are copied as they are, with no division by w.
    constexpr explicit operator Vector3() const { return {x, y, z}; }
    constexpr explicit operator Vector2() const { return {x, y}; }

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector4 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? Vector4{x / m, y / m, z / m, w / m} : Vector4{};
    }

    static float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) {
        return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}.Magnitude();
    }
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, math::Clamp01(t));
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDelta) {
        Vector4 d{target.x - current.x, target.y - current.y, target.z - current.z, target.w - current.w};
        float m = d.Magnitude();
        if (m <= maxDelta || m == 0.0f) return target;
        // Cannot divide by zero, since m == 0 has returned above. The shared factor scales all
        // four components alike.
        float k = maxDelta / m;
        return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k, current.w + d.w * k};
    }
    static Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
};

// Arithmetic. Equality is exact; tests and game code that want tolerance
// use Approximately or a distance.
#define ENGINE_VECTOR_OPS(V, APPLY)          \
    constexpr V operator+(V a, V b) {        \
        return APPLY(a, b, +);               \
    }                                        \
    constexpr V operator-(V a, V b) {        \
        return APPLY(a, b, -);               \
    }                                        \
    constexpr V operator*(V a, float s) {    \
        return APPLY##_S(a, s, *);           \
    }                                        \
    constexpr V operator*(float s, V a) {    \
        return APPLY##_S(a, s, *);           \
    }                                        \
    constexpr V operator/(V a, float s) {    \
        return APPLY##_S(a, s, /);           \
    }                                        \
    constexpr V& operator+=(V& a, V b) {     \
        return a = a + b;                    \
    }                                        \
    constexpr V& operator-=(V& a, V b) {     \
        return a = a - b;                    \
    }                                        \
    constexpr V& operator*=(V& a, float s) { \
        return a = a * s;                    \
    }                                        \
    constexpr V& operator/=(V& a, float s) { \
        return a = a / s;                    \
    }

// The arguments carry no parentheses because ENGINE_VECTOR_OPS passes only its own parameter
// names, never larger expressions.
#define ENGINE_V2(a, b, op)    \
    Vector2 {                  \
        a.x op b.x, a.y op b.y \
    }
// Reached by token pasting: ENGINE_VECTOR_OPS turns APPLY##_S into this name, so each
// component-wise macro needs a partner with the _S suffix. Both scalar products use a op s,
// whichever side the float stood on.
#define ENGINE_V2_S(a, s, op) \
    Vector2 {                 \
        a.x op s, a.y op s    \
    }
#define ENGINE_V3(a, b, op)                \
    Vector3 {                              \
        a.x op b.x, a.y op b.y, a.z op b.z \
    }
#define ENGINE_V3_S(a, s, op)        \
    Vector3 {                        \
        a.x op s, a.y op s, a.z op s \
    }
#define ENGINE_V4(a, b, op)                            \
    Vector4 {                                          \
        a.x op b.x, a.y op b.y, a.z op b.z, a.w op b.w \
    }
#define ENGINE_V4_S(a, s, op)                  \
    Vector4 {                                  \
        a.x op s, a.y op s, a.z op s, a.w op s \
    }

// Each line generates nine free operators. Vector2 and Vector3 convert implicitly into each other,
// so +, - and == with one of each are ambiguous and do not compile; convert one side first. The
// helper macros are undefined afterwards so that they don't reach files including this header.
ENGINE_VECTOR_OPS(Vector2, ENGINE_V2)
ENGINE_VECTOR_OPS(Vector3, ENGINE_V3)
ENGINE_VECTOR_OPS(Vector4, ENGINE_V4)

#undef ENGINE_VECTOR_OPS
#undef ENGINE_V2
#undef ENGINE_V2_S
#undef ENGINE_V3
#undef ENGINE_V3_S
#undef ENGINE_V4
#undef ENGINE_V4_S

constexpr Vector2 operator-(Vector2 a) {
    // A zero component turns into -0, which still compares equal to 0.
    return {-a.x, -a.y};
}
constexpr Vector3 operator-(Vector3 a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vector4 operator-(Vector4 a) {
    return {-a.x, -a.y, -a.z, -a.w};
}

// Follows float comparison: a vector holding NaN differs even from itself, and -0 equals 0.
constexpr bool operator==(Vector2 a, Vector2 b) {
    return a.x == b.x && a.y == b.y;
}
constexpr bool operator==(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator==(Vector4 a, Vector4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Component-wise product of 2D vectors, as game code writes a * b.
constexpr Vector2 operator*(Vector2 a, Vector2 b) {
    // Not the dot product: (2,3) * (4,5) is (8,15), whereas Dot gives 23.
    return {a.x * b.x, a.y * b.y};
}
constexpr Vector2 operator/(Vector2 a, Vector2 b) {
    // A zero in b gives infinity, or NaN for 0 / 0, in that component at run time.
    return {a.x / b.x, a.y / b.y};
}

}  // namespace engine
