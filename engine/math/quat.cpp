/*
 * Builds, blends and reads back rotations, taking and returning degrees but working in radians.
 * Most results pass through Normalize, which turns a near-zero quaternion into the identity. Slerp
 * and Lerp clamp t and hand over to their unclamped forms, and RotateTowards turns an angle limit
 * into a t for SlerpUnclamped. Since q and -q are the same rotation, the blends and Angle deal
 * with the sign of the dot product first.
 */
#include "engine/math/quat.h"

#include <cmath>

namespace engine {
namespace {

// fmod keeps the sign of its input, hence the added turn: -90 becomes 270, and 450 becomes 90.
float WrapDegrees(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // fmod of a tiny negative value can round up to 360 itself.
    if (r >= 360.0f) r = 0.0f;
    return r;
}

}  // namespace

Quat Quat::Euler(float x, float y, float z) {
    Quat qx = AngleAxis(x, Vector3::Right());
    Quat qy = AngleAxis(y, Vector3::Up());
    Quat qz = AngleAxis(z, Vector3::Forward());
    // EulerAngles extracts its angles from this exact product, so the order can only change in
    // both places together.
    return qy * qx * qz;
}

Quat Quat::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = axis.Normalized();
    if (n.SqrMagnitude() == 0.0f) return Identity();
    // A quaternion stores half the angle: 90 degrees about z gives z = w = 0.7071.
    float half = degrees * math::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.Normalized();
    Vector3 b = to.Normalized();
    if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
    float d = Vector3::Dot(a, b);
    // Near 180 degrees both the cross product and 1 + d approach zero, so the formula below would
    // normalise rounding noise.
    if (d < -0.999999f) {
        // Opposite: any axis perpendicular to a.
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and w is 1 + cos(angle); their ratio is tan(angle /
    // 2), so normalising yields the half-angle form without trigonometry.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quat Quat::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return Identity();
    Vector3 r = Vector3::Cross(up, f).Normalized();
    // Up is zero or parallel to forward, so roll is undetermined; the shortest turn from +z is
    // used.
    if (r.SqrMagnitude() == 0.0f) return FromToRotation(Vector3::Forward(), f);
    Vector3 u = Vector3::Cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // The branches pick a component that is well away from zero, because s is four times that
    // component and divides the others. Identity has trace 3, so s = 4 and w = 1. A half turn
    // about x has trace -1 and takes the m00 branch, where s = 4 and x = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Normalize(q);
}

float Quat::Angle(const Quat& a, const Quat& b) {
    float d = std::fabs(Dot(a, b));
    // Keeps acos away from inputs above 1, which would give NaN. Angles under about 0.16 degrees
    // therefore report as 0.
    if (d > 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(d) * math::Rad2Deg;
}

Quat Quat::Normalize(const Quat& q) {
    float m = std::sqrt(Dot(q, q));
    if (m < 1e-12f) return Identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quat Quat::SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    Quat end = b;
    float cosom = Dot(a, b);
    // Negating b keeps its rotation but takes the shorter arc.
    if (cosom < 0.0f) {
        cosom = -cosom;
        end = {-b.x, -b.y, -b.z, -b.w};
    }
    float k0, k1;
    // sin(omega) is close to zero here, so linear weights replace the division; Normalize restores
    // the length.
    if (cosom > 0.9999f) {
        k0 = 1.0f - t;
        k1 = t;
    } else {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        k0 = std::sin((1.0f - t) * omega) / sinom;
        k1 = std::sin(t * omega) / sinom;
    }
    return Normalize(
        {a.x * k0 + end.x * k1, a.y * k0 + end.y * k1, a.z * k0 + end.z * k1, a.w * k0 + end.w * k1});
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t) {
    return SlerpUnclamped(a, b, math::Clamp01(t));
}

Quat Quat::LerpUnclamped(const Quat& a, const Quat& b, float t) {
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    float s = 1.0f - t;
    return Normalize({a.x * s + b.x * t * sign, a.y * s + b.y * t * sign, a.z * s + b.z * t * sign,
                      a.w * s + b.w * t * sign});
}

Quat Quat::Lerp(const Quat& a, const Quat& b, float t) {
    return LerpUnclamped(a, b, math::Clamp01(t));
}

Quat Quat::RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // From 90 degrees apart with a limit of 30, t is 1/3. Only the upper end is capped, so a
    // negative limit turns away from the target.
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

Vector3 Quat::EulerAngles() const {
    // Rotation matrix entries of R = Ry * Rx * Rz.
    float r12 = 2.0f * (y * z - w * x);
    float r10 = 2.0f * (x * y + w * z);
    float r11 = 1.0f - 2.0f * (x * x + z * z);
    float r02 = 2.0f * (x * z + w * y);
    float r22 = 1.0f - 2.0f * (x * x + y * y);
    // sx is the sine of the x angle; rounding may push it past 1, where asin gives NaN. As asin
    // stays within 90 degrees of zero, Euler(100, 0, 0) reads back as about (80, 180, 180).
    float sx = math::Clamp(-r12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) > 0.99999f) {
        // Gimbal lock: fold z into y.
        float r00 = 1.0f - 2.0f * (y * y + z * z);
        float r20 = 2.0f * (x * z - w * y);
        ex = sx > 0.0f ? 90.0f : -90.0f;
        // With x at 90 only y - z matters, and at -90 only y + z, so Euler(90, 50, 20) reads back
        // as (90, 30, 0).
        ey = std::atan2(-r20, r00) * math::Rad2Deg;
        ez = 0.0f;
    } else {
        ex = std::asin(sx) * math::Rad2Deg;
        ey = std::atan2(r02, r22) * math::Rad2Deg;
        ez = std::atan2(r10, r11) * math::Rad2Deg;
    }
    return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

void Quat::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quat q = Normalize(*this);
    float s = std::sqrt(std::fmax(0.0f, 1.0f - q.w * q.w));
    // The angle runs from 0 to 360, because a negative w is kept and means more than 180.
    degrees = 2.0f * std::acos(math::Clamp(q.w, -1.0f, 1.0f)) * math::Rad2Deg;
    axis = s < 1e-6f ? Vector3::Right() : Vector3{q.x / s, q.y / s, q.z / s};
}

}  // namespace engine
