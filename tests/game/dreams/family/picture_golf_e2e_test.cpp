// GrandPa's shipped picture-golf dream played headless from his bedroom:
// flying frames tapped where a child sees them for the whole round, the
// result panel with the stored best, and the way back; Escape leaves for the
// bedroom too.
#include <gtest/gtest.h>

#include <cmath>

#include "game/dreams/family/picture_golf.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::GrandPa::DrawPicturesGolf;

class PictureGolfDreamTest : public familytest::FamilyDreamTest {
protected:
    void EnterGolf() {
        EnterFromSleep(Zell::Scenes::GranddadSleep, "/Canvas/Dreams/Dream1/Button", "GrandPaDrawGolf");
    }
};

TEST_F(PictureGolfDreamTest, FromGrandPasBedroomPaintingFramesToTheResultAndBack) {
    EnterGolf();
    auto step = MissionController::Instance->m_Sequence.at(0).As<DrawPicturesGolf>();
    ASSERT_TRUE(step);
    int taps = 0;
    for (float played = 0; step->InGame() && played < 50; played += 0.1f) {
        for (const auto& frame : step->Pool()) {
            const auto p = frame->GetTransform().Position();
            if (frame->IsMove() && !frame->clicked && std::fabs(p.x) < 7.5f && p.y < 3 && p.y > -4) {
                TapAt(p);
                ++taps;
                break;
            }
        }
        RunFor(0.1f);
    }
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 3));
    EXPECT_GT(taps, 10);
    EXPECT_GE(step->Score(), taps / 2) << "a child's taps reach the frames";
    int painted = 0;
    for (const auto& frame : step->Pool()) painted += frame->clicked;
    EXPECT_GT(painted, 0);
    EXPECT_EQ(SavedInt("GrandPaDrawGolf"), step->Score());
    RunFor(4);
    TapUi(Find("/ResultPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("GranddadSleep", 5)) << "the panel leads back to his bedroom";
}

TEST_F(PictureGolfDreamTest, EscapeLeavesForTheBedroom) {
    EnterGolf();
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("GranddadSleep", 5));
}

}  // namespace
