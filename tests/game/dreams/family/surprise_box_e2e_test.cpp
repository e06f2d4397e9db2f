// Zinnie's shipped surprise-box dream played headless from her bedroom: the
// stand-by present tapped out, the bow tapped off, the wrapping rubbed away,
// six shaking taps, the toy and its sticker into the book, the panel, and the
// way back to the bedroom.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "game/dreams/family/surprise_box.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using SurpriseBoxDreamTest = familytest::FamilyDreamTest;

TEST_F(SurpriseBoxDreamTest, FromZinniesBedroomThroughTheBoxToItsStickerAndBack) {
    EnterFromSleep(Zell::Scenes::ZinnieSleep, "/Canvas/Dreams/Dream1/Button", "ZinnieSurpriseBox");
    auto step = MissionController::Instance->m_Sequence.at(0).As<ZinnieSurpriseBoxController>();
    ASSERT_TRUE(step);
    auto toy = step->ChosenLoot();
    ASSERT_TRUE(toy);
    TapAt("/StandBy");
    ASSERT_FALSE(Find("/StandBy").ActiveSelf()) << "the present is brought out";
    auto& box = *step->m_surpriseBox;
    ASSERT_TRUE(RunUntil([&] { return box.clickAllowed; }, 2));
    TapAt("/Box");
    EXPECT_TRUE(box.IsOpen);
    ASSERT_TRUE(RunUntil([&] { return Find("/Box/Unpacking").ActiveSelf(); }, 3)) << "the bow came off";
    EXPECT_FALSE(Find("/Box/Packing").ActiveSelf());
    for (int pass = 0; pass < 4 && !step->IsUnPackage(); ++pass) {
        Rub(At("/Box"), 3.2f, 3.2f);
        RunFor(0.5f);
    }
    ASSERT_TRUE(step->IsUnPackage()) << "the wrapping is rubbed away";
    for (int tap = 0; tap < 6; ++tap) {
        TapAt("/Box");
        RunFor(0.4f);
    }
    ASSERT_TRUE(step->IsComplete());
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 20));
    const std::string type = toy->TypeName();
    EXPECT_EQ(SavedString("UsedLoots"), type);
    EXPECT_EQ(SavedInt("ContentBookZinnieSurpriseBox" + type), 1) << "the new toy joins the book";
    EXPECT_TRUE(step->m_stickerObject->GetSceneObject().ActiveSelf()) << "its sticker flew into the book";
    RunFor(2);
    TapUi(Find("/CongratulationsPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("ZinnieSleep", 5)) << "the panel leads back to her bedroom";
}

}  // namespace
