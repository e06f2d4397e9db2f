// GrandMa's fruit dream on its shipped scene: when the round timer starts,
// what a right and a wrong fruit do, a completed task and its one unlock,
// and the best score the game end keeps.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/store/key_value_store.h"
#include "game/dreams/family/fruit_collecting.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/mission_controller.h"
#include "engine/ui/text.h"
#include "game/widgets/timer.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::GrandMa::CollectFruits;
using Dreams::GrandMa::Fruit;
using Type = Fruit::FruitType;

// Fruits are caught here by events, not physics: Catch publishes the trigger record for a pool
// fruit, and the checks then read the step's tasks, score and timer and the boxes of its task
// panel. A test must enter the fruit scene before it calls a helper, because each of them goes
// through the scene's current step.
class FruitCollectingTest : public familytest::FamilyDreamTest {
protected:
    // Looked up anew on each call, so it follows a scene that was opened again. It throws because
    // gtest's fatal assertions cannot be used in a function that returns a value.
    CollectFruits& Step() {
        auto step = MissionController::Instance->m_Sequence.at(0).As<CollectFruits>();
        if (!step) throw std::runtime_error("no fruit step");
        return *step;
    }
    // The kind of the first entry in the task map, so the map must not be empty.
    Type Wanted() { return Step().Tasks().begin()->first; }
    // The next kind, wrapping at five: 4 gives (4 + 1) % 5 = 0, so the result differs from t.
    static Type Other(Type t) { return static_cast<Type>((static_cast<int>(t) + 1) % 5); }
    // A pool fruit of that kind falls into the basket.
    void Catch(Type type) {
        // The first fruit of the kind serves each time, so catches in a row may reuse one object.
        for (auto& fruit : Step().FruitPool())
            if (fruit->Type == type) {
                fruit->GetSceneObject().SetActive(true);
                EventsContainer::OnTriggerEnter2D<Fruit> record;
                record.Value = fruit;
                EventAggregator::Invoke(record);
                return;
            }
        // A fatal failure leaves only this helper; the test that called it runs on.
        FAIL() << "no pool fruit of that kind";
    }
    int TickedBoxes() {
        int n = 0;
        for (auto& box : Step().m_TaskPanel->m_TaskItems) n += box->Collected();
        return n;
    }
};

TEST_F(FruitCollectingTest, ACatchBeforeTheVoicesEndStartsTheTimerOnce) {
    Enter(Zell::Scenes::GrandMaCollectFruits);
    auto timer = Timer::instance;
    ASSERT_TRUE(timer);
    EXPECT_FALSE(Step().TimerStarted()) << "the intro voices play first";
    EXPECT_FALSE(timer->IsCounting());
    Catch(Wanted());
    EXPECT_TRUE(Step().TimerStarted());
    EXPECT_TRUE(timer->IsCounting());
    RunFor(10);
    // Ten seconds after the catch about 30 are left, so the countdown began near 40. One begun
    // afresh when the voices ended would show more.
    EXPECT_NEAR(timer->Seconds(), 30, 0.5f) << "the end of the voices started no second countdown";
}

TEST_F(FruitCollectingTest, WithoutACatchTheTimerStartsWhenTheVoicesEnd) {
    Enter(Zell::Scenes::GrandMaCollectFruits);
    // A fruit that drops into the basket would start the timer too, so the pool is hidden first.
    for (auto& fruit : Step().FruitPool()) fruit->GetSceneObject().SetActive(false);
    EXPECT_FALSE(Step().TimerStarted());
    ASSERT_TRUE(RunUntil([&] { return Step().TimerStarted(); }, 12));
    EXPECT_TRUE(Timer::instance->IsCounting());
}

TEST_F(FruitCollectingTest, AWrongFruitNeitherScoresNorRestartsTheShake) {
    Enter(Zell::Scenes::GrandMaCollectFruits);
    const Type wanted = Wanted();
    Catch(Other(wanted));
    EXPECT_EQ(Step().Score(), 0);
    EXPECT_EQ(TickedBoxes(), 0);
    EXPECT_EQ(Step().Tasks().at(wanted), 5);
    // A reference to the panel's own tween: had the second wrong fruit restarted it, Elapsed would
    // be back near zero instead of about 0.3.
    auto& shake = Step().m_TaskPanel->m_IndicationTween;
    ASSERT_TRUE(shake.IsActive());
    RunFor(0.3f);
    Catch(Other(wanted));
    EXPECT_GE(shake.Elapsed(), 0.29f) << "the running shake goes on";
    Catch(wanted);
    EXPECT_EQ(Step().Score(), 1);
    EXPECT_EQ(TickedBoxes(), 1);
    EXPECT_EQ(Step().Tasks().at(wanted), 4);
}

TEST_F(FruitCollectingTest, ACompletedTaskUnlocksItsKindOnceAddsTimeAndSetsANewTask) {
    Enter(Zell::Scenes::GrandMaCollectFruits);
    const Type first = Wanted();
    const std::string key = std::string("ContentBookGrandMaCollectFruits") + engine::EnumInfo<Type>::Name(first);
    Catch(first);
    RunFor(10);
    const float before = Timer::instance->Seconds();
    // Four more catches make five with the one above, which completes the task.
    for (int i = 1; i < 5; ++i) Catch(first);
    EXPECT_EQ(Step().Score(), 5);
    StepFrames(2);
    EXPECT_EQ(SavedInt(key), 1) << "unlocked and saved at once";
    EXPECT_EQ(Step().Tasks().size(), 1u);
    EXPECT_EQ(Step().Tasks().begin()->second, 5) << "a new task";
    EXPECT_EQ(TickedBoxes(), 0);
    RunFor(1.1f);
    // About 1.1 s have run off since the 5 s were added, leaving a gain near 3.9.
    EXPECT_GT(Timer::instance->Seconds(), before + 3.5f) << "5 s more";

    // The same kind asked for again: its item is not unlocked a second time.
    engine::Store().SetInt(key, 7);
    // The 7 is a marker: another unlock would write over it.
    bool again = false;
    // Plays task after task until the first kind is asked for again, and finishes that task as
    // well before the loop ends. The limit of 40 keeps the test from running forever.
    for (int task = 0; task < 40 && !again; ++task) {
        again = Wanted() == first;
        for (int i = 0; i < 5; ++i) Catch(Wanted());
    }
    ASSERT_TRUE(again);
    EXPECT_EQ(engine::Store().GetInt(key), 7);
}

TEST_F(FruitCollectingTest, EachCatchLogsItsKindsCount) {
    Enter(Zell::Scenes::GrandMaCollectFruits);
    // The counts are kept per kind: Plum starts at 1 after two Apples.
    Catch(Type::Apple);
    Catch(Type::Apple);
    Catch(Type::Plum);
    EXPECT_EQ(Lines("Apple : 1"), 1);
    EXPECT_EQ(Lines("Apple : 2"), 1);
    EXPECT_EQ(Lines("Plum : 1"), 1);
}

TEST_F(FruitCollectingTest, TheGameEndKeepsOnlyAHigherScoreAndShowsTheBestFromBefore) {
    struct Case {
        int stored;  // -1: none
        int score;
        int kept;
        bool record;
    };
    Enter(Zell::Scenes::MainMenu);
    // With nothing stored, 2 is a record. A tie at 3 is none, 4 replaces 3, and 1 leaves the 9 in
    // place.
    for (const Case c : {Case{-1, 2, 2, true}, Case{3, 3, 3, false}, Case{3, 4, 4, true}, Case{9, 1, 9, false}}) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= 0)
            engine::Store().SetInt("GrandMaCollectFruitsScore", c.stored);
        else
            engine::Store().DeleteKey("GrandMaCollectFruitsScore");
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::GrandMaCollectFruits);
        ASSERT_TRUE(ReachScene("GrandMaCollectFruits", 5));
        // No fruit falls by itself: the score is the catches below.
        Step().m_SpawnPoints.clear();
        RunFor(0.5f);
        // The scores stay below five, so no task is completed and no extra time lengthens the wait
        // for the result.
        for (int i = 0; i < c.score; ++i) Catch(Wanted());
        ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 45));
        EXPECT_FALSE(Step().InGame());
        EXPECT_EQ(ResultPanel::Instance->m_NewRecordCup->GetSceneObject().ActiveSelf(), c.record);
        StepFrames(2);
        EXPECT_EQ(engine::Store().GetInt("GrandMaCollectFruitsScore"), c.kept);
        if (c.record) {
            EXPECT_EQ(SavedInt("GrandMaCollectFruitsScore"), c.kept) << "saved at once";
        }
        RunFor(4);
        EXPECT_EQ(ResultPanel::Instance->m_BestResultText->GetText(), std::to_string(c.kept));
    }
}

}  // namespace
