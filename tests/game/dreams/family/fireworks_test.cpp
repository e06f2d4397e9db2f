// GrandPa's fireworks on the shipped scene: where a tilted rocket climbs, the
// picks a launch needs, one round per launch however often it is tapped, and
// the last round's full bar, silence and single panel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/family/firework_rockets.h"
#include "game/dreams/family/fireworks.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/room_props.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

// Each test starts in the entered scene with the launch step held in a shared field. The tests
// mostly drive that step by direct calls instead of taps, so a pick or launch can be tried at
// moments the buttons might not offer.
class FireworksTest : public familytest::FamilyDreamTest {
protected:
    // The base setup has to run before Enter, which starts the runtime. The launch step is second
    // in the sequence, after the background show. A failed ASSERT here keeps the test body from
    // running on a null step.
    void SetUp() override {
        FamilyDreamTest::SetUp();
        Enter(Zell::Scenes::GrandDadFireworks);
        step = MissionController::Instance->m_Sequence.at(1).As<GrandDadFireworks>();
        ASSERT_TRUE(step);
        ASSERT_TRUE(step->m_Rocket);
        RunFor(2);  // the panel is in
    }
    // Fixed places in the shipped lists; at() throws if the scene holds fewer pictures.
    engine::Ref<engine::Sprite> Body() const { return step->m_RocketSprites.at(1); }
    engine::Ref<engine::Sprite> Burst() const { return step->m_Rocket->m_FireworkSprites.at(2); }
    void Pick() {
        step->SelectRocket(Body());
        step->SelectFirework(Burst());
    }
    // A missing bar reads as -1, so it cannot pass for an empty bar at 0.
    float Bar() const { return ProgressBar::instance ? ProgressBar::instance->Progress() : -1; }
    float CameraY() const { return step->m_Camera->Position().y; }

    engine::Ref<GrandDadFireworks> step;
};

TEST_F(FireworksTest, ARocketClimbsFifteenUnitsAlongItsTilt) {
    auto& rocket = *step->m_Rocket;
    for (float tilt : {0.f, 30.f, -45.f, 200.f, 359.f}) {
        rocket.GetTransform().SetPosition({1, -1.5f, 0});
        rocket.GetTransform().SetEulerAngles({0, 0, tilt});
        // An untilted rocket points straight up, hence the added 90 degrees. Tilt 0 from (1, -1.5)
        // ends at (1, 13.5); tilt 30 gives an angle of 120 and ends near (-6.5, 11.5).
        const float a = (tilt + 90) * 3.14159265f / 180;
        const auto target = rocket.ClimbTarget();
        EXPECT_NEAR(target.x, 1 + 15 * std::cos(a), 1e-3f) << tilt;
        EXPECT_NEAR(target.y, -1.5f + 15 * std::sin(a), 1e-3f) << tilt;
    }
    rocket.GetTransform().SetEulerAngles({0, 0, 30});
    // Taken before the launch, because the target is worked out from where the rocket stands and
    // would move on with it.
    const auto target = rocket.ClimbTarget();
    rocket.Launch();
    RunFor(2.7f);
    EXPECT_NEAR(rocket.GetTransform().Position().x, target.x, 1e-2f);
    EXPECT_NEAR(rocket.GetTransform().Position().y, target.y, 1e-2f);
    EXPECT_FALSE(Zell::AudioController::IsSoundPlaying(RocketFirework::kWickSound)) << "the finished launch stops the wick";
}

// Which of the two picks a case makes before it tries to launch.
struct Picks {
    bool rocket, burst;
};
class FireworksPickTest : public FireworksTest, public ::testing::WithParamInterface<Picks> {};

TEST_P(FireworksPickTest, ALaunchNeedsBothPicksOfTheRound) {
    if (GetParam().rocket) step->SelectRocket(Body());
    if (GetParam().burst) step->SelectFirework(Burst());
    // A refused launch must leave no trace a second later: no launched state, no camera climb and
    // no progress.
    step->Lauch();
    RunFor(1);
    EXPECT_FALSE(step->Launched());
    EXPECT_FLOAT_EQ(CameraY(), 0);
    EXPECT_FLOAT_EQ(Bar(), 0);
}

// The pair with both picks made is left out, as that launch goes ahead and is played by the round
// tests below.
INSTANTIATE_TEST_SUITE_P(OneOrNoPick, FireworksPickTest,
                         ::testing::Values(Picks{false, false}, Picks{true, false}, Picks{false, true}));

TEST_F(FireworksTest, ThePickedBodyAndBurstGoOnThePlayersRocket) {
    step->SelectRocket(Body());
    step->SelectFirework(Burst());
    step->SelectFirework(step->m_Rocket->m_FireworkSprites.at(0));  // a second pick replaces the first
    EXPECT_EQ(step->m_Rocket->m_Rocket->Sprite(), Body());
    EXPECT_EQ(step->m_Rocket->m_FireworkSpriteRenderer->SpriteRenderer()->Sprite(),
              step->m_Rocket->m_FireworkSprites.at(0));
    EXPECT_TRUE(step->SelectedRocket() && step->SelectedFirework());
}

TEST_F(FireworksTest, ADoubleLaunchTapPlaysOneRound) {
    Pick();
    step->Lauch();
    RunFor(0.2f);
    // Comes 0.2 s into the first launch. The 6 s after round two begins give a wrongly accepted
    // second launch time to show as round three or as a fuller bar.
    step->Lauch();
    EXPECT_TRUE(RunUntil([&] { return step->m_CurrentNumberPlaingMission == 2; }, 8));
    RunFor(6);
    EXPECT_EQ(step->m_CurrentNumberPlaingMission, 2);
    // One of three rounds played, so a third of the bar.
    EXPECT_NEAR(Bar(), 1.f / 3, 1e-3f);
    EXPECT_FALSE(step->Launched()) << "the next round takes a launch again";
}

TEST_F(FireworksTest, TheThirdLaunchFillsTheBarStopsTheLoopAndShowsOnePanel) {
    ASSERT_TRUE(step->BackgroundSound() && step->BackgroundSound()->IsPlaying());
    for (int round = 1; round <= 3; ++round) {
        RunFor(2);
        // Both picks are made anew for each round, since a launch needs the picks of its own
        // round.
        Pick();
        step->Lauch();
        // The third launch has no next round to wait for; the round number stays at 3 and the
        // panel is awaited instead.
        if (round < 3) {
            ASSERT_TRUE(RunUntil([&] { return step->m_CurrentNumberPlaingMission == round + 1; }, 8)) << round;
            EXPECT_TRUE(step->BackgroundSound()->IsPlaying()) << "one loop plays on into round " << round + 1;
        }
    }
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 8));
    EXPECT_FLOAT_EQ(Bar(), 1);
    EXPECT_FALSE(Zell::AudioController::IsSoundPlaying("fireworks multiply loop"));
    RunFor(3);
    EXPECT_EQ(step->m_CurrentNumberPlaingMission, 3);
    EXPECT_TRUE(step->GetSceneObject().ActiveSelf()) << "the panel, not the step's end, leaves the scene";
}

TEST_F(FireworksTest, ARocketBurstsOnlyWithItsBodyShownAndWithoutPicturesStaysBlank) {
    auto rocket = step->m_OtherRockets.at(0);
    // With the body hidden, the explosion must not switch the burst on.
    rocket->m_Rocket->GetSceneObject().SetActive(false);
    rocket->Explosion();
    EXPECT_FALSE(rocket->m_FireworkSpriteRenderer->GetSceneObject().ActiveSelf());
    // Emptied first, so that the null pick finds no picture to fall back on and the burst has to
    // stay blank.
    rocket->m_FireworkSprites.clear();
    rocket->SelectFirework(nullptr);
    EXPECT_FALSE(rocket->m_FireworkSpriteRenderer->SpriteRenderer()->Sprite());
}

TEST_F(FireworksTest, TheBackgroundShowCyclesItsPoolWithoutRunningDry) {
    // The generator belongs to the first mission of the sequence, not to the launch step the other
    // tests use.
    auto generator = MissionController::Instance->m_Sequence.at(0).As<InitFireworkMission>()->m_BackgroundRocketsGenerator;
    ASSERT_TRUE(generator);
    RunFor(10);
    // One leaves every 0.5 s and is back within 1.2 s: the pool never empties.
    EXPECT_GE(generator->Pool().size(), 26u);
    // 1.2 s away at one start per 0.5 s makes 2.4, so at most three rockets are out at once. The
    // two limits hold the waiting ones between 26 and 29.
    EXPECT_LT(generator->Pool().size(), 30u);
}

}  // namespace
