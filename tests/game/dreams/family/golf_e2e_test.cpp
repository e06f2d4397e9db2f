// Dad's shipped golf dream played headless from his bedroom: balls tapped
// where a child sees them for the whole round, the result panel with the
// stored best, and the way back; Escape leaves for the bedroom too.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "game/dreams/family/golf.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::Dad::Golf;

class GolfDreamTest : public familytest::FamilyDreamTest {
protected:
    void EnterGolf() { EnterFromSleep(Zell::Scenes::DadSleep, "/Canvas/Dreams/Dream2/Button", "DadGolf"); }
};

TEST_F(GolfDreamTest, FromDadsBedroomTappingBallsToTheResultAndBack) {
    EnterGolf();
    auto step = MissionController::Instance->m_Sequence.at(0).As<Golf>();
    ASSERT_TRUE(step);
    int taps = 0;
    for (float played = 0; step->InGame() && played < 60; played += 0.1f) {
        for (const auto& ball : step->m_Balls) {
            const auto p = ball->GetTransform().Position();
            // On screen, clear of the score and timer row, not yet hit.
            if (ball->IsMove() && !ball->clicked && std::fabs(p.x) < 7.5f && p.y < 3 && p.y > -4.5f) {
                TapAt(p);
                ++taps;
                break;
            }
        }
        RunFor(0.1f);
    }
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 3));
    EXPECT_GT(taps, 10);
    EXPECT_GE(step->Score(), taps / 2) << "a child's taps reach the balls";
    EXPECT_EQ(SavedInt("DadGolf"), step->Score());
    RunFor(4);
    TapUi(Find("/ResultPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("DadSleep", 5)) << "the panel leads back to his bedroom";
}

TEST_F(GolfDreamTest, EscapeLeavesForTheBedroom) {
    EnterGolf();
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("DadSleep", 5));
}

}  // namespace
