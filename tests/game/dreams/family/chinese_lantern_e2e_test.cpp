// GrandMa's shipped lantern dream played headless from her bedroom: the back
// key there and back, three rounds of a lantern, a candle and the confirm
// button tapped as a child would (a locked skin lantern picks nothing), the
// congratulations panel, and the way back.
#include <gtest/gtest.h>

#include <string>

#include "game/dreams/family/chinese_lantern.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/progress_bar.h"
#include "tests/game/dreams/family/bedroom_dream_fixture.h"

namespace {

using ChineseLanternDreamTest = familytest::BedroomDreamTest;

TEST_F(ChineseLanternDreamTest, FromGrandMasBedroomThroughThreeLanternFlightsAndBack) {
    const std::string button = "/Canvas/Dreams/Dream2/Button";
    OpenFromBedroom(Zell::Scenes::GrandmaSleep, button, "GrandmotherChineseLantern");

    auto step = MissionController::Instance->m_Sequence.at(0).As<GrandMatherMissionChineseLantern>();
    ASSERT_TRUE(step);
    const std::string lanterns = "/Canvas/LanternPanel/Content/Lantern";
    const std::string candles = "/Canvas/CandlePanel/Content/Candle";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        RunFor(2);  // the lantern panel slides in
        TapUi(Find(lanterns + "3"));
        EXPECT_FALSE(step->IsSelectedLantern()) << "the skin's lantern is locked";
        TapUi(Find(lanterns + std::to_string(round - 1)));
        ASSERT_TRUE(step->IsSelectedLantern());
        RunFor(1.6f);
        TapUi(Find(candles + std::to_string(round - 1)));
        ASSERT_TRUE(step->CandleFlying());
        RunFor(2.1f);
        ASSERT_TRUE(step->IsSelectedCandle());
        RunFor(1.5f);  // the confirm button slides in
        TapUi(Find("/Canvas/ConfirmButton"));
        ASSERT_TRUE(step->Flying());
        if (round < 3) {
            ASSERT_TRUE(RunUntil([&] { return step->m_CurrentNumberPlaingMission == round + 1; }, 25));
        }
    }
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 25));
    EXPECT_FLOAT_EQ(ProgressBar::instance->Progress(), 1);
    RunFor(2);
    TapUi(Find("/CongratulationsPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("GrandmaSleep", 5)) << "the panel leads back to her bedroom";
}

}  // namespace
