// Hint fingers: delays, their looping sounds, scene changes and shared fingers.
#include "game/tutorials/hints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "framework/core/pause_manager.h"
#include "framework/scenes/scene_loader_base.h"
#include "game/tutorials/gestures.h"
#include "tests/game/tutorials/kit_fixture.h"

namespace {

using namespace Zell_Tutorials;
using engine::Vector3;

// Checks the static hint helpers FingerHelper and HelperTutorial, which wait out a delay and then
// put up a finger chain, with a sound if one is asked for. A test requests a hint, runs the clock
// to either side of the delay, and reads the visible fingers, the playing sources and the helper's
// static chain. That chain outlives a single call, so a later Show or Hide acts on what the
// previous one left behind, even after a scene change.
class HintsTest : public test::KitTest {
protected:
    void SetUp() override {
        // Filled before the base SetUp, which writes these sound files while configuring the run.
        clips = {{"pulse kolonka", 1}, {"hint loop", 1}};
        voices = {{"ts_dz-4", 2}};
        KitTest::SetUp();
        StartIn();
    }
    // Hidden fingers stay in the pool, so visibility is counted rather than the size of the list.
    static int ShownFingers() {
        int n = 0;
        for (auto& f : FingerManager::Fingers()) n += f && f->GetSceneObject().ActiveSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(HintsTest, HideBeforeTheDelayShowsNothing) {
    FingerHelper::Show(2, Vector3{1, 1, 0}, 0, 1);
    RunFor(1);
    FingerHelper::Hide();
    // Reaches 3 s in total, past the 2 s delay, so a request that was still pending would have
    // shown by now.
    RunFor(2);
    EXPECT_EQ(ShownFingers(), 0);
    EXPECT_EQ(Playing("pulse kolonka"), 0);
}

TEST_F(HintsTest, ShownHintTakesScaleTurnAndLayerAndOneSound) {
    FingerHelper::Show(0.5f, Vector3{1, 1, 0}, 30, 1.3f, "UI");
    // Replaces the pending request instead of adding to it: the finger appears at x = 2, once and
    // with one sound.
    FingerHelper::Show(0.5f, Vector3{2, 1, 0}, 30, 1.3f, "UI");
    RunFor(0.7f);
    ASSERT_TRUE(FingerHelper::m_Tutorial);
    auto finger = FingerHelper::m_Tutorial->GetFinger();
    EXPECT_EQ(ShownFingers(), 1);
    EXPECT_EQ(finger->SelfTransform().Position(), (Vector3{2, 1, 0}));
    EXPECT_FLOAT_EQ(finger->SelfTransform().LocalScale().y, 1.3f);
    EXPECT_NEAR(finger->SelfTransform().LocalEulerAngles().z, 30, 1e-3);
    EXPECT_EQ(finger->GetSelfMeshRenderer()->SortingLayerName(), "UI");
    EXPECT_EQ(Playing("pulse kolonka"), 1);
    // The clip lasts 1 s, so a source still playing after 2.5 s more must be looping.
    RunFor(2.5f);
    EXPECT_EQ(Playing("pulse kolonka"), 1) << "loops";
    FingerHelper::Hide();
    Step();
    EXPECT_EQ(ShownFingers(), 0);
    EXPECT_EQ(Playing("pulse kolonka"), 0);
}

TEST_F(HintsTest, PendingHintsDieWhenTheScreenIsObscured) {
    FingerHelper::Show(2, Vector3{}, 0, 1);
    HelperTutorial::Show(2, HelperType::Tap, std::nullopt, "hint loop", std::nullopt, {Vector3{}});
    RunFor(1);
    // Raised by hand at 1 s, halfway through both delays. It has to cancel requests that have no
    // finger yet, since the rest of the wait would otherwise run out in the next scene.
    Zell::SceneManagement::SceneLoaderBase::ScreenObscured();
    engine::SceneManager::LoadScene("Next");
    RunFor(3);
    EXPECT_EQ(ShownFingers(), 0);
    EXPECT_EQ(Playing("pulse kolonka"), 0);
    EXPECT_EQ(Playing("hint loop"), 0);
    EXPECT_FALSE(HelperTutorial::IsActive);
}

TEST_F(HintsTest, SecondHideSparesAFingerAnotherOwnerTook) {
    FingerHelper::Show(0, Vector3{}, 0, 1);
    Step();
    auto first = FingerHelper::m_Tutorial->GetFinger();
    FingerHelper::Hide();
    FingerTutorial other(std::make_shared<Tap>(Vector3{}, false));
    // The rest proves something only if both share one finger, hence the assert.
    ASSERT_EQ(other.GetFinger(), first);
    other.Play();
    FingerHelper::Hide();
    EXPECT_FALSE(first->isAvaliable());
    EXPECT_TRUE(other.OwnsFinger());
}

TEST_F(HintsTest, HideAfterASceneChangeEndsTheEndlessTiming) {
    // Other tweens may be running, so the end is compared with this baseline and not with zero.
    const int before = engine::tween::PlayingCount();
    FingerHelper::Show(0, Vector3{}, 0, 1);
    RunFor(0.5f);
    EXPECT_GT(engine::tween::PlayingCount(), before);
    engine::SceneManager::LoadScene("Next");
    StepFrames(3);
    // The finger died with its scene, but the endless timing can outlive it; Hide must end that
    // timing without a living finger to work on.
    FingerHelper::Hide();
    Step();
    EXPECT_EQ(engine::tween::PlayingCount(), before);
}

TEST_F(HintsTest, HelperSpeaksWhenTheFingerAppears) {
    HelperTutorial::Show(1, HelperType::Shake, "ts_dz-4", std::nullopt, std::nullopt, {Vector3{2, 0, 0}});
    RunFor(0.5f);
    EXPECT_EQ(Playing("ts_dz-4"), 0);
    // At 1.2 s the 1 s delay is over and the 2 s voice clip is still playing.
    RunFor(0.7f);
    EXPECT_EQ(Playing("ts_dz-4"), 1);
    ASSERT_TRUE(HelperTutorial::m_finger);
    auto finger = HelperTutorial::m_finger->GetFinger();
    EXPECT_EQ(finger->skeleton->State().GetCurrent(0).AnimationName(), "Shake");
    EXPECT_NEAR(finger->SelfTransform().LocalEulerAngles().z, 45, 1e-3);
    HelperTutorial::Stop();
    // A repeated Stop must be harmless when no hint is left.
    HelperTutorial::Stop();
    EXPECT_TRUE(finger->isAvaliable());
}

TEST_F(HintsTest, DragHintRunsThroughItsPointsInASecond) {
    HelperTutorial::Show(0, HelperType::Drag, std::nullopt, std::nullopt, std::nullopt,
                         {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{2, 0, 0}});
    Step();
    auto finger = HelperTutorial::m_finger->GetFinger();
    // The path is 2 units long and takes 1 s: x is about 1 at 0.5 s and 1.9 at 0.95 s, and at 1.2
    // s the next loop is near 0.4.
    RunFor(0.5f);
    EXPECT_NEAR(finger->SelfTransform().Position().x, 1, 0.1f);
    RunFor(0.45f);
    EXPECT_NEAR(finger->SelfTransform().Position().x, 2, 0.15f);
    RunFor(0.25f);
    EXPECT_LT(finger->SelfTransform().Position().x, 1) << "again from the first point";
}

TEST_F(HintsTest, PauseHoldsAPendingHintAndOneAskedWhilePausedShowsOnTime) {
    HelperTutorial::Show(1, HelperType::Tap, std::nullopt, std::nullopt, std::nullopt, {Vector3{}});
    RunFor(0.5f);
    Zell::PauseManager::SetPause(true);
    RunFor(2);
    EXPECT_EQ(ShownFingers(), 0) << "held by the pause";
    // A hint requested during the pause counts its delay regardless of the pause, unlike the one
    // above, which was already waiting.
    HelperTutorial::Show(1, HelperType::Tap, std::nullopt, std::nullopt, std::nullopt, {Vector3{}});
    RunFor(1.1f);
    EXPECT_EQ(ShownFingers(), 1);
    // The pause is static state, so it is lifted before the test ends.
    Zell::PauseManager::SetPause(false);
}

}  // namespace
