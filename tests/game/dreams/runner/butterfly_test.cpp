// The butterfly run's catches, catching window, bounce obstacles and its end
// with and without stickers.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider.h"
#include "engine/scene/scene.h"
#include "game/dreams/runner/butterfly_run.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/fsm.h"
#include "tests/game/dreams/runner/runner_fixture.h"

namespace {

// A catch depends on Dad's animation state and on the window opened and closed by animation
// events. The tests drive both by hand through fsm and events, then compare the count, which rises
// at once, with the score event, which comes later.
class ButterflyTest : public runnertest::RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        MakeTimerAndPanel();
        MakeGround(0);
        runner = MakeRunner({0, 1, 0});
        auto& o = runner->GetSceneObject();
        fsm = o.AddComponent<FSM>();
        events = o.AddComponent<AnimationEventHandler>();
        dad = o.AddComponent<Characters::Dad>();
        // Dad's links are set before the runner's Awake is run again, so the runner takes a
        // character that is ready for use.
        dad->StateViewer = fsm;
        dad->AnimationEventHandler = events;
        runner->Awake();  // takes the character added after it
        // The step accepts single touches while he is running, so this is the starting state for
        // each test.
        fsm->SetState(Enums::FatherState::Run);
        auto net = engine::SceneObject::Create("Net");
        net->GetTransform().SetPosition({2, 3, 0});
        step = MakeStep<ButterflyRunner>(runner);
        step->m_ButterflyNet = engine::Ref<engine::Transform>(&net->GetTransform());
        step->m_OnScoreUpdate.AddListener(engine::Action<int, bool>([this](int n, bool m) { shown.push_back({n, m}); }));
        // Activated only after the runner, net and listener are in place.
        step->GetSceneObject().SetActive(true);
        RunFor(0.3f);
    }
    void TearDown() override {
        // The step is switched off while the runner and net it works with are still there, before
        // the shared cleanup.
        step->GetSceneObject().SetActive(false);
        RunnerTest::TearDown();
    }
    engine::Ref<ButterflyCollectedItem> Butterfly(engine::Vector3 at) {
        auto o = engine::SceneObject::Create("Butterfly");
        o->GetTransform().SetPosition(at);
        o->AddComponent<engine::physics2d::BoxCollider>()->SetTrigger(true);
        return o->AddComponent<ButterflyCollectedItem>();
    }
    void Touch(const engine::Ref<ButterflyCollectedItem>& b) {
        EventAggregator::Invoke(EventsContainer::OnCollectButterfly{b});
    }

    engine::Ref<CharacterRunner> runner;
    engine::Ref<FSM> fsm;
    engine::Ref<AnimationEventHandler> events;
    engine::Ref<Characters::Dad> dad;
    engine::Ref<ButterflyRunner> step;
    std::vector<std::pair<int, bool>> shown;
};

TEST_F(ButterflyTest, ACatchWhileRunningFliesIntoTheNetThenCounts) {
    auto b = Butterfly({5, 2, 0});
    Touch(b);
    // The point is counted at the touch, but its display waits until the butterfly reaches the
    // net. The list is therefore still empty here and is filled after about a second of flight.
    EXPECT_EQ(step->CountPoints(), 1);
    EXPECT_TRUE(shown.empty());
    RunFor(1.05f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(1, true));
    EXPECT_FALSE(b->GetSceneObject().ActiveSelf());
}

TEST_F(ButterflyTest, InsideTheCatchingWindowEveryTouchedButterflyCounts) {
    events->EventHandler("StartCatching");
    ASSERT_TRUE(step->IsCatching());
    // He is no longer in Run, so the three catches below can count only because the window is
    // open.
    fsm->SetState(Enums::FatherState::CatchButterfly);
    for (float x : {1.f, 2.f, 3.f})
        EventAggregator::Invoke(EventsContainer::OnCollectAllButterfly{Butterfly({x, 2, 0})});
    EXPECT_EQ(step->CountPoints(), 3);
    events->EventHandler("StopCatching");
    // Both ways to catch are tried after the window closes. The state is still CatchButterfly, so
    // the single touch is turned down as well.
    EventAggregator::Invoke(EventsContainer::OnCollectAllButterfly{Butterfly({4, 2, 0})});
    Touch(Butterfly({5, 2, 0}));
    EXPECT_EQ(step->CountPoints(), 3) << "neither running nor in the window";
}

TEST_F(ButterflyTest, AButterflyOnlyAnswersARunningOrSwingingDad) {
    // No event is raised by hand in this test: the overlap itself has to report the touch. It must
    // keep doing so, since a report made only on entry would be lost while he is idle.
    auto b = Butterfly({0, 1, 0});  // overlapping him
    fsm->SetState(Enums::FatherState::Idle);
    RunFor(0.2f);
    EXPECT_EQ(step->CountPoints(), 0);
    EXPECT_TRUE(b->IsFree());
    fsm->SetState(Enums::FatherState::Run);
    RunFor(0.1f);
    EXPECT_EQ(step->CountPoints(), 1) << "the touch goes on and now counts";
    EXPECT_FALSE(b->IsFree());
}

TEST_F(ButterflyTest, AnObstacleTopBouncesWithoutAPointItsSideKnocksBack) {
    auto top = engine::SceneObject::Create("Mushroom");
    // Placed below the runner, so the contact counts as a landing on top and sends him up at 7.
    top->GetTransform().SetPosition({0, -0.4f, 0});
    top->AddComponent<engine::physics2d::BoxCollider>()->SetTrigger(true);
    auto obstacle = top->AddComponent<FatherRunnerObstacle>();
    Step();
    EventAggregator::Invoke(EventsContainer::OnCollisionFatherObstacle{obstacle});
    EXPECT_NEAR(runner->Velocity().y, 7, 1e-3f);
    EXPECT_EQ(step->CountPoints(), 0);
    // Moved ahead and above, the same obstacle is no longer under his feet, and the contact pushes
    // him back at 5.
    top->GetTransform().SetPosition({3, 3, 0});
    Step();
    EventAggregator::Invoke(EventsContainer::OnCollisionFatherObstacle{obstacle});
    EXPECT_TRUE(runner->IsAddedForce());
    EXPECT_NEAR(runner->Velocity().x, -5, 1e-3f);
}

TEST_F(ButterflyTest, WithoutStickersThePanelShowsWhenTheTimeIsUp) {
    step->m_CountPoints = 4;
    step->EndGame();
    EXPECT_EQ(panels, 1);
    // The result is stored under the active scene's name. The default of 0 differs from the 4
    // points, so a missing entry cannot pass.
    EXPECT_EQ(store->GetInt(engine::SceneManager::ActiveScene().Name(), 0), 4);
}

}  // namespace
