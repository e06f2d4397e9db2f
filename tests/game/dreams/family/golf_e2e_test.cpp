// Dad's shipped golf dream played headless from his bedroom: balls tapped
// where a child sees them for the whole round, the result panel with the
// stored best, and the way back; Escape leaves for the bedroom too.
#include <gtest/gtest.h>

#include "game/dreams/family/golf.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/golf_fixture.h"

namespace {

using Dreams::Dad::Golf;

class GolfDreamTest : public familytest::GolfDreamFixture {
protected:
    void EnterGolf() { EnterFromSleep(Zell::Scenes::DadSleep, "/Canvas/Dreams/Dream2/Button", "DadGolf"); }
};

TEST_F(GolfDreamTest, FromDadsBedroomTappingBallsToTheResultAndBack) {
    EnterGolf();
    auto step = MissionController::Instance->m_Sequence.at(0).As<Golf>();
    ASSERT_TRUE(step);
    const int taps = TapThroughTheRound(*step, [&] { return step->m_Balls; });
    EXPECT_GT(taps, 10);
    EXPECT_GE(step->Score(), taps / 2) << "a child's taps reach the balls";
    EndsInTheResultAndBack(step->Score(), "DadGolf", "DadSleep");
}

TEST_F(GolfDreamTest, EscapeLeavesForTheBedroom) {
    EnterGolf();
    EscapeLeavesFor("DadSleep");
}

}  // namespace
