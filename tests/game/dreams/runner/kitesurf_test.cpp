// The kitesurf's score on the fake clock: seconds surfed, clocks, falls and
// getting up, rounding, and a fall during the intro voices.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/scene/scene.h"
#include "game/dreams/runner/kitesurf.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/timer.h"
#include "tests/game/dreams/runner/runner_fixture.h"

namespace {

// Checks the kitesurf score by firing collision and clock events by hand on a fake clock, with no
// physics or input. The score lives in m_CurrentSeconds: it starts at 60, grows with clocks and
// loses the time spent in the water, while m_StopedTime keeps the timer reading taken at the fall.
// SetUp makes the timer and panel before the step, Surf starts the round, and the other helpers
// then fall, tap or advance time. The fixture's panels count shows when the round has ended.
class KitesurfTest : public runnertest::RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        MakeTimerAndPanel();
        auto o = engine::SceneObject::Create("Dad");
        surfer = o->AddComponent<CharacterKitesurfing>();
        step = MakeStep<Kitesurf>(surfer);
        EventAggregator::AddListener<EventsContainer::OnGameOver>(
            this, [this](const EventsContainer::OnGameOver&) { ++gameOver; });
    }
    void TearDown() override {
        // The listener is keyed by this and its lambda writes to gameOver, so it has to go before
        // the fixture does.
        EventAggregator::RemoveListener<EventsContainer::OnGameOver>(this);
        step->GetSceneObject().SetActive(false);
        RunnerTest::TearDown();
    }
    // Mission, then the intro voices until the round starts.
    void Surf() {
        step->EnableMission();
        // A failed ASSERT in a helper returns from the helper alone; the calling test carries on.
        ASSERT_TRUE(RunUntil([] { return Timer::instance->IsCounting(); }, 20));
        ASSERT_TRUE(step->InGame());
        ASSERT_FLOAT_EQ(step->m_CurrentSeconds, 60);
    }
    void RunToSecondsLeft(float left) {
        ASSERT_TRUE(RunUntil([left] { return Timer::instance->Seconds() <= left; }, 70));
    }
    void Fall() { EventAggregator::Invoke<EventsContainer::OnCollisionObstacle>(); }
    void Clock() { EventAggregator::Invoke(EventsContainer::OnCollectClock{}); }
    void TapsUp() {
        for (int i = 0; i < 3; ++i) step->TapFallenFather();
    }
    void RunToEnd() { ASSERT_TRUE(RunUntil([this] { return panels > 0; }, 80)); }

    engine::Ref<CharacterKitesurfing> surfer;
    engine::Ref<Kitesurf> step;
    int gameOver = 0;
};

// Each clock is worth 5 seconds, so 60 + 5 + 5 = 70, and the score may pass the 60 the round began
// with.
TEST_F(KitesurfTest, TwoClocksAddTenSecondsEvenOnAFullTimer) {
    Surf();
    Clock();
    Clock();
    EXPECT_FLOAT_EQ(step->m_CurrentSeconds, 70);
    RunToEnd();
    EXPECT_EQ(step->CountPoints(), 70);
    EXPECT_EQ(gameOver, 1);
    EXPECT_EQ(store->GetInt(engine::SceneManager::ActiveScene().Name(), 0), 70);
}

// Down at 40 and up again at 32.5 costs 7.5 seconds: 60 - 7.5 = 52.5. Getting up also resets
// m_StopedTime to 0.
TEST_F(KitesurfTest, TheTimeInTheWaterIsTakenOff) {
    Surf();
    RunToSecondsLeft(40);
    Fall();
    EXPECT_FALSE(step->InGame());
    EXPECT_TRUE(step->IsDown());
    EXPECT_NEAR(step->m_StopedTime, 40, 0.05f);
    Clock();
    EXPECT_FLOAT_EQ(step->m_CurrentSeconds, 60) << "a clock taken while down adds nothing";
    RunToSecondsLeft(32.5f);
    step->TapFallenFather();
    step->TapFallenFather();
    EXPECT_TRUE(step->IsDown()) << "two taps are not enough";
    step->TapFallenFather();
    EXPECT_FALSE(step->IsDown());
    EXPECT_TRUE(step->InGame());
    EXPECT_NEAR(step->m_CurrentSeconds, 52.5f, 0.05f);
    EXPECT_EQ(step->m_StopedTime, 0);
}

// With nobody getting up, the round's end takes off the 3 seconds left at the fall: 60 - 3 = 57.
TEST_F(KitesurfTest, StillDownAtTheEndCostsTheRest) {
    Surf();
    RunToSecondsLeft(3);
    Fall();
    RunToEnd();
    EXPECT_NEAR(step->m_CurrentSeconds, 57, 0.05f);
    EXPECT_EQ(step->CountPoints(), 57);
    step->TapFallenFather();
    step->TapFallenFather();
    step->TapFallenFather();
    RunFor(2);
    EXPECT_EQ(panels, 1) << "taps after the end change nothing";
    EXPECT_FALSE(step->InGame());
}

TEST_F(KitesurfTest, HalvesRoundToEven) {
    Surf();
    struct Case {
        float seconds;
        int score;
    };
    for (const Case& c : {Case{62.5f, 62}, Case{63.5f, 64}, Case{62.4f, 62}, Case{62.6f, 63}}) {
        step->m_CurrentSeconds = c.seconds;
        // A zero stopped time means no fall is pending, so the seconds set above reach the
        // rounding unchanged.
        step->m_StopedTime = 0;
        step->EndKitesurf();
        EXPECT_EQ(step->CountPoints(), c.score) << c.seconds;
    }
}

// The fall starts the timer at once instead of waiting for the voices. Lying there from 60 down to
// 50 costs 10 seconds, which leaves 50.
TEST_F(KitesurfTest, AFallDuringTheIntroStillEndsTheRound) {
    step->EnableMission();
    ASSERT_FALSE(Timer::instance->IsCounting()) << "the intro voices are playing";
    Fall();
    EXPECT_TRUE(Timer::instance->IsCounting());
    EXPECT_FALSE(step->InGame());
    EXPECT_FLOAT_EQ(step->m_CurrentSeconds, 60);
    RunToSecondsLeft(50);
    TapsUp();
    EXPECT_TRUE(step->InGame());
    RunToEnd();
    EXPECT_EQ(gameOver, 1);
    EXPECT_NEAR(step->m_CurrentSeconds, 50, 0.05f);
}

}  // namespace
