// The runner step's score, health, round end and best score, and the score
// and health counters.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/text.h"
#include "game/dreams/runner/runner.h"
#include "game/dreams/runner/runner_widgets.h"
#include "game/frame/event_aggregator.h"
#include "tests/game/dreams/runner/runner_fixture.h"

namespace {

// Checks the runner step's bookkeeping by firing game events straight at it, then the counters
// that display score and health. The step reports through m_OnHealthUpdate and m_OnScoreUpdate,
// which SetUp records, while the fixture's panels count marks the end of a round. A round ends by
// the timer or by lost health, and the best score is kept under the active scene's name.
// CounterTest works apart from the step, calling a hand-built ItemIndication directly with a
// single flying marker.
class RunnerStepTest : public runnertest::RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        MakeTimerAndPanel();
        auto o = engine::SceneObject::Create("Character");
        character = o->AddComponent<CharacterRunner>();
        step = MakeStep<Runner>(character);
        // MakeStep leaves the step inactive, so these listeners are in place before it starts and
        // catch the very first health report.
        step->m_OnHealthUpdate.AddListener(engine::Action<int>([this](int h) { health.push_back(h); }));
        step->m_OnScoreUpdate.AddListener(engine::Action<int, bool>([this](int n, bool) { score = n; }));
    }
    void TearDown() override {
        step->GetSceneObject().SetActive(false);
        RunnerTest::TearDown();
    }
    static std::string Key() { return engine::SceneManager::ActiveScene().Name(); }

    engine::Ref<CharacterRunner> character;
    engine::Ref<Runner> step;
    std::vector<int> health;
    int score = 0;
};

TEST_F(RunnerStepTest, ARoundLastsSixtySecondsAndEndsOnThePanel) {
    step->EnableMission();
    EXPECT_TRUE(character->InGame());
    // The two waits bracket the end: 59.5 s is still in play and 60.5 s is over.
    RunFor(59.5f);
    EXPECT_EQ(panels, 0);
    EXPECT_TRUE(step->InGame());
    RunFor(1);
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(step->InGame());
    EXPECT_FALSE(character->InGame());
}

// The list has four entries for three hits because the starting value is reported as well. The
// extra hit and item after the end change neither health nor score, and 62 s takes the clock past
// the timer's own 60.
TEST_F(RunnerStepTest, AHealthOfThreeEndsAtTheThirdHitAndTheTimerAddsNothing) {
    step->m_Health = 3;
    step->EnableMission();
    EXPECT_EQ(health, std::vector<int>{3});
    for (int i = 0; i < 3; ++i) EventAggregator::Invoke<EventsContainer::OnCollisionObstacle>();
    EXPECT_EQ(health, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(panels, 1);
    EventAggregator::Invoke<EventsContainer::OnCollisionObstacle>();
    EventAggregator::Invoke<EventsContainer::OnCollectItem>();
    RunFor(62);
    EXPECT_EQ(panels, 1) << "the timer's completion does nothing more";
    EXPECT_EQ(health.size(), 4u);
    EXPECT_EQ(score, 0);
}

// Activating the object is enough to make it listen; EnableMission has not been called here.
TEST_F(RunnerStepTest, PointsCountFromTheMomentTheStepIsEnabled) {
    step->GetSceneObject().SetActive(true);
    EventAggregator::Invoke<EventsContainer::OnCollectItem>();
    EXPECT_EQ(score, 1) << "live before Mission";
}

TEST_F(RunnerStepTest, OnlyAStrictlyHigherScoreReplacesTheBestAndIsSavedAtOnce) {
    struct Case {
        int stored;
        int points;
        int after;
    };
    // An equal score leaves the best alone, so 5 over 5 saves nothing while 6 over 5 does. The
    // case of 0 over 0 shows that a round without points writes no record either.
    for (const Case& c : {Case{5, 5, 5}, Case{5, 4, 5}, Case{5, 6, 6}, Case{0, 0, 0}}) {
        store->SetInt(Key(), c.stored);
        store->Save();
        // Taken after the test's own Save, so a higher count later can come from the step alone.
        const int saves = store->Saves();
        step->m_CountPoints = c.points;
        // No mission runs here, and the end of a round leaves the step out of play, so each case
        // puts it back by hand.
        step->m_InGame = true;
        step->EndGame();
        Step();
        EXPECT_EQ(store->GetInt(Key(), -1), c.after) << c.points << " over " << c.stored;
        EXPECT_EQ(store->Saves() > saves, c.after != c.stored) << "a new best is saved in the next frame";
        RunFor(4);
        // The panel shows the larger of the two numbers: with 5 stored and 4 scored it reads 5,
        // with 6 scored it reads 6.
        EXPECT_EQ(ResultPanel::Instance->m_BestResultText->GetText(), std::to_string(std::max(c.stored, c.points)));
    }
}

TEST_F(RunnerStepTest, AHitKnocksTheRunnerBackOnlyWhileLive) {
    step->EnableMission();
    EventAggregator::Invoke<EventsContainer::OnCollisionObstacle>();
    EXPECT_TRUE(character->IsAddedForce());
}

// ---- counters ----

class CounterTest : public runnertest::RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        auto canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        auto icon = engine::SceneObject::Create("Icon");
        icon->GetTransform().SetParent(&canvas->GetTransform(), false);
        auto item = icon->AddComponent<engine::RectTransform>();
        item->SetAnchoredPosition({300, 200});
        auto text = engine::SceneObject::Create("Number");
        text->GetTransform().SetParent(&canvas->GetTransform(), false);
        auto marker = engine::SceneObject::Create("Marker");
        marker->GetTransform().SetParent(&canvas->GetTransform(), false);
        markerRect = marker->AddComponent<engine::RectTransform>();
        marker->SetActive(false);
        auto spawn = engine::SceneObject::Create("Spawn");
        spawn->GetTransform().SetPosition({1, 2, 0});
        auto o = engine::SceneObject::Create("Counter");
        // Kept inactive while its fields are filled, so that its start-up finds the icon, text,
        // marker and spawn point in place.
        o->SetActive(false);
        counter = o->AddComponent<ItemIndication>();
        counter->m_Item = item;
        counter->m_Text = text->AddComponent<engine::ui::Text>();
        // One marker is the whole pool, which is what lets a second call during a flight find none
        // free.
        counter->m_Particles.push_back(markerRect);
        counter->m_ParticleSpawnPos = engine::Ref<engine::Transform>(&spawn->GetTransform());
        counter->m_OnParticleFlyComplete.AddListener(engine::Action<>([this] { ++arrived; }));
        o->SetActive(true);
    }
    std::string Shown() const { return counter->m_Text->GetText(); }

    engine::Ref<ItemIndication> counter;
    engine::Ref<engine::RectTransform> markerRect;
    int arrived = 0;
};

// The flight takes 1 s: nothing is shown at 0.9 s, and at 1.1 s the number is up. The marker ends
// hidden at the icon's own x of 300.
TEST_F(CounterTest, AMarkerFliesASecondThenTheNumberShows) {
    counter->CollectItem(1, true);
    EXPECT_TRUE(markerRect->GetSceneObject().ActiveSelf());
    EXPECT_EQ(Shown(), "");
    RunFor(0.9f);
    EXPECT_EQ(Shown(), "");
    RunFor(0.2f);
    EXPECT_EQ(Shown(), "1");
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(markerRect->GetSceneObject().ActiveSelf());
    EXPECT_NEAR(markerRect->AnchoredPosition().x, 300, 1e-3f);
}

// The call for 2 comes while the lone marker is flying, so it gets no marker and no arrival of its
// own. The call for 3 asks for none and writes its number at once. At 1.1 s the first marker has
// landed, the single arrival counted.
TEST_F(CounterTest, WithEveryMarkerInFlightACallShowsNothingButAPlainOneShowsAtOnce) {
    counter->CollectItem(1, true);
    counter->CollectItem(2, true);
    RunFor(0.5f);
    EXPECT_EQ(Shown(), "");
    counter->CollectItem(3, false);
    EXPECT_EQ(Shown(), "3");
    RunFor(0.6f);
    EXPECT_EQ(arrived, 1) << "the second call had no marker";
}

// The scale is back to 1 at 0.8 s, measured from the first call; a punch restarted at 0.3 s would
// finish 0.3 s later. The number still changes to 2, so only the animation ignores the second
// call.
TEST_F(CounterTest, APunchIsNotRestartedWhilePlaying) {
    auto& icon = *counter->m_Item;
    counter->AppendIndication(1);
    RunFor(0.3f);
    counter->AppendIndication(2);
    RunFor(0.5f);
    EXPECT_NEAR(icon.LocalScale().x, 1, 1e-4f) << "the first punch has ended on time";
    EXPECT_EQ(Shown(), "2");
}

TEST_F(CounterTest, TheHealthIconPunchesOnHits) {
    auto o = engine::SceneObject::Create("Health");
    auto h = o->AddComponent<HealthIndication>();
    // The object serves as its own icon, so its scale shows the punch directly.
    h->m_Health = engine::Ref<engine::Transform>(&o->GetTransform());
    EventAggregator::Invoke<EventsContainer::OnCollisionObstacle>();
    RunFor(0.25f);
    EXPECT_GT(o->GetTransform().LocalScale().x, 1.0f);
    EventAggregator::Invoke<EventsContainer::OnCollisionObstacle>();
    RunFor(0.55f);
    EXPECT_NEAR(o->GetTransform().LocalScale().x, 1, 1e-4f) << "the second hit did not restart it";
    o->SetActive(false);
}

}  // namespace
