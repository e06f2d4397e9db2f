// GrandPa's shipped fireworks dream played headless from his bedroom: three
// rounds of a rocket button, a burst button and the launch button tapped as
// a child would, the congratulations panel, and the way back.
#include <gtest/gtest.h>

#include <string>

#include "game/dreams/family/fireworks.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/progress_bar.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using FireworksDreamTest = familytest::FamilyDreamTest;

TEST_F(FireworksDreamTest, FromGrandPasBedroomThroughThreeLaunchesAndBack) {
    EnterFromSleep(Zell::Scenes::GranddadSleep, "/Canvas/Dreams/Dream2/Button", "GrandDadFireworks");
    auto step = MissionController::Instance->m_Sequence.at(1).As<GrandDadFireworks>();
    ASSERT_TRUE(step);
    const std::string rockets = "/Canvas/FireworkPanel/ContentRocket/Rocket";
    const std::string bursts = "/Canvas/FireworkPanel/SplashPanel/ContentFirework/Burst";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        RunFor(3);  // the panel slides in and the rocket row bobs
        // The skin's rocket stays locked: its tap picks nothing.
        TapUi(Find(rockets + "3"));
        EXPECT_FALSE(step->SelectedRocket());
        TapUi(Find(rockets + std::to_string(round - 1)));
        ASSERT_TRUE(step->SelectedRocket());
        RunFor(1.6f);
        TapUi(Find(bursts + std::to_string(round - 1)));
        ASSERT_TRUE(step->SelectedFirework());
        RunFor(1.6f);
        TapUi(Find("/Canvas/ConfirmButton"));
        ASSERT_TRUE(step->Launched());
        if (round < 3) {
            ASSERT_TRUE(RunUntil([&] { return step->m_CurrentNumberPlaingMission == round + 1; }, 8));
        }
    }
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 8));
    EXPECT_FLOAT_EQ(ProgressBar::instance->Progress(), 1);
    RunFor(2);
    TapUi(Find("/CongratulationsPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("GranddadSleep", 5)) << "the panel leads back to his bedroom";
}

}  // namespace
