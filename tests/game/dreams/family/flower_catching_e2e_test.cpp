// Mom's shipped flower dream played headless from her bedroom: flowers tapped
// in the air as a child would, the bow, the result panel with the saved
// best, and both ways back.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/dreams/family/flower_catching.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using FlowerCatchingDreamTest = familytest::FamilyDreamTest;
using Dreams::Mother::CatchingFlowers;
using Dreams::Mother::Flower;

TEST_F(FlowerCatchingDreamTest, FromMomsBedroomTapFlowersToTheResultAndBack) {
    EnterFromSleep(Zell::Scenes::MomSleep, "/Canvas/Dreams/Dream0/Button", "MomCatchingFlowers");
    auto step = MissionController::Instance->m_Sequence.at(0).As<CatchingFlowers>();
    ASSERT_TRUE(step);
    // Taps on flowers high in the air, until six are caught.
    ASSERT_TRUE(RunUntil(
        [&] {
            engine::Ref<Flower> high;
            for (auto& pool : step->Pools())
                for (auto& f : pool) {
                    if (!f || !f->Active() || f->clicked || !f->clickAllowed || !f->GetSceneObject().ActiveInHierarchy())
                        continue;
                    const auto p = f->GetTransform().Position();
                    if (p.y > -2 && p.y < 4 && p.x > -8 && p.x < 8) high = f;
                }
            if (!high) return false;
            const auto p = high->GetTransform().Position();
            test::Input::TapWorld({p.x, p.y});
            StepFrames(2);
            return step->Score() >= 6;
        },
        25));
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 35)) << "time up, a bow, the panel";
    StepFrames(1);
    EXPECT_EQ(SavedInt("MomCatchingFlowers"), step->Score());
    EXPECT_TRUE(Find("/ResultPanel/Bouquets/Result1").ActiveSelf()) << "one bouquet level reached";
    RunFor(6);  // the panel's parts scale in, the button last
    TapUi(Find("/ResultPanel/Panel/Button"));
    ASSERT_TRUE(ReachScene("MomSleep", 5)) << "the panel leads back to her bedroom";
    RunFor(3.5f);
    TapUi(Find("/Canvas/Dreams/Dream0/Button"));
    ASSERT_TRUE(ReachScene("MomCatchingFlowers", 5));
    RunFor(0.5f);
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("MomSleep", 5)) << "the back key goes where the back button does";
}

}  // namespace
