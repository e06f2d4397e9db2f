// Transform shortcuts through the real frame loop.
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_object.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "engine/tween/shortcuts.h"

namespace {

using namespace engine;
using namespace engine::tween;

// Drives the transform shortcuts with a started Runtime instead of calling the tween passes by
// hand. Every test works on one "mover" object in its own scene: it sets a pose, starts tweens,
// steps the runtime and reads the transform back. The runtime has to be started before the scene
// and the object are created.
class TransformTweens : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeOptions options;
        options.buildList = std::vector<std::string>{};
        runtime = std::make_unique<Runtime>(options);
        runtime->Start();
        // The build list is empty, so the test supplies the scene itself and makes it active
        // before creating the object.
        SceneManager::SetActiveScene(SceneManager::CreateScene("Tweens"));
        object = SceneObject::Create("mover");
    }
    void TearDown() override {
        // Released before the runtime, so the fixture holds no object once the engine goes down.
        object.Reset();
        runtime.reset();
    }
    Transform& T() { return object->GetTransform(); }

    std::unique_ptr<Runtime> runtime;
    Ref<SceneObject> object;
};

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTweens, MoveRotateScaleAndDestroyedTarget) {
    T().SetPosition({1, 0, 0});
    Tween move = Move(T(), {3, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Tween rotate = LocalRotate(T(), {0, 0, 90}, 1.0f).SetEase(Ease::Linear);
    Tween scale = Scale(T(), 3.0f, 1.0f).SetEase(Ease::Linear);
    // Half of the 1 s duration: x from 1 to 3 is at 2, the angle at 45, and the scale from 1 to 3
    // at 2.
    runtime->StepFrames(2, 0.25f);
    ExpectNear(T().Position(), {2, 0, 0});
    EXPECT_NEAR(T().LocalEulerAngles().z, 45.0f, 1e-3f);
    ExpectNear(T().LocalScale(), {2, 2, 2});
    EXPECT_TRUE(IsTweening(T()));
    // Keeps the transform readable after its object is destroyed.
    Ref<Transform> kept(&T());
    Destroy(*object);
    // A move still running would be at 0.75 of its time here and would have written x = 2.5.
    runtime->Step(0.25f);
    ExpectNear(kept.Get()->LocalPosition(), {2, 0, 0});  // the tweens died quietly before moving it
    for (Tween t : {move, rotate, scale}) EXPECT_FALSE(t.IsActive());
}

TEST_F(TransformTweens, PunchRotationEndsOnTheStartRotation) {
    T().SetLocalRotation(Quat::Euler(10, 20, 30));
    const Quat start = T().LocalRotation();
    T().SetLocalPosition({1, 2, 3});
    PunchRotation(T(), {0, 0, 45}, 0.5f);
    PunchPosition(T(), {1, 1, 0}, 0.5f, 3, 0.5f);
    // Halfway through the punches. Three waves put the position's sine at zero at this point, so
    // only the rotation is expected to differ.
    runtime->Step(0.25f);
    EXPECT_NE(T().LocalRotation(), start);
    // 0.75 s in all, past the 0.5 s duration; both punches must have put back the exact starting
    // pose.
    runtime->StepFrames(2, 0.25f);
    EXPECT_EQ(T().LocalRotation(), start);
    EXPECT_EQ(T().LocalPosition(), Vector3(1, 2, 3));
}

TEST_F(TransformTweens, AnchorPosOnARectTransform) {
    auto rect = object->AddComponent<RectTransform>();
    ASSERT_TRUE(rect);
    rect->SetAnchoredPosition({10, 0});
    AnchorPos(*rect, {20, 40}, 0.5f).SetEase(Ease::Linear);
    // Delayed until the first tween is over, so the two do not write x at the same time.
    AnchorPosX(*rect, 0, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    runtime->Step(0.25f);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, 15);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 20);
    // The x tween is halfway from 20 to 0, so x is 10. Had it read its start at creation, when x
    // was 10, it would be at 5. y stays at 40 because this tween leaves it alone.
    runtime->StepFrames(2, 0.25f);  // the x tween read its start (20) after its delay
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, 10);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 40);
}

}  // namespace
