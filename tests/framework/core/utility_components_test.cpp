/*
 * Runs small framework helpers inside a started runtime: an object that logs an error and hides
 * itself, timed destruction, a canvas fade and a random pick among children. The tests build scene
 * objects in code, move the runtime on by frames where the helper needs time, and then check what
 * is left of the objects. The random pick needs no frames; it is steered by a scripted random
 * number instead.
 */
#include "framework/core/utility_components.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/ui/graphic.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/fade_action.h"
#include "framework/core/utils.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

class UtilityComponentsTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
    }
};

TEST_F(UtilityComponentsTest, ObsoletedObjectLogsAndHidesWhenItStarts) {
    auto obj = engine::SceneObject::Create("OldLamp");
    obj->AddComponent<Zell::Utility::ObsoletedPrefabComponent>()->comment = "use Lamp";
    EXPECT_TRUE(obj->ActiveSelf());
    Step();
    EXPECT_EQ(Messages(engine::LogType::Error),
              std::vector<std::string>{"Game object OldLamp on scene InitScene are obsoleted: use Lamp"});
    EXPECT_FALSE(obj->ActiveSelf());
}

// With a delay of 0.5 the object is still there after 0.4 seconds and gone after 0.7. The
// reference itself is the check, because it turns false once its object is destroyed.
TEST_F(UtilityComponentsTest, DestroyWithDelayCountsScaledSeconds) {
    auto obj = engine::SceneObject::Create("Puff");
    auto c = obj->AddComponent<Zell::Utility::DestroyWithDelay>();
    c->seconds = 0.5f;
    // Called by hand so that the countdown begins here and not at some later frame.
    c->OnStart();
    runtime().RunFor(0.4f, 0.1f);
    EXPECT_TRUE(obj);
    runtime().RunFor(0.3f, 0.1f);
    EXPECT_FALSE(obj);
}

TEST_F(UtilityComponentsTest, FadeOutRunsOnRealTimeThenHidesAndCallsBack) {
    auto obj = engine::SceneObject::Create("Panel");
    auto group = obj->AddComponent<engine::ui::CanvasGroup>();
    int called = 0;
    // With the time scale at zero, scaled time stands still, so a fade that moves at all must be
    // counting real time.
    engine::Time::SetTimeScale(0);
    Step();
    Zell::CoroutineHandler::Start(std::make_shared<engine::Routine>(Zell::Utils::FadeAction(
        group, 0, 0.5f, engine::Action<>(engine::ActionKey(nullptr, "cb"), [&] { ++called; }))));
    // This stops 0.3 seconds into a fade of 0.5, hence an alpha strictly between 0 and 1. The
    // second run reaches 0.6 and passes the end.
    runtime().RunFor(0.3f, 0.1f);
    EXPECT_GT(group->Alpha(), 0.0f);
    EXPECT_LT(group->Alpha(), 1.0f);
    EXPECT_TRUE(obj->ActiveSelf());
    runtime().RunFor(0.3f, 0.1f);
    EXPECT_EQ(group->Alpha(), 0.0f);
    EXPECT_FALSE(obj->ActiveSelf());
    EXPECT_EQ(called, 1);

    // Fading in shows the object at once; a zero duration lands in the same call.
    Zell::CoroutineHandler::Start(std::make_shared<engine::Routine>(Zell::Utils::FadeAction(
        group, 2.0f, 0, engine::Action<>(engine::ActionKey(nullptr, "cb"), [&] { ++called; }))));
    EXPECT_TRUE(obj->ActiveSelf());
    // The target was 2.0, so reading back 1 shows that alpha is held to its upper bound. No frame
    // runs between the start and these checks.
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_EQ(called, 2);
}

TEST_F(UtilityComponentsTest, RandomChildWalksCircularlyToTheFirstFit) {
    auto parent = engine::SceneObject::Create("Parent");
    auto none = [](engine::SceneObject&) { return engine::Ref<engine::Transform>(); };
    // A parent with no children gives an unset reference and does not throw.
    EXPECT_FALSE(Zell::Utils::GetRandomElement(*parent, none).IsSet());
    for (const char* name : {"a", "b", "c"}) {
        auto child = engine::SceneObject::Create(name);
        child->GetTransform().SetParent(&parent->GetTransform(), false);
    }
    auto onlyA = [](engine::SceneObject& o) {
        return o.Name() == "a" ? engine::Ref<engine::Transform>(&o.GetTransform())
                               : engine::Ref<engine::Transform>();
    };
    // Three children and a draw of 0.9 give 2.7, so the walk starts at index 2.
    engine::Random::Script({0.9f});  // start at "c", wrap round to "a"
    auto picked = Zell::Utils::GetRandomElement(*parent, onlyA);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->GetSceneObject().Name(), "a");
    EXPECT_FALSE(Zell::Utils::GetRandomElement(*parent, none).IsSet());
}

}  // namespace
