/*
 * Checks vectors, quaternions, matrices and rectangles, mostly by applying an operation and
 * comparing where a point ends up. Comparing moved points avoids depending on a quaternion's sign,
 * since q and -q are the same rotation. Exact comparison is kept for results that involve no
 * rounding, and the rest go through a tolerance.
 */
#include <gtest/gtest.h>

#include "engine/math/matrix.h"
#include "engine/math/quat.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {
namespace {

// Compares each component separately, so a failure names the axis that is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Vector, Operations) {
    // A vector this short has no reliable direction, so normalizing gives zero instead of scaling
    // up noise.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector2(1e-6f, 0).Normalized(), Vector2::Zero());
    ExpectNear(Vector3(3, 0, 4).Normalized(), {0.6f, 0, 0.8f});
    EXPECT_FLOAT_EQ(Vector3::Distance({0, 0, 0}, {1, 2, 2}), 3.0f);  // includes z
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3(10, 0, 0));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3(20, 0, 0));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {10, 0}, 3.0f), Vector2(3, 0));
    // The step of 3 is longer than the distance of 1, so the move stops on the target.
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {1, 0}, 3.0f), Vector2(1, 0));
    EXPECT_FLOAT_EQ(Vector2::Angle({1, 0}, {0, -1}), 90.0f);
    // Angle has no sign, while SignedAngle is negative for a clockwise turn, here from +x to -y.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle({1, 0}, {0, -1}), -90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90.0f);
    // A zero vector has no direction, and the angle is defined as 0 rather than NaN.
    EXPECT_EQ(Vector2::Angle({0, 0}, {1, 0}), 0.0f);
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {2, 3, 4}), Vector3(2, 6, 12));
    // Conversion is implicit both ways: going up sets z to 0, going down drops it.
    Vector3 v3 = Vector2(1, 2);
    EXPECT_EQ(v3, Vector3(1, 2, 0));
    Vector2 v2 = Vector3(1, 2, 3);
    EXPECT_EQ(v2, Vector2(1, 2));
}

TEST(Quat, EulerRoundTripTable) {
    // With x at 90 or 270 the y and z turns share one axis, so only their combination can be
    // recovered. Those rows use z = 0 because the decomposition puts the whole turn into y.
    const Vector3 angles[] = {{0, 0, 0},    {30, 0, 0},     {0, 45, 0},     {0, 0, 60},  {10, 20, 30},
                              {80, 170, 5}, {300, 10, 200}, {45, 270, 359}, {0, 0, 180}, {89, 0, 0},
                              {90, 30, 0},  {270, 10, 0}};  // the last two sit on the gimbal poles
    for (const auto& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
        Quat q = Quat::Euler(a);
        Vector3 e = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        ExpectNear(e, a, 2e-2f);
        // The decomposed angles describe the same rotation.
        ExpectNear(Quat::Euler(e) * Vector3(1, 2, 3), q * Vector3(1, 2, 3), 1e-3f);
    }
    // Negative input comes back wrapped into [0, 360).
    ExpectNear(Quat::Euler(0, 0, -90).EulerAngles(), {0, 0, 270}, 1e-3f);
}

TEST(Quat, EulerComposesZThenXThenY) {
    Quat q = Quat::Euler(90, 90, 90);
    // A product applies its right-hand factor first, so the z turn stands last.
    Quat expected = Quat::AngleAxis(90, Vector3::Up()) * Quat::AngleAxis(90, Vector3::Right()) *
                    Quat::AngleAxis(90, Vector3::Forward());
    ExpectNear(q * Vector3(1, 0, 0), expected * Vector3(1, 0, 0));
    // z first takes x to y, x then takes y to z, y then takes z to x.
    ExpectNear(q * Vector3(1, 0, 0), {1, 0, 0});
}

TEST(Quat, Operations) {
    Quat r = Quat::AngleAxis(90, Vector3::Forward());
    ExpectNear(r * Vector3::Right(), Vector3::Up());
    ExpectNear(Quat::Inverse(r) * (r * Vector3(1, 2, 3)), {1, 2, 3});
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), r), 90.0f, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::Slerp(Quat::Identity(), r, 0.5f)), 45.0f, 1e-3f);
    // Halfway between two rotations Lerp and Slerp agree by symmetry, so both must give 45
    // degrees.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::Lerp(Quat::Identity(), r, 0.5f)), 45.0f, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::RotateTowards(Quat::Identity(), r, 30)), 30.0f, 1e-2f);
    // The limit of 200 exceeds the 90 degrees between the two, so the result stops at the target.
    EXPECT_NEAR(Quat::Angle(r, Quat::RotateTowards(Quat::Identity(), r, 200)), 0.0f, 1e-3f);
    // Slerp takes the short way even when the target has the opposite sign.
    Quat neg{-r.x, -r.y, -r.z, -r.w};
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::Slerp(Quat::Identity(), neg, 0.5f)), 45.0f, 1e-3f);
    ExpectNear(Quat::FromToRotation({1, 0, 0}, {0, 0, 1}) * Vector3(1, 0, 0), {0, 0, 1});
    // Opposite vectors have no unique rotation axis, so the test checks only where the vector
    // lands.
    ExpectNear(Quat::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3(1, 0, 0), {-1, 0, 0});
    ExpectNear(Quat::LookRotation({1, 0, 0}) * Vector3::Forward(), {1, 0, 0});
}

TEST(Matrix, TrsInverseAndMultiply) {
    Quat q = Quat::Euler(10, 20, 30);
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, q, {2, 3, 4});
    Vector3 p{0.5f, -1, 2};
    // TRS scales first, then rotates, then translates. The right-hand side spells out that order
    // with the separate operations.
    ExpectNear(m.MultiplyPoint3x4(p), q * Vector3::Scale(p, {2, 3, 4}) + Vector3(1, 2, 3));
    ExpectNear(m.MultiplyPoint(p), m.MultiplyPoint3x4(p));
    // A direction takes scale and rotation but not translation.
    ExpectNear(m.MultiplyVector(p), q * Vector3::Scale(p, {2, 3, 4}));
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    Matrix4x4 id = m * m.Inverse();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(id(i, j), i == j ? 1.0f : 0.0f, 1e-5f);
    // A zero scale on one axis cannot be undone, so the inverse is the zero matrix.
    EXPECT_EQ(Matrix4x4::Scale({0, 1, 1}).Inverse(), Matrix4x4::Zero());
    // Rotation and translation do not change volume, so the determinant is the product of the
    // scales, 2 * 3 * 4.
    EXPECT_NEAR(m.Determinant(), 24.0f, 1e-3f);
    // The view looks along -z, so the right, top, far corner has z = -10 and maps to 1 on each
    // axis.
    ExpectNear(Matrix4x4::Ortho(-2, 2, -1, 1, 0, 10).MultiplyPoint({2, 1, -10}), {1, 1, 1});
}

TEST(Rect, ContainsAndBounds) {
    Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains({0, 0}));
    // The lower edges belong to the rectangle and the upper ones do not, so x = 10 is outside.
    EXPECT_FALSE(r.Contains({10, 2}));
    EXPECT_EQ(r.Center(), Vector2(5, 2.5f));
    // A width of -5 from x = -5 spans -10 to -5, which contains -7.
    EXPECT_TRUE(Rect(-5, 0, -5, 5).Contains({-7, 1}));  // negative width
    // Built from a center and a full size, so a size of 2 reaches 1 to each side.
    Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
    // Unlike Rect, Bounds includes its maximum corner.
    EXPECT_TRUE(b.Contains({3, 1, 1}));
}

}  // namespace
}  // namespace engine
