// Mom's shipped photo hunt played headless from her bedroom: each wanted
// spot tapped on the swinging landscape as a child would, the result panel
// with its goblet and keys, and both ways back.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/dreams/family/photo_hunt.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using PhotoHuntDreamTest = familytest::FamilyDreamTest;

TEST_F(PhotoHuntDreamTest, FromMomsBedroomFindEveryPhotoToTheResultAndBack) {
    EnterFromSleep(Zell::Scenes::MomSleep, "/Canvas/Dreams/Dream2/Button", "MotherPhoto");
    auto step = MissionController::Instance->m_Sequence.at(1).As<MotherMissionPhoto>();
    ASSERT_TRUE(step);
    auto camera = engine::Camera::Main();
    for (int found = 1; found <= 6; ++found) {
        SCOPED_TRACE(found);
        ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(step->CurrentPhoto()); }, 5));
        auto photo = step->CurrentPhoto();
        const std::string key = "ContentBookMotherPhoto" + step->LocationKey() + photo->Key();
        // Tapped once the swing brings it into view.
        ASSERT_TRUE(RunUntil(
            [&] {
                const auto p = photo->GetTransform().Position();
                const auto v = camera->WorldToViewportPoint(p);
                if (v.x < 0.06f || v.x > 0.96f) return false;
                test::Input::TapWorld({p.x, p.y});
                StepFrames(2);
                // The last find ends the game, and the count becomes the score.
                return found == 6 ? step->Ended() : step->CountPoints() == found;
            },
            12));
        StepFrames(1);
        EXPECT_EQ(SavedInt(key), 1);
    }
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 5));
    StepFrames(1);
    EXPECT_EQ(step->GobletShown(), 3);
    EXPECT_EQ(SavedInt("MotherPhoto"), step->CountPoints());
    RunFor(6);  // the panel's parts scale in, the button last
    TapUi(Find("/ResultPanel/Panel/Button"));
    ASSERT_TRUE(ReachScene("MomSleep", 5)) << "the panel leads back to her bedroom";
    RunFor(3.5f);
    TapUi(Find("/Canvas/Dreams/Dream2/Button"));
    ASSERT_TRUE(ReachScene("MotherPhoto", 5));
    RunFor(0.5f);
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("MomSleep", 5)) << "the back key goes where the back button does";
}

}  // namespace
