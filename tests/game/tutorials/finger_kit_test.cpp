// The finger pool, chains and gestures on the fake clock, over the shipped
// finger template.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"
#include "game/tutorials/example.h"
#include "game/tutorials/finger_tutorial.h"
#include "game/tutorials/gestures.h"
#include "tests/game/tutorials/kit_fixture.h"
#include "tests/support/input.h"

namespace {

using namespace Zell_Tutorials;
using engine::Vector3;
using Primitives = std::vector<std::shared_ptr<ITutorialPrimitive>>;

// Drives finger chains on a stepped clock and checks the pooled finger behind them: which finger a
// chain gets, the clip on its skeleton, its position and the callbacks that fire. A typical test
// builds gestures, wraps them in a FingerTutorial, which already holds a finger before Play, then
// plays it and advances time with Step, StepFrames or RunFor. The pool is shared static state, so
// a chain must finish or be stopped before another can take the same finger. A second fixture
// further down covers more gestures' clips and a demo component.
class FingerKitTest : public test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        StartIn();
        ASSERT_TRUE(FingerManager::IsInited());
    }
    // Reads the current entry of track 0, so a clip queued behind it does not count until it takes
    // over.
    static std::string Clip(const engine::Ref<Finger>& f) {
        return f->skeleton->State().GetCurrent(0).AnimationName();
    }
    // Counts through the Ref's truth test, so an entry whose finger died with its scene is skipped
    // even while it is still in the list.
    static int LiveFingers() {
        int n = 0;
        for (auto& f : FingerManager::Fingers()) n += f ? 1 : 0;
        return n;
    }
};

TEST_F(FingerKitTest, PoolHandsOutFreeFingersAndDropsDeadOnes) {
    // The chain takes its finger from the pool at construction; no Play is needed to reserve it.
    auto first = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    first->Stop();
    auto second = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    // Stop frees the finger but the chain still remembers it, which is why first can be compared
    // after second took it over.
    EXPECT_EQ(first->GetFinger(), second->GetFinger()) << "a stopped chain's finger is reused";

    // second was never played, yet its finger is not handed out again: holding begins when the
    // chain is built and lasts until it is freed.
    auto third = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    EXPECT_FALSE(third->GetFinger() == second->GetFinger()) << "two live chains, two fingers";
    EXPECT_EQ(FingerManager::Fingers().size(), 2u);

    engine::SceneManager::LoadScene("Next");
    // Gives the load frames in which to replace the scene; the fingers belong to the old scene and
    // go with it.
    StepFrames(2);
    EXPECT_EQ(LiveFingers(), 0);
    auto fresh = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    EXPECT_TRUE(fresh->GetFinger());
    // Two dead entries plus a new finger would make 3, so a size of 1 shows that the request for a
    // finger also prunes the list.
    EXPECT_EQ(FingerManager::Fingers().size(), 1u) << "dead entries dropped, one new finger made";
}

TEST_F(FingerKitTest, ReusedFingerKeepsWhatItsLastOwnerSet) {
    auto a = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    // Set on the finger itself, not through a gesture, so nothing undoes it when the chain stops.
    a->GetFinger()->SetScale(1.3f);
    a->GetFinger()->SelfTransform().SetLocalEulerAngles({0, 0, 135});
    a->Stop();
    auto b = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    // The pool does not reset the transform on reuse. Code that needs a certain scale or turn has
    // to set it after taking the finger.
    EXPECT_FLOAT_EQ(b->GetFinger()->SelfTransform().LocalScale().x, 1.3f);
    EXPECT_NEAR(b->GetFinger()->SelfTransform().LocalEulerAngles().z, 135, 1e-3);
}

TEST_F(FingerKitTest, StoppedChainNeverFreesAFingerAnotherOwnerTook) {
    auto a = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    a->Stop();
    auto b = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    b->Play();
    // a still refers to the finger that b now plays on, so Stop has to check ownership first.
    // Freeing it blindly would let a third chain take a finger that is in use.
    a->Stop();
    EXPECT_FALSE(b->GetFinger()->isAvaliable());
    EXPECT_TRUE(b->OwnsFinger());
}

TEST_F(FingerKitTest, TwoGesturesTwoPassesPlayInOrderAndCompleteOnce) {
    std::vector<std::string> events;
    auto g1 = std::make_shared<Tap>(Vector3{1, 0, 0}, false);
    auto g2 = std::make_shared<Shake>(Vector3{2, 0, 0});
    g1->OnStart([&] { events.push_back("g1"); });
    g2->OnStart([&] { events.push_back("g2"); });
    // The chain takes its finger here, before the callbacks below are added, because they capture
    // it to read its visibility.
    FingerTutorial chain(Primitives{g1, g2});
    auto finger = chain.GetFinger();
    // Runs before the gesture's own show: tells whether the finger was hidden in between.
    for (auto* g : std::vector<ITutorialPrimitive*>{g1.get(), g2.get()})
        g->_OnStart([&] { events.push_back(finger->GetSceneObject().ActiveSelf() ? "shown" : "hidden"); });
    int completions = 0;
    chain.SetLoops(2).OnComplete([&] { ++completions; });
    chain.Play();
    EXPECT_TRUE(chain.IsPlaying());
    // Two passes over both clips, with half a second of slack for frame rounding and the
    // hand-overs.
    RunFor(2 * (FingerUtils::TAP_ANIM_LENGTH + FingerUtils::SHAKE_ANIM_LENGTH) + 0.5f);
    // Events come in pairs of gesture and visibility. The finger is hidden before the first start
    // and at each hand-over from g1 to g2, but it stays visible when the chain wraps from g2 back
    // to g1, hence the single "shown".
    EXPECT_EQ(events,
              (std::vector<std::string>{"g1", "hidden", "g2", "hidden", "g1", "shown", "g2", "hidden"}));
    // The chain completes after its last pass, not once per pass, and only then frees and hides
    // the finger.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finger->isAvaliable());
    EXPECT_FALSE(finger->GetSceneObject().ActiveSelf());
}

TEST_F(FingerKitTest, TapLoopsCountStepsAndComplete) {
    auto tap = std::make_shared<Tap>(Vector3{3, 1, 0}, false);
    int steps = 0, done = 0;
    // These loops belong to the gesture, not the chain. The step callback also fires for the last
    // loop, so 3 loops give 3 steps and then one completion.
    tap->SetLoops(3).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++done; });
    FingerTutorial chain(tap);
    chain.Play();
    Step();
    EXPECT_EQ(Clip(chain.GetFinger()), "Tap");
    EXPECT_EQ(chain.GetFinger()->SelfTransform().Position(), (Vector3{3, 1, 0}));
    RunFor(3 * FingerUtils::TAP_ANIM_LENGTH + 0.2f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(done, 1);
}

TEST_F(FingerKitTest, EndlessTapEndsOnlyByNextStepOrStop) {
    auto tap = std::make_shared<Tap>(Vector3{}, true);
    // With -1 loops the gesture never ends by itself, so the chain cannot move on without a call
    // from outside.
    tap->SetLoops(-1);
    int completions = 0;
    auto chain = std::make_shared<FingerTutorial>(tap);
    chain->OnComplete([&] { ++completions; });
    chain->Play();
    RunFor(5);
    // The second constructor argument of Tap chooses the clip: true plays Tap_Scaling, false plays
    // Tap.
    EXPECT_EQ(Clip(chain->GetFinger()), "Tap_Scaling");
    EXPECT_TRUE(chain->IsPlaying());
    chain->Stop();
    EXPECT_EQ(completions, 0) << "Stop runs no completion";
    EXPECT_TRUE(chain->GetFinger()->isAvaliable());

    auto again = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    again->OnComplete([&] { ++completions; });
    again->Play();
    // The chain has one gesture, so stepping past it runs off the end and completes. The counter
    // is shared with the stopped chain above, so 1 means that only this step added to it.
    again->NextStep();
    EXPECT_EQ(completions, 1);
}

TEST_F(FingerKitTest, SwipeBetweenPointsPicksTheDominantAxisClip) {
    struct Case {
        Vector3 end;
        const char* clip;
    };
    // The larger of |x| and |y| decides: (1, 3) goes up because 3 > 1, and (-2, 1) goes left
    // because 2 > 1. The tie (1, 1) goes to the horizontal axis, so it counts as right.
    const std::vector<Case> cases = {{{1, 3, 0}, "Swipe_Up_Stationary"},
                                     {{0, -3, 0}, "Swipe_Down_Stationary"},
                                     {{-2, 1, 0}, "Swipe_Left_Stationary"},
                                     {{1, 1, 0}, "Swipe_Right_Stationary"}};
    for (const Case& c : cases) {
        auto chain = std::make_shared<FingerTutorial>(std::make_shared<Swipe>(Vector3{}, c.end));
        chain->Play();
        EXPECT_EQ(Clip(chain->GetFinger()), c.clip) << c.end.x << "," << c.end.y;
        RunFor(FingerUtils::SWIPE_ANIM_LEENGTH / 2);
        // This is the position of the finger's own transform, so the travel must come from moving
        // the object while the clip runs.
        Vector3 p = chain->GetFinger()->SelfTransform().Position();
        EXPECT_GT(Vector3::Distance(p, Vector3{}), 0.1f) << "the finger travels";
        // Frees the finger in mid-swipe so that the next case can take it from the pool.
        chain->Stop();
    }
}

TEST_F(FingerKitTest, TurnedSwipeTurnsBackWhenKilled) {
    auto swipe = std::make_shared<Swipe>(Vector3{}, Directions::Down, 90);
    FingerTutorial chain(swipe);
    chain.Play();
    // A swipe built from a direction plays the plain clip, while one built from two points plays
    // the "_Stationary" variant.
    EXPECT_EQ(Clip(chain.GetFinger()), "Swipe_Down");
    EXPECT_NEAR(chain.GetFinger()->SelfTransform().EulerAngles().z, 90, 1e-3);
    chain.Stop();
    // The pool leaves a finger's turn as it is, so the gesture has to take back its own 90 degrees
    // when killed; otherwise the next owner would start out turned.
    EXPECT_NEAR(chain.GetFinger()->SelfTransform().EulerAngles().z, 0, 1e-3);
}

TEST_F(FingerKitTest, OnlyFollowingGesturesTakeAParent) {
    auto target = engine::SceneObject::Create("Target");
    auto drag = std::make_shared<Drag>(Vector3{}, Vector3{1, 0, 0}, 1.0f);
    auto circle = std::make_shared<Circle>(Vector3{}, RotationType::ClockWise);
    // Drag and Circle accept the call but ignore it: no parent is stored, and Drag registers no
    // per-frame callback that could pull the finger off its path.
    drag->SetParent(target->GetTransform());
    circle->SetParent(target->GetTransform());
    EXPECT_FALSE(drag->Parent().IsSet());
    EXPECT_EQ(drag->UpdateCallbackCount(), 0u);
    EXPECT_FALSE(circle->Parent().IsSet());

    auto shake = std::make_shared<Shake>(Vector3{});
    // Endless loops keep the shake alive while the target moves, so the position read below
    // belongs to a running gesture.
    shake->SetLoops(-1).SetParent(target->GetTransform());
    FingerTutorial chain(shake);
    chain.Play();
    // Moved after Play on purpose: the finger has to track the target from frame to frame, not
    // copy its position once at the start.
    target->GetTransform().SetPosition({4, 2, 0});
    StepFrames(2);
    EXPECT_EQ(chain.GetFinger()->SelfTransform().Position(), (Vector3{4, 2, 0}));
}

TEST_F(FingerKitTest, PlayingAGestureAgainAddsAShowCallbackEachTime) {
    auto tap = std::make_shared<Tap>(Vector3{}, false);
    tap->SetLoops(-1);
    FingerTutorial chain(tap);
    // Play adds its show callback to the gesture each time and nothing removes the earlier ones,
    // so the count equals the number of plays: 3.
    for (int i = 0; i < 3; ++i) chain.Play();
    EXPECT_EQ(tap->StartCallbackCount(), 3u);
}

TEST_F(FingerKitTest, HideShowAndPlayRestartWhereExpected) {
    std::vector<std::string> events;
    auto g1 = std::make_shared<Tap>(Vector3{}, false);
    auto g2 = std::make_shared<Wipe>(Vector3{});
    // Endless loops keep both gestures from advancing by themselves, so each recorded start comes
    // from a call made below.
    g1->SetLoops(-1).OnStart([&] { events.push_back("g1"); });
    g2->SetLoops(-1).OnStart([&] { events.push_back("g2"); });
    FingerTutorial chain(Primitives{g1, g2});
    chain.Play();
    Step();
    chain.NextStep();
    Step();
    chain.Hide();
    EXPECT_FALSE(chain.GetFinger()->GetSceneObject().ActiveSelf());
    chain.Show();
    Step();
    chain.Hide();
    chain.Play();
    Step();
    // Play starts g1 and NextStep starts g2. Show after Hide restarts the current gesture, g2,
    // while Play after Hide goes back to the first one, g1.
    EXPECT_EQ(events, (std::vector<std::string>{"g1", "g2", "g2", "g1"}));
}

TEST_F(FingerKitTest, PressThenHoldClipPairAndEmptyFirstClip) {
    // The chain is never played. It only reserves a finger, so no gesture changes the clips set by
    // hand below.
    auto chain = std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false));
    auto finger = chain->GetFinger();
    finger->Show();
    // The first clip runs once and the second follows it; the loop flag ends up on the second, as
    // the check after the press shows.
    finger->SetAnimation(FingerAnimations::Tap_Down, FingerAnimations::Tap_Down_Idle, true);
    EXPECT_EQ(Clip(finger), "Tap_Down");
    RunFor(FingerUtils::TAP_DOWN_ANIM_LENGTH + 0.1f);
    EXPECT_EQ(Clip(finger), "Tap_Down_Idle");
    EXPECT_TRUE(finger->skeleton->State().GetCurrent(0).Loop());
    FingerUtils::SetSkeletonAnimation(finger->skeleton.Get(), "", "Tap", false, 0, 0, true);
    EXPECT_EQ(Clip(finger), "Tap_Down_Idle");
}

TEST_F(FingerKitTest, ShufflesAndCopiesAreIndependent) {
    std::vector<int> source{1, 2, 3};
    auto copy = FingerUtils::Copy(source);
    copy[0] = 9;
    EXPECT_EQ(source[0], 1);
    auto shuffled = FingerUtils::Shuffle(source);
    // The shuffled order is random, so only the contents can be compared. Comparing with source
    // also shows that Shuffle left its argument in the original order.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, source);
    EXPECT_TRUE(FingerUtils::Shuffle(std::vector<int>{}).empty());
}

}  // namespace

namespace {

using namespace Zell_Tutorials;
using engine::Vector3;

class GestureClipsTest : public test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The finger pool comes up with the run, so this has to happen before a test builds its
        // first chain.
        StartIn();
    }
};

TEST_F(GestureClipsTest, EachGestureAsksForAClipTheFingerHas) {
    struct Case {
        std::shared_ptr<ITutorialPrimitive> gesture;
        const char* clip;
    };
    // The names are compared straight after Play, so each one is the gesture's opening clip. Drag
    // starts in the held pose, while TapNHold starts with the press that leads into it.
    const std::vector<Case> cases = {
        {std::make_shared<DoubleTap>(Vector3{}, true), "Double_Tap"},
        {std::make_shared<Twist>(Vector3{}, RotationType::ClockWise), "Twist_ClockWise"},
        {std::make_shared<Twist>(Vector3{}, RotationType::CounterClockWise), "Twist_CounterClockWise"},
        {std::make_shared<Zoom>(Vector3{}, ZoomType::Out), "Zoom_Out"},
        {std::make_shared<Circle>(Vector3{}, RotationType::CounterClockWise), "Circle_CounterClockWise"},
        {std::make_shared<FingerTutor::Primitive::Point>(Vector3{}, Directions::Left, 0), "Point_Left"},
        {std::make_shared<Wipe>(Vector3{}), "Wipe"},
        {std::make_shared<Drag>(Vector3{}, Vector3{1, 0, 0}, 1.0f), "Tap_Down_Idle"},
        {std::make_shared<TapNHold>(Vector3{}, 2.0f), "Tap_Down"},
    };
    for (const Case& c : cases) {
        FingerTutorial chain(c.gesture);
        chain.Play();
        EXPECT_EQ(chain.GetFinger()->skeleton->State().GetCurrent(0).AnimationName(), c.clip);
        // Puts the finger back in the pool, so the cases can share one finger instead of adding
        // one each.
        chain.Stop();
    }
    // The clip set answers the list's name of the counter-clockwise twist too.
    FingerTutorial chain(std::make_shared<Tap>(Vector3{}, false));
    EXPECT_NO_THROW(
        chain.GetFinger()->SetAnimation(FingerAnimations::Twist_AntiClockWise, FingerAnimations::None, true));
}

TEST_F(GestureClipsTest, EndlessHoldLastsAThousandSecondsAStep) {
    auto hold = std::make_shared<TapNHold>(Vector3{}, -1.0f);
    FingerTutorial chain(hold);
    chain.Play();
    // A negative hold time means endless and is replaced by INFINITY_LENGTH, so the timing never
    // gets a negative duration.
    EXPECT_FLOAT_EQ(hold->Timing().Duration(false), FingerUtils::INFINITY_LENGTH);
}

TEST_F(GestureClipsTest, EndlessDragAndDropPressesMovesReleasesAndStartsOver) {
    auto dnd = std::make_shared<DragNDrop>(Vector3{0, 0, 0}, Vector3{2, 0, 0}, 1.0f);
    dnd->SetLoops(-1);
    FingerTutorial chain(dnd);
    chain.Play();
    auto finger = chain.GetFinger();
    auto clip = [&] { return finger->skeleton->State().GetCurrent(0).AnimationName(); };
    EXPECT_EQ(clip(), "Tap_Down");
    const float press = FingerUtils::TAP_DOWN_ANIM_LENGTH;
    // The path starts only after the press clip. Half a second into the one-second move the finger
    // is well past 0.3 on its way to x = 2.
    RunFor(press + 0.5f);
    EXPECT_GT(finger->SelfTransform().Position().x, 0.3f) << "moving along the path";
    // Now 1.1 s after the press: the move has ended at x = 2 and the release clip has just begun.
    RunFor(0.6f);
    EXPECT_EQ(clip(), "Tap_Up");
    EXPECT_NEAR(finger->SelfTransform().Position().x, 2, 1e-3);
    // The release takes as long as the press, so this lands about 0.1 s into the next loop, with
    // the finger pressing again at the first point.
    RunFor(press);
    EXPECT_LT(finger->SelfTransform().Position().x, 0.2f) << "back to the first point";
    EXPECT_EQ(clip(), "Tap_Down");
    chain.Stop();
}

}  // namespace

namespace {

TEST_F(GestureClipsTest, DemoChainMovesOnWithAClick) {
    auto a = engine::SceneObject::Create("A");
    auto b = engine::SceneObject::Create("B");
    b->GetTransform().SetPosition({2, 0, 0});
    auto holder = engine::SceneObject::Create("Demo");
    // The component must not wake before its arrays are filled, because it builds its chain from
    // them on waking. Activating the holder afterwards starts it with both set.
    holder->SetActive(false);
    auto demo = holder->AddComponent<EXAMPLE>();
    demo->array = {engine::Ref<engine::Transform>(&a->GetTransform()),
                   engine::Ref<engine::Transform>(&b->GetTransform())};
    demo->array2 = {engine::Ref<engine::Transform>(&b->GetTransform())};
    holder->SetActive(true);
    ASSERT_TRUE(demo->finger);
    auto clip = [&] { return demo->finger->GetFinger()->skeleton->State().GetCurrent(0).AnimationName(); };
    StepFrames(3);
    EXPECT_EQ(clip(), "Circle_ClockWise");
    test::Input::Tap({100, 100});
    StepFrames(3);
    // Only a change away from the circle is required, so the demo's next gesture may vary; the
    // finger must still be visible.
    EXPECT_NE(clip(), "Circle_ClockWise");
    EXPECT_TRUE(demo->finger->GetFinger()->GetSceneObject().ActiveSelf());
}

}  // namespace
