// The runner on the physics world: jumps on a tap after 0.125 s, knock-back
// and its end, bounces, and the top-landing test.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/material.h"
#include "engine/resources/resources.h"
#include "game/dreams/runner/fun_run.h"
#include "game/dreams/runner/runner_items.h"
#include "game/dreams/runner/top_landing.h"
#include "game/frame/event_aggregator.h"
#include "tests/game/dreams/runner/runner_fixture.h"
#include "tests/support/input.h"

namespace {

// Drives the runner on the physics world and reads the outcome from its velocity. Stand puts a
// runner on a floor, and the jump, knock-back and stop tests start from there with taps or direct
// calls. The second group asks TopLanding which balloons count as landed on from a feet position.
// The third joins both: a live TibbyRunner step receives balloon events and answers with a bounce
// or a knock-back, depending on where the feet are.
class RunnerPhysicsTest : public runnertest::RunnerTest {
protected:
    // The runner stands on a floor at y = 0, running at 3 units a second.
    void Stand() {
        MakeGround(0);
        // The box is 2 high, so a centre at y = 1 rests on the floor. The feet point sits at 1 -
        // 1.05 = -0.05, and its 0.1 radius touches the ground layer.
        runner = MakeRunner({0, 1, 0});
        runner->m_Speed = 3;
        runner->StartGame();
        RunFor(0.5f);
        ASSERT_TRUE(runner->IsGrounded());
    }
    engine::Vector2 V() const { return runner->Velocity(); }

    engine::Ref<CharacterRunner> runner;
};

TEST_F(RunnerPhysicsTest, ATapJumpsAnEighthOfASecondLater) {
    Stand();
    EXPECT_NEAR(V().x, 3, 0.1f);
    test::Input::Tap({640, 360});
    StepFrames(2);
    EXPECT_TRUE(runner->NeedJump());
    // Two frames plus 0.05 s are still short of the 0.125 s delay; the next 0.1 s carries the
    // clock past it.
    RunFor(0.05f);
    EXPECT_NEAR(V().y, 0, 1e-3f) << "the impulse is still pending";
    RunFor(0.1f);
    EXPECT_GT(V().y, 8) << "an impulse of 10 straight up";
    EXPECT_FALSE(runner->NeedJump());
    EXPECT_NEAR(V().x, 3, 0.1f) << "running goes on in the air";
}

TEST_F(RunnerPhysicsTest, WithoutDoubleJumpATapInTheAirDoesNothing) {
    Stand();
    test::Input::Tap({640, 360});
    // By 0.3 s the delayed impulse has fired, so the second tap meets a runner already in the air.
    RunFor(0.3f);
    ASSERT_FALSE(runner->IsGrounded());
    const float vy = V().y;
    test::Input::Tap({640, 360});
    RunFor(0.3f);
    EXPECT_FALSE(runner->NeedJump());
    EXPECT_FALSE(runner->NeedDoubleJump());
    EXPECT_LT(V().y, vy) << "only gravity acts";
}

// The second tap comes 0.4 s after the first, well after the first impulse. The push is 0.7 x 10 =
// 7, with 0.5 of slack for the gravity acting between the impulse and the check.
TEST_F(RunnerPhysicsTest, DoubleJumpPushesSevenTenthsOfAJump) {
    Stand();
    runner->m_CanDoubleJump = true;
    test::Input::Tap({640, 360});
    RunFor(0.4f);
    test::Input::Tap({640, 360});
    RunFor(0.05f);
    EXPECT_TRUE(runner->NeedDoubleJump());
    RunFor(0.1f);
    EXPECT_NEAR(V().y, 7, 0.5f);
}

// The hit comes three frames after the tap, while the jump is still waiting. It sets the velocity
// to (-5, 10) at once. A surviving jump would push him up again during the next 0.3 s, which the
// bound of 8 rules out.
TEST_F(RunnerPhysicsTest, AHitCancelsThePendingJumpAndKnocksBackUntilSlowed) {
    Stand();
    test::Input::Tap({640, 360});
    StepFrames(3);
    runner->CollisionWithObstacle();
    EXPECT_NEAR(V().x, -5, 1e-3f);
    EXPECT_NEAR(V().y, 10, 1e-3f);
    EXPECT_TRUE(runner->IsAddedForce());
    EXPECT_FALSE(runner->NeedJump());
    RunFor(0.3f);
    EXPECT_LT(V().y, 10 - 2) << "no jump impulse after the hit";
    // The forward drive stays off while IsAddedForce holds; once it clears, the speed returns to
    // the 3 set in Stand.
    EXPECT_TRUE(RunUntil([&] { return !runner->IsAddedForce(); }, 5));
    RunFor(0.1f);
    EXPECT_NEAR(V().x, 3, 0.1f) << "running resumed";
}

TEST_F(RunnerPhysicsTest, StopGameLeavesTheBodyUndriven) {
    Stand();
    runner->StopGame();
    EXPECT_FALSE(runner->InGame());
    // This tap must go unanswered: after two seconds the vertical speed is still expected to be
    // near 0.
    test::Input::Tap({640, 360});
    RunFor(2);
    EXPECT_LT(V().x, 0.5f) << "friction stops him";
    EXPECT_NEAR(V().y, 0, 0.1f);
}

TEST_F(RunnerPhysicsTest, TheShippedFrictionsLoadFromTheirFiles) {
    // Set before the loads so that an error logged by either of them fails the test.
    log().ExpectNoErrors();
    auto low = engine::Resources::Load<engine::physics2d::Material>("Dreams/Runner/Materials/LowFriction");
    auto high = engine::Resources::Load<engine::physics2d::Material>("Dreams/Runner/Materials/HighFriction");
    ASSERT_TRUE(low);
    ASSERT_TRUE(high);
    EXPECT_EQ(low->Friction(), 0);
    EXPECT_EQ(high->Friction(), 1);
}

// ---- top landing ----

class TopLandingTest : public runnertest::RunnerTest {
protected:
    // The default box is 1 x 1, so its top lies 0.5 above the pivot. The circle variant exists to
    // show that the shape of the collider matters too.
    engine::Ref<BalloonObstacle> Item(engine::Vector3 at, bool box = true) {
        auto o = engine::SceneObject::Create("Item");
        o->GetTransform().SetPosition(at);
        if (box) {
            o->AddComponent<engine::physics2d::BoxCollider>()->SetTrigger(true);
        } else {
            o->AddComponent<engine::physics2d::CircleCollider>()->SetTrigger(true);
        }
        return o->AddComponent<BalloonObstacle>();
    }
};

TEST_F(TopLandingTest, OnlyBoxTopsAboveThePivotQualify) {
    struct Case {
        const char* name;
        engine::Vector2 feet;
        bool box;
        bool qualifies;
    };
    // With the pivot at y = 0 and the top at 0.5, the deciding line is the pivot and not the top:
    // 0.3 qualifies from inside the box, while exactly 0 does not.
    for (const Case& c : {Case{"above the top", {0.3f, 0.7f}, true, true},
                          Case{"inside, below the pivot", {0, -0.2f}, true, false},
                          Case{"exactly at the pivot", {0, 0}, true, false},
                          Case{"inside, above the pivot", {0, 0.3f}, true, true},
                          Case{"a circle", {0, 0.7f}, false, false}}) {
        auto item = Item({0, 0, 0}, c.box);
        Step();
        EXPECT_EQ(static_cast<bool>(TopLanding::First<BalloonObstacle>(c.feet)), c.qualifies) << c.name;
        // Every case puts its item at the origin, so the old one has to be gone at once or the
        // next search would find it.
        engine::DestroyImmediate(item->GetSceneObject());
    }
}

// From (0, 0) the pivot of high is about 1.8 away and that of low about 3.2. Low is made first and
// is nearer sideways, so neither creation order nor x alone gives this result. Neither box spans x
// = 0, so no horizontal overlap is needed.
TEST_F(TopLandingTest, NearestComesFirst) {
    auto low = Item({-1, -3, 0});
    auto high = Item({1.5f, -1, 0});
    Step();
    auto found = TopLanding::Find<BalloonObstacle>({0, 0});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], high);
    EXPECT_EQ(found[1], low);
}

class BalloonTest : public runnertest::RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        MakeGround(0);
        auto stepObject = engine::SceneObject::Create("Step");
        // The step stays inactive until m_Runner is set, so it is already wired when it becomes
        // active.
        stepObject->SetActive(false);
        step = stepObject->AddComponent<TibbyRunner>();
        runner = MakeRunner({0, 1, 0});
        step->m_Runner = runner;
        stepObject->SetActive(true);
        runner->StartGame();
        RunFor(0.3f);
    }
    void TearDown() override {
        step->GetSceneObject().SetActive(false);
        RunnerTest::TearDown();
    }
    engine::Ref<BalloonObstacle> Balloon(engine::Vector3 at) {
        auto o = engine::SceneObject::Create("Balloon");
        o->GetTransform().SetPosition(at);
        o->AddComponent<engine::physics2d::BoxCollider>()->SetTrigger(true);
        return o->AddComponent<BalloonObstacle>();
    }

    engine::Ref<TibbyRunner> step;
    engine::Ref<CharacterRunner> runner;
};

// Her feet point is near -0.05 and the pivot at -0.3, so this counts as a landing. The bounce
// replaces the velocity, running speed included, and the checks follow without a frame because the
// event is handled during Invoke.
TEST_F(BalloonTest, LandingOnTheTopBouncesSevenUp) {
    auto balloon = Balloon({0, -0.3f, 0});  // top at 0.2, under her feet
    Step();
    EventAggregator::Invoke(EventsContainer::OnCollisionBalloonObstacle{balloon});
    EXPECT_NEAR(runner->Velocity().x, 0, 1e-3f);
    EXPECT_NEAR(runner->Velocity().y, 7, 1e-3f);
    EXPECT_FALSE(runner->IsAddedForce());
    EXPECT_TRUE(balloon->GetSceneObject().ActiveSelf()) << "a balloon stays";
}

// A pivot at 2.5 is far above her feet, so the landing test fails and the balloon acts like any
// obstacle, with the same (-5, 10) push.
TEST_F(BalloonTest, RunningIntoTheSideKnocksBack) {
    auto balloon = Balloon({3, 2.5f, 0});  // beside her, its pivot above her feet
    Step();
    EventAggregator::Invoke(EventsContainer::OnCollisionBalloonObstacle{balloon});
    EXPECT_NEAR(runner->Velocity().x, -5, 1e-3f);
    EXPECT_NEAR(runner->Velocity().y, 10, 1e-3f);
    EXPECT_TRUE(runner->IsAddedForce());
    EXPECT_TRUE(balloon->GetSceneObject().ActiveSelf());
}

// Both events add one to the same running total; the flag beside the number is what differs, true
// for the collected item alone.
TEST_F(BalloonTest, ATappedParticleScoresWithoutAMarker) {
    std::vector<std::pair<int, bool>> shown;
    step->m_OnScoreUpdate.AddListener(engine::Action<int, bool>([&](int n, bool marker) { shown.push_back({n, marker}); }));
    EventAggregator::Invoke<EventsContainer::OnTapPatricles>();
    EventAggregator::Invoke<EventsContainer::OnCollectItem>();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(1, false));
    EXPECT_EQ(shown[1], std::make_pair(2, true));
}

}  // namespace
