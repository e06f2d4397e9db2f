#pragma once
// Unit quaternions for rotations. Euler angles are degrees; Euler(x, y, z)
// rotates about z first, then x, then y.
#include "engine/math/vector.h"

namespace engine {

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Quat Euler(float x, float y, float z);
    static Quat Euler(const Vector3& angles) { return Euler(angles.x, angles.y, angles.z); }
    // Axis need not be unit length; a zero axis gives the identity.
    static Quat AngleAxis(float degrees, const Vector3& axis);
    static Quat FromToRotation(const Vector3& from, const Vector3& to);
    // Forward maps to +z and up (projected) to +y.
    static Quat LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    static Quat Inverse(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float Angle(const Quat& a, const Quat& b);
    static Quat Slerp(const Quat& a, const Quat& b, float t);
    static Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
    // Normalised linear blend along the shorter arc.
    static Quat Lerp(const Quat& a, const Quat& b, float t);
    static Quat LerpUnclamped(const Quat& a, const Quat& b, float t);
    static Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
    static Quat Normalize(const Quat& q);

    Quat Normalized() const { return Normalize(*this); }
    // Degrees, each in [0, 360).
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& angles) { *this = Euler(angles); }
    void ToAngleAxis(float& degrees, Vector3& axis) const;
};

inline constexpr Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline constexpr Vector3 operator*(const Quat& q, const Vector3& v) {
    // v' = v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
    float tx = 2.0f * (q.y * v.z - q.z * v.y);
    float ty = 2.0f * (q.z * v.x - q.x * v.z);
    float tz = 2.0f * (q.x * v.y - q.y * v.x);
    return {v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
            v.z + q.w * tz + (q.x * ty - q.y * tx)};
}

// Exact component equality; rotations that are equal up to sign compare unequal.
inline constexpr bool operator==(const Quat& a, const Quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace engine
