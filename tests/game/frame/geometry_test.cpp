/*
 * Checks curve, angle and half-ellipse maths against worked values, then two components that
 * follow points in a scene. The pure functions run without an engine, while the cases that need
 * transforms use a fixture that places points as scene objects. Several of those move a point
 * after handing it over and expect the new place in the result, so positions have to be read when
 * a path is asked for and not stored earlier.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/frame/mathematics.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using RD = Mathematics::RadialDirection;

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The count asked for is not always the count returned: rounding in the summed steps gives 13
// samples for 12 and 101 for 100, yet exactly 10 for 10. Zero and negative counts still give one
// sample, the start. The end point itself is never in the path, so a caller who needs it must add
// it.
TEST(MathematicsTest, BezierSampleCountsFollowTheFloatSum) {
    const Vector3 start{1, 2, 3}, end{9, 8, 7}, c1{0, 5, 0}, c2{5, 0, 0};
    struct Case {
        int points;
        size_t samples;
    };
    for (Case c : std::vector<Case>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {10, 10}, {12, 13}, {50, 51}, {100, 101},
                                    {0, 1}, {-5, 1}}) {
        SCOPED_TRACE(c.points);
        auto path = Mathematics::BezierCurve(c.points, start, end, c1, c2);
        ASSERT_EQ(path.size(), c.samples);
        EXPECT_EQ(path.front(), start);
        for (auto& p : path) EXPECT_FALSE(p == end);
    }
    // The curve heads for the end: the last of 100 lies just short of it.
    ExpectNear(Mathematics::BezierCurve(100, start, end, c1, c2).back(), end, 1e-3f);
}

// The two angle functions differ in sign: straight up is -90 for AngleBetweenVector2 but 90 for
// LookAt2D. Equal points give 0.
TEST(MathematicsTest, AnglesAndWraps) {
    struct AngleCase {
        Vector2 a, b;
        float degrees;
    };
    for (auto c : std::vector<AngleCase>{{{0, 0}, {0, 1}, -90}, {{0, 0}, {0, -1}, 90}, {{0, 0}, {-1, 0}, 180},
                                         {{0, 0}, {1, 0}, 0}, {{3, 3}, {3, 3}, 0}, {{0, 0}, {1, 1}, -45}})
        EXPECT_NEAR(Mathematics::AngleBetweenVector2(c.a, c.b), c.degrees, 1e-3f) << c.b.x << "," << c.b.y;

    struct WrapCase {
        float in, wrapped, unwrapped;
    };
    // The two are not mirror images. WrapAngle brings 200 down to -160 but leaves -270 alone,
    // while UnwrapAngle lifts -270 to 90 and leaves 540 alone. For -360 they give 0 and 360.
    for (auto c : std::vector<WrapCase>{{540, 180, 540}, {200, -160, 200}, {45, 45, 45}, {-30, -30, 330},
                                        {-270, -270, 90}, {-360, 0, 360}}) {
        EXPECT_FLOAT_EQ(Mathematics::WrapAngle(c.in), c.wrapped) << c.in;
        EXPECT_FLOAT_EQ(Mathematics::UnwrapAngle(c.in), c.unwrapped) << c.in;
    }
    // The differing z values, 5 and -2, must not affect the angle.
    EXPECT_NEAR(Mathematics::LookAt2D({1, 1, 5}, {1, 3, -2}), 90, 1e-4f);
    EXPECT_NEAR(Mathematics::LookAt2D({0, 0, 0}, {-1, 0, 0}), 180, 1e-4f);
}

// The caller keeps the counter between calls, and each pass over zero in the turning direction
// raises it. Going from 350 to 10 twice makes 2 turns, which completes 720.
TEST(MathematicsTest, TurnDetectorCountsCrossingsThenWaitsForTheRest) {
    int counter = 0;
    EXPECT_FALSE(Mathematics::DetectRotation(350, 10, 720, 1, counter));
    EXPECT_EQ(counter, 1);
    EXPECT_FALSE(Mathematics::DetectRotation(100, 200, 720, 1, counter));
    EXPECT_TRUE(Mathematics::DetectRotation(350, 10, 720, 1, counter));
    EXPECT_EQ(counter, 2);

    // 810 is two full turns plus 90, so with two already counted, 80 is too early and 95 is
    // enough.
    counter = 2;
    EXPECT_FALSE(Mathematics::DetectRotation(10, 80, 810, 1, counter));
    EXPECT_TRUE(Mathematics::DetectRotation(80, 95, 810, 1, counter));
    // Turning the other way counts the opposite crossing.
    counter = 0;
    EXPECT_FALSE(Mathematics::DetectRotation(10, 350, 360, -1, counter));
    EXPECT_EQ(counter, 1);
}

class SceneGeometryTest : public test::EngineTest {
protected:
    engine::Ref<engine::Transform> At(Vector3 p) {
        auto o = engine::SceneObject::Create("Point");
        o->GetTransform().SetPosition(p);
        return engine::Ref<engine::Transform>(&o->GetTransform());
    }
};

// The ends (0,0) and (2,0) give centre (1,0), and four points make 45 degree steps: 1 - cos 45 is
// 0.2929. Second runs below, with the start but not the end; First runs above, with the end but
// not the start. The z of the ends is ignored.
TEST_F(SceneGeometryTest, HalfEllipseSidesAndEnds) {
    auto p = At({0, 0, 4}), q = At({2, 0, -1});
    auto second = Mathematics::CicularPoints(4, *p, *q, 1, 1, RD::Second);
    const std::vector<Vector3> wantSecond{{0, 0, 0}, {0.2929f, -0.7071f, 0}, {1, -1, 0}, {1.7071f, -0.7071f, 0}};
    ASSERT_EQ(second.size(), 4u);
    for (size_t i = 0; i < 4; ++i) ExpectNear(second[i], wantSecond[i]);

    auto first = Mathematics::CicularPoints(4, *p, *q, 1, 1, RD::First);
    const std::vector<Vector3> wantFirst{{0.2929f, 0.7071f, 0}, {1, 1, 0}, {1.7071f, 0.7071f, 0}, {2, 0, 0}};
    ASSERT_EQ(first.size(), 4u);
    for (size_t i = 0; i < 4; ++i) ExpectNear(first[i], wantFirst[i]);

    // Steps are whole degrees: 180 / 7 gives 25.
    auto seven = Mathematics::CicularPoints(7, *p, *q, 1, 2, RD::Second);
    // Sample 1 lies at 180 + 25 = 205 degrees; an unrounded step of 25.7 would miss the tolerance.
    const float rad = (180.0f + 25.0f) * 3.14159265f / 180.0f;
    ExpectNear(seven[1], {1 + std::cos(rad), 2 * std::sin(rad), 0});
}

TEST_F(SceneGeometryTest, CurveComponentReadsItsPointsAtTheCall) {
    auto o = engine::SceneObject::Create("Curve");
    auto curve = o->AddComponent<BezierCurve>();
    curve->m_points = {At({0, 0, 0}), At({0, 1, 0}), At({1, 1, 0}), At({1, 0, 0})};
    curve->m_points[0]->SetPosition({-1, 0, 0});
    auto path = curve->GetPath(10);
    ASSERT_EQ(path.size(), 10u);
    EXPECT_EQ(path[0], (Vector3{-1, 0, 0}));
    EXPECT_EQ(curve->GetPoints().size(), 4u);

    // With three points left, the component returns an empty path and logs an error instead of
    // throwing.
    curve->m_points.pop_back();
    EXPECT_TRUE(curve->GetPath(10).empty());
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "needs four points"));
}

TEST_F(SceneGeometryTest, TrajectoryFollowsStationsAsTheyAreNow) {
    auto o = engine::SceneObject::Create("Walker");
    // The object stays inactive while the path is filled, so the component becomes active with its
    // stations already set.
    o->SetActive(false);
    auto move = o->AddComponent<TrajectoryMovement>();
    move->m_Path = {At({0, 0, 0}), At({2, 0, 0}), At({2, 2, 0})};
    o->SetActive(true);
    move->SetOnFirstPosition();
    EXPECT_EQ(o->GetTransform().Position(), (Vector3{0, 0, 0}));

    move->m_Path[2]->SetPosition({4, 4, 0});
    auto tween = move->Move(1.0f);
    // Runs a little past the one second duration, so the tween has surely finished and landed on
    // the moved station.
    RunFor(1.2f);
    EXPECT_FALSE(tween.IsActive());
    ExpectNear(o->GetTransform().Position(), {4, 4, 0});
}

}  // namespace
