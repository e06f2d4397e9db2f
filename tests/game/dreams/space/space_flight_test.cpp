// The space flight's pieces: the rocket's steering and tilt, the chunk pool
// running dry, fuel, explosions, planets and the saved best.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/dreams/space/mission_cosmonaut.h"
#include "game/dreams/space/space_items.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/timer.h"
#include "tests/game/dreams/runner/runner_fixture.h"

namespace {

// Builds rocket, chunks and step from bare scene objects and checks their numbers one piece at a
// time. Build leaves the step's object inactive until its rocket, templates and pool size are set,
// and enabling it comes last. Tests that need the timer call MakeTimerAndPanel before Build.
// Pickups and blasts are reported through EventAggregator with no real collision, and RunFor then
// plays out the delays and shrinking that follow.
class SpaceFlightTest : public runnertest::RunnerTest {
protected:
    engine::Ref<Rocket> MakeRocket(engine::Vector3 at = {}) {
        auto o = engine::SceneObject::Create("Rocket");
        o->GetTransform().SetPosition(at);
        auto rocket = o->AddComponent<Rocket>();
        rocket->m_InGame = false;  // steered by hand in these tests
        return rocket;
    }
    // An enabled step with `copies` of each `length`-long template and a first chunk at the origin.
    void Build(int templates, int copies, float length = 20) {
        rocket = MakeRocket();
        auto o = engine::SceneObject::Create("Step");
        // The object is switched off before the component is added, so the step does not start up
        // with its fields still empty.
        o->SetActive(false);
        step = o->AddComponent<MissionCosmonaut>();
        step->m_Rocket = rocket;
        for (int i = 0; i < templates; ++i) {
            auto t = MakeChunk("Template" + std::to_string(i), i + 1, length);
            // Templates serve only to be copied, so they stay inactive, and the chunks in play are
            // the first one and those from the pool.
            t->GetSceneObject().SetActive(false);
            step->m_Patterns.push_back(t);
        }
        step->m_CountPatternInPool = copies;
        step->m_CurrentPattern = MakeChunk("First", 0, length);
        o->SetActive(true);
    }
    float Seconds() { return Timer::instance->Seconds(); }

    engine::Ref<Rocket> rocket;
    engine::Ref<MissionCosmonaut> step;
};

TEST_F(SpaceFlightTest, SteeringApproachSpeedAndTiltFollowTheDistance) {
    struct Case {
        float target, climb, angle;
    } cases[] = {
        // 10 units away: k clamps to 3, s to 1; the tilt is 1/60 x 25 x 3 x 15.
        {10, 3 * 3.0f / 60, 18.75f},
        // 1 unit away: k clamps up to 2, s is 1.
        {1, 2 * 3.0f / 60, 1.0f / 60 * 25 * 2 * 15},
        // 10 below: nose down.
        {-10, -3 * 3.0f / 60, -18.75f},
    };
    // A new rocket for each case starts at height 0 with no tilt, so the target height is also the
    // distance.
    for (const auto& c : cases) {
        auto r = MakeRocket();
        r->Steer(c.target, 1.0f / 60);
        const auto p = r->GetTransform().Position();
        EXPECT_NEAR(p.y, c.climb, 1e-4f) << c.target;
        EXPECT_NEAR(p.x, 7.0f / 60, 1e-4f) << "forward by m_SpeedX x dt";
        float z = r->GetTransform().EulerAngles().z;
        // Euler angles come back between 0 and 360, so a nose-down tilt of -18.75 reads as 341.25
        // until it is brought back below zero.
        if (z > 180) z -= 360;
        EXPECT_NEAR(z, c.angle, 1e-2f) << c.target;
    }
    // The tilt scales with the frame time: a 30 fps frame tilts twice as far.
    auto r = MakeRocket();
    r->Steer(10, 1.0f / 30);
    EXPECT_NEAR(r->GetTransform().EulerAngles().z, 37.5f, 1e-2f);
}

TEST_F(SpaceFlightTest, WithoutATouchTheRocketSettlesAtZeroAndAKnockBackPausesSteering) {
    auto r = MakeRocket({0, 4, 0});
    r->StartGame();
    RunFor(3);
    EXPECT_NEAR(r->GetTransform().Position().y, 0, 1e-4f);
    const float x = r->GetTransform().Position().x;
    // 3 s at 7 units a second make 21.
    EXPECT_NEAR(x, 21, 0.2f);
    r->CollisionWithObtacle();
    RunFor(0.5f);
    EXPECT_TRUE(r->m_Collision);
    RunFor(0.6f);
    EXPECT_FALSE(r->m_Collision);
    // 1.1 s have passed since the hit. Flying on at 7 units a second all that time would have
    // gained 7.7 units against the 2 lost, so a smaller x shows that the flight did pause.
    EXPECT_LT(r->GetTransform().Position().x, x) << "knocked back 2 units, only then flying on";
}

TEST_F(SpaceFlightTest, AnEmptyPoolPlacesNothingAndTheNextFrameTriesAgain) {
    // One template with one copy makes a pool of a single chunk, which the first frame uses up.
    Build(1, 1, 4);  // short chunks: the pool runs dry before one is passed
    step->m_InGame = true;
    rocket->GetTransform().SetPosition({0, 0, 0});
    Step();
    ASSERT_EQ(step->m_LastPattern.size(), 1u);
    EXPECT_TRUE(step->m_PatternsPool.empty());
    // With the pool empty the call reports false and leaves the placed chunks as they are.
    EXPECT_FALSE(step->GenerateLevel());
    Step();
    EXPECT_EQ(step->m_LastPattern.size(), 1u) << "nothing placed, no crash";
    // Far enough past the first chunk it is recycled, then placed after the second.
    rocket->GetTransform().SetPosition({40, 0, 0});
    Step();
    EXPECT_TRUE(step->m_LastPattern.empty());
    ASSERT_EQ(step->m_PatternsPool.size(), 1u);
    rocket->GetTransform().SetPosition({30, 0, 0});
    Step();
    EXPECT_EQ(step->m_LastPattern.size(), 1u);
    // The chunks lie end to end: the first covers -2 to 2 around the origin, the second 2 to 6,
    // and the recycled one starts at 6.
    EXPECT_NEAR(step->m_CurrentPattern->StartPatternPosition().x, 6, 1e-4f);
}

TEST_F(SpaceFlightTest, FuelAddsTimeOnlyInTheGameAndEveryExplosionCostsTime) {
    MakeTimerAndPanel();
    Build(1, 1);
    Timer::instance->StartTimer(60, 0);
    // Letting 20 s go first leaves room below the starting 60 s for the added 5 s to show.
    RunFor(20);
    auto fuelObject = engine::SceneObject::Create("Fuel");
    auto fuel = fuelObject->AddComponent<Fuel>();
    const float before = Seconds();
    EventAggregator::Invoke(EventsContainer::OnCollectFuel{fuel});
    RunFor(1.5f);
    // With about 40 s left, 1.5 s pass and 5 s are added, giving 43.5 s. The tolerance of 1.2 s
    // takes in the time during which the countdown holds.
    EXPECT_NEAR(Seconds(), before - 1.5f + 5, 1.2f) << "5 s more (the countdown holds while it fills)";
    EXPECT_FALSE(fuelObject->ActiveSelf());

    auto blastObject = engine::SceneObject::Create("Blast");
    auto blast = blastObject->AddComponent<CosmounautObstacle>();
    blast->m_IsThrowAway = false;
    const float beforeBlast = Seconds();
    EventAggregator::Invoke(EventsContainer::OnTriggerObstacle{blast});
    EXPECT_FALSE(rocket->m_Collision) << "this one does not throw the rocket back";
    // The blast has shrunk to nothing by 0.5 s but its object is still active, and it is switched
    // off by 1.1 s. This is why enabling it again has to restore the scale.
    RunFor(0.5f);
    EXPECT_NEAR(blastObject->GetTransform().LocalScale().x, 0, 1e-4f);
    EXPECT_TRUE(blastObject->ActiveSelf());
    RunFor(0.6f);
    EXPECT_FALSE(blastObject->ActiveSelf());
    EXPECT_NEAR(Seconds(), beforeBlast - 1.1f - 5, 1.2f) << "5 s less";
    blastObject->SetActive(true);
    EXPECT_NEAR(blastObject->GetTransform().LocalScale().x, 1, 1e-4f) << "enabled again at its start scale";

    step->EndGame();
    const float ended = Seconds();
    auto late = engine::SceneObject::Create("Late")->AddComponent<Fuel>();
    EventAggregator::Invoke(EventsContainer::OnCollectFuel{late});
    RunFor(1.5f);
    EXPECT_NEAR(Seconds(), ended, 1e-4f) << "fuel after the end adds nothing";
}

TEST_F(SpaceFlightTest, AnExplosionDuringTheIntroVoicesDoesNotCutTheRoundShort) {
    MakeTimerAndPanel();
    Build(1, 1);
    auto blast = engine::SceneObject::Create("Blast")->AddComponent<CosmounautObstacle>();
    // The blast comes before StartTimer, so its 5 s penalty meets a timer that is not yet running
    // the round.
    EventAggregator::Invoke(EventsContainer::OnTriggerObstacle{blast});
    RunFor(0.2f);
    bool ended = false;
    Timer::instance->StartTimer(60, 0).OnComplete([&] { ended = true; });
    RunFor(2);
    EXPECT_FALSE(ended);
    // After 2 s about 58 s should be left. A penalty carried over into the round would leave about
    // 53 s, below this limit.
    EXPECT_GT(Seconds(), 56);
}

TEST_F(SpaceFlightTest, CrystalsScoreAndANewBestIsSavedAtOnce) {
    MakeTimerAndPanel();
    Build(1, 1);
    int shown = -1;
    step->m_OnScoreUpdate.AddListener([&](int count, bool) { shown = count; });
    const std::string key = engine::SceneManager::ActiveScene().Name();
    // A stored best of 2 is beaten by the three crystals, so ending the game has to write 3 under
    // the scene's name.
    engine::Store().SetInt(key, 2);
    for (int i = 0; i < 3; ++i) {
        auto c = engine::SceneObject::Create("Crystal")->AddComponent<Crystal>();
        EventAggregator::Invoke(EventsContainer::OnCollectCrystal{c});
        EXPECT_FALSE(c->GetSceneObject().ActiveSelf());
    }
    EXPECT_EQ(shown, 3);
    step->EndGame();
    RunFor(3);
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(step->InGame());
    ASSERT_TRUE(store->Saved().count(key)) << "saved without waiting for the next save";
    EXPECT_EQ(store->Saved().at(key).i, 3);
}

TEST_F(SpaceFlightTest, AReusedPlanetKeepsDriftingAndShrinksWhenFaster) {
    engine::Random::Seed(7);
    auto o = engine::SceneObject::Create("Planet");
    o->GetTransform().SetLocalScale({2, 2, 1});
    auto planet = o->AddComponent<Planet>();
    float drift = 0;
    for (int i = 0; i < 4; ++i) {
        const float speed = planet->m_Speed;
        planet->Initialize();
        const float d = planet->m_Speed - speed;
        EXPECT_LE(std::abs(d), planet->m_ScatterSpeed);
        // The scale is worked out from the starting 2 each time, not from the last result: a speed
        // change of 0.5 gives 1.5, whatever the change before it was.
        EXPECT_NEAR(o->GetTransform().LocalScale().x, 2 - d, 1e-4f);
        drift += d;
    }
    // Unlike the scale, the speed adds up: it is the starting 10 plus all four changes.
    EXPECT_NEAR(planet->m_Speed, 10 + drift, 1e-4f);
    EXPECT_TRUE(planet->m_InGame);
    const float x = o->GetTransform().Position().x;
    RunFor(1);
    EXPECT_NEAR(o->GetTransform().Position().x, x - planet->m_Speed, 0.05f);
    EventAggregator::Invoke<EventsContainer::OnGameOver>();
    EXPECT_FALSE(planet->m_InGame);
}

}  // namespace
