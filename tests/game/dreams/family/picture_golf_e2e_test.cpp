// GrandPa's shipped picture-golf dream played headless from his bedroom:
// flying frames tapped where a child sees them for the whole round, the
// result panel with the stored best, and the way back; Escape leaves for the
// bedroom too.
#include <gtest/gtest.h>

#include "game/dreams/family/picture_golf.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/golf_fixture.h"

namespace {

using Dreams::GrandPa::DrawPicturesGolf;

class PictureGolfDreamTest : public familytest::GolfDreamFixture {
protected:
    void EnterGolf() {
        EnterFromSleep(Zell::Scenes::GranddadSleep, "/Canvas/Dreams/Dream1/Button", "GrandPaDrawGolf");
    }
};

TEST_F(PictureGolfDreamTest, FromGrandPasBedroomPaintingFramesToTheResultAndBack) {
    EnterGolf();
    auto step = MissionController::Instance->m_Sequence.at(0).As<DrawPicturesGolf>();
    ASSERT_TRUE(step);
    const int taps = TapThroughTheRound(*step, [&] { return step->Pool(); });
    EXPECT_GT(taps, 10);
    EXPECT_GE(step->Score(), taps / 2) << "a child's taps reach the frames";
    int painted = 0;
    for (const auto& frame : step->Pool()) painted += frame->m_Picture->ActiveSelf();
    EXPECT_GT(painted, 0) << "hit frames show their pictures";
    EndsInTheResultAndBack(step->Score(), "GrandPaDrawGolf", "GranddadSleep");
}

TEST_F(PictureGolfDreamTest, EscapeLeavesForTheBedroom) {
    EnterGolf();
    EscapeLeavesFor("GranddadSleep");
}

}  // namespace
