// Hinge joints: holding a body to its anchor, limits and motor in the joint's
// sense (this body against the connected one, counter-clockwise positive), and
// leaving the world with either body.
#include "engine/physics2d/hinge_joint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;
using namespace engine::physics2d;

class HingeTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        Physics::SetGravity({0, 0});
    }
    void Seconds(float s) { StepFrames(static_cast<int>(s / 0.02f + 0.5f), 0.02f); }

    // A dynamic 1 x 0.2 bar centred at `at`, hinged at `anchor` (its local space).
    Ref<HingeJoint> Bar(const std::string& name, Vector2 at, Vector2 anchor, Vector2 connectedAnchor) {
        auto o = SceneObject::Create(name);
        o->GetTransform().SetPosition({at.x, at.y, 0});
        o->AddComponent<Body>();
        o->AddComponent<BoxCollider>()->SetSize({1, 0.2f});
        auto j = o->AddComponent<HingeJoint>();
        j->SetAnchor(anchor);
        j->SetConnectedAnchor(connectedAnchor);
        return j;
    }
    static float Distance(const Transform& t, Vector2 p) {
        Vector3 q = t.Position();
        return std::hypot(q.x - p.x, q.y - p.y);
    }
};

TEST_F(HingeTest, PendulumSwingsDownAroundItsWorldAnchor) {
    Physics::SetGravity({0, -9.81f});
    auto j = Bar("Bar", {0.5f, 0}, {-0.5f, 0}, {0, 0});  // pivot at the world origin
    Seconds(0.3f);
    const Transform& t = j->GetTransform();
    EXPECT_NEAR(Distance(t, {0, 0}), 0.5f, 0.01f);
    EXPECT_LT(t.Position().y, -0.2f);
    EXPECT_LT(j->JointAngle(), -20.0f);  // clockwise, as it hangs down on the right
    EXPECT_NEAR(j->JointAngle(), t.EulerAngles().z - 360.0f, 0.5f);
}

struct AngleCase {
    const char* name;
    float gravity;
    std::optional<JointAngleLimits> limits;
    std::optional<float> motorSpeed;
    float expected;  // degrees after one second
};

class HingeAngle : public HingeTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(HingeAngle, AfterOneSecond) {
    const AngleCase& c = GetParam();
    Physics::SetGravity({0, c.gravity});
    auto j = Bar("Bar", {0.5f, 0}, {-0.5f, 0}, {0, 0});
    if (c.limits) {
        j->SetUseLimits(true);
        j->SetLimits(*c.limits);
    }
    if (c.motorSpeed) {
        j->SetUseMotor(true);
        j->SetMotor({*c.motorSpeed, 10000});
    }
    Seconds(1.0f);
    EXPECT_NEAR(j->JointAngle(), c.expected, 1.5f);
    EXPECT_NEAR(Distance(j->GetTransform(), {0, 0}), 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Hinge, HingeAngle,
    ::testing::Values(AngleCase{"MotorTurnsCounterClockwise", 0, {}, 90.0f, 90},
                      AngleCase{"MotorTurnsClockwise", 0, {}, -45.0f, -45},
                      AngleCase{"MotorStopsAtUpperLimit", 0, JointAngleLimits{0, 30}, 90.0f, 30},
                      AngleCase{"SwappedLimitsStillHold", 0, JointAngleLimits{30, -20}, -90.0f, -20},
                      AngleCase{"GravityStopsAtLowerLimit", -9.81f, JointAngleLimits{-30, 30}, {}, -30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HingeTest, ConnectedBodyCarriesThePinAndJointsLeaveTheWorldCleanly) {
    auto base = SceneObject::Create("Base");
    auto baseBody = base->AddComponent<Body>();
    base->AddComponent<CircleCollider>()->SetRadius(0.1f);
    auto j = Bar("Bar", {0.5f, 0}, {-0.5f, 0}, {0, 0});
    j->SetConnectedBody(baseBody);
    baseBody->SetVelocity({2, 0});  // drags the bar along by the pin
    Seconds(0.5f);
    Vector3 b = base->GetTransform().Position();
    EXPECT_GT(b.x, 0.3f);
    EXPECT_NEAR(Distance(j->GetTransform(), {b.x, b.y}), 0.5f, 0.02f);

    // The connected body goes: the joint leaves the world and the bar is free.
    Destroy(*base);
    Step(0.02f);
    EXPECT_EQ(j->JointAngle(), 0.0f);
    auto barBody = j->GetSceneObject().GetComponent<Body>();
    barBody->SetVelocity({0, 5});
    Seconds(0.2f);
    EXPECT_GT(Distance(j->GetTransform(), {b.x, b.y}), 0.8f);

    // Hinged to the world again, then the joint itself is destroyed.
    auto again = j->GetSceneObject().AddComponent<HingeJoint>();
    Vector3 at = j->GetTransform().Position();
    again->SetConnectedAnchor({at.x, at.y});
    Step(0.02f);
    const Transform& bar = j->GetTransform();
    Vector3 held = bar.Position();
    Destroy(*again);
    Destroy(*j);
    barBody->SetVelocity({0, 5});
    Seconds(0.2f);
    EXPECT_GT(bar.Position().y, held.y + 0.5f);
}

}  // namespace
