// Round timer and progress bar: completions, holds, added time and decay.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/timer.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Ref;

// The timer draws into an image on the same object. Completions are counted together with the
// engine time of the latest one, so tests can check both how often and when.
class TimerTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto o = engine::SceneObject::Create("Timer");
        image = o->AddComponent<engine::ui::Image>();
        timer = o->AddComponent<Timer>();
        timer->m_ProgressImage = image;
    }
    Ref<engine::ui::Image> image;
    Ref<Timer> timer;
    int completions = 0;
    float completedAt = -1;
    // The action captures the fixture, so it may only run while the test is alive.
    engine::Action<> Count() {
        return engine::Action<>([this] {
            ++completions;
            completedAt = engine::Time::Elapsed();
        });
    }
};

TEST_F(TimerTest, HalfARoundCompletesOnceAStepAfterItsTimeRanOut) {
    EXPECT_EQ(Timer::instance, timer);
    // 30 of 60 seconds left is a fill of 0.5. The first step of 0.02 s takes off 0.02 / 60, about
    // 0.00033, before StartTimer returns.
    timer->StartTimer(60, 30).OnComplete(Count());
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.5f - 0.02f / 60) << "the first step runs at once";
    RunFor(29.9f);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(timer->IsWork());
    RunFor(1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(completedAt, 30.0f, 0.1f);
    RunFor(2);
    EXPECT_EQ(completions, 1);
    // Without arguments StartTimer resumes a stopped countdown, but it must not revive a finished
    // one.
    timer->StartTimer();
    RunFor(1);
    EXPECT_EQ(completions, 1) << "a completed countdown does not resume";
}

TEST_F(TimerTest, ASecondStartReplacesTheRunningCountdown) {
    // The callback is registered before either start and has to survive both of them.
    timer->OnComplete(Count());
    timer->StartTimer(2, 0);
    RunFor(1);
    // A second argument of 0 gives the full round. Restarted at 1 s with 2 s to go, the countdown
    // ends at 3 s, and the first one's end at 2 s must not count.
    timer->StartTimer(2, 0);
    RunFor(5);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(completedAt, 3.0f, 0.1f);
}

TEST_F(TimerTest, HoldWaitsForAddedTimeThenCompletes) {
    timer->StartTimer(60, 1).OnComplete(Count());
    // The hold begins with 1 s left. Three seconds later the countdown would long have ended, yet
    // nothing has completed.
    timer->WaitAddTime();
    RunFor(3);
    EXPECT_FALSE(timer->IsWork());
    EXPECT_EQ(completions, 0);
    const float before = timer->CurrentFill();
    // Five seconds of a 60 s round raise the fill by 5 / 60, about 0.083, and the rise is over
    // after roughly a second.
    timer->AddTime(5);
    RunFor(1.05f);
    EXPECT_NEAR(timer->CurrentFill(), before + 5.0f / 60, 0.01f);
    RunFor(4.5f);
    EXPECT_EQ(completions, 0) << "the countdown goes on from the raised fill";
    RunFor(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TimerTest, AddTimeCapsAtFullAndStopResumes) {
    timer->StartTimer(10, 9.9f);
    // 9.9 of 10 seconds is a fill of 0.99. Adding 5 / 10 would give 1.49, so the cap at 1 is what
    // is tested.
    timer->AddTime(5);
    RunFor(1.1f);
    EXPECT_LE(timer->CurrentFill(), 1.0f);
    timer->StopTimer();
    const float kept = timer->CurrentFill();
    RunFor(1);
    EXPECT_FLOAT_EQ(timer->CurrentFill(), kept);
    timer->StartTimer();
    RunFor(1);
    EXPECT_LT(timer->CurrentFill(), kept);
}

class ProgressBarTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto o = engine::SceneObject::Create("Bar");
        image = o->AddComponent<engine::ui::Image>();
        bar = o->AddComponent<ProgressBar>();
        bar->m_ProgressImage = image;
        EventAggregator::AddListener<EventsContainer::OnProgressBarComplete>(
            this, [this](const EventsContainer::OnProgressBarComplete&) { ++complete; });
        EventAggregator::AddListener<EventsContainer::OnProgressBarLoss>(
            this, [this](const EventsContainer::OnProgressBarLoss&) { ++loss; });
    }
    // Both listeners are registered under this fixture and capture it, so they have to go before
    // it is destroyed.
    void TearDown() override {
        EventAggregator::RemoveListener<EventsContainer::OnProgressBarComplete>(this);
        EventAggregator::RemoveListener<EventsContainer::OnProgressBarLoss>(this);
        EngineTest::TearDown();
    }
    Ref<engine::ui::Image> image;
    Ref<ProgressBar> bar;
    int complete = 0;
    int loss = 0;
};

TEST_F(ProgressBarTest, FiveFifthsCompleteOnceAndASixthIsIgnored) {
    // Additions come 0.1 s apart while each tween takes 0.3 s, so the first four are overtaken.
    // The last starts at 0.4 s and ends at 0.7 s: the check at 0.5 s sees nothing, the one at 0.8
    // s sees one completion.
    for (int i = 0; i < 5; ++i) {
        bar->AddProgress(0.2f, 0.3f);
        RunFor(0.1f);
    }
    EXPECT_EQ(complete, 0) << "only the last tween's end counts";
    RunFor(0.3f);
    EXPECT_EQ(complete, 1);
    bar->AddProgress(0.2f, 0.3f);
    RunFor(0.5f);
    EXPECT_EQ(complete, 1);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1);
}

TEST_F(ProgressBarTest, DecayEmptiesTheBarAndAnnouncesEveryEmptyFrame) {
    // At 0.5 a second a bar of 0.25 lasts 0.5 s. After 0.45 s about 0.025 is left, and after 0.55
    // s the bar is empty.
    bar->SetProgressLoss(0.5f);
    bar->AddProgress(0.25f, 0);
    RunFor(0.45f);
    EXPECT_EQ(loss, 0);
    EXPECT_GT(bar->Progress(), 0);
    RunFor(0.1f);
    EXPECT_GE(loss, 1);
    const int at = loss;
    StepFrames(10);
    EXPECT_EQ(loss, at + 10);
    bar->AddProgress(0.5f, 0.2f);
    StepFrames(5);
    EXPECT_EQ(loss, at + 10) << "an addition stops the decay";
}

TEST_F(ProgressBarTest, ANegativeAdditionStaysAtZero) {
    bar->AddProgress(0.3f, 0);
    // 0.3 - 0.8 would be -0.5, and both the progress and the picture must stop at 0.
    bar->AddProgress(-0.8f, 0.1f);
    RunFor(0.2f);
    EXPECT_FLOAT_EQ(bar->Progress(), 0);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0);
    EXPECT_EQ(complete, 0);
}

}  // namespace
