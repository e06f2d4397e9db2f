// Mom's shipped kitchen dream played headless from her bedroom: every asked
// product tapped where Mom searches, the dough baked into a recipe stored
// under "BakingProducts", the congratulations panel and the way back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/dreams/family/kitchen_dream.h"
#include "game/frame/character.h"
#include "game/frame/mission_controller.h"
#include "game/quests/kitchen/products.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using KitchenDreamTest = familytest::FamilyDreamTest;

// Plays the whole dream by taps: in each area the test waits for Mom to stand at her search spot,
// then takes the products there, until all needs are found and the baking leads to the panel. What
// is asked for and baked may vary, so the checks use ranges and the step's own answers, not fixed
// products.
TEST_F(KitchenDreamTest, FromMomsBedroomEveryFoundProductFillsTheBowlAndOneRecipeIsBaked) {
    EnterFromSleep(Zell::Scenes::MomSleep, "/Canvas/Dreams/Dream1/Button", "MotherKitchenDream");
    auto step = MissionController::Instance->GetMission<MotherKitchenDream>();
    ASSERT_TRUE(step);
    const int needs = static_cast<int>(step->Needs().size());
    ASSERT_TRUE(needs == 9 || needs == 10) << needs;
    auto& mom = Find("/Mother").GetTransform();
    int areas = 0;
    // The limit of eight areas ends the loop if a product is never found; the count is then
    // checked below.
    while (step->FoundCount() < needs && areas < 8) {
        // Read anew each turn, since the search moves on to another area.
        auto* area = step->CurrentArea();
        ASSERT_TRUE(area);
        const float standX = area->CharacterSearchPosition()->Position().x;
        ASSERT_TRUE(RunUntil([&] { return std::abs(mom.Position().x - standX) < 0.2f; }, 20)) << "Mom reaches the area";
        RunFor(1.5f);
        for (auto& product : area->SearchProducts()) {
            // A product already taken is passed over, so it gets no second tap.
            if (product->clicked) continue;
            TapAt(product->GetTransform().Position());
            // The tap goes to a position, so this also shows that nothing in front of the product
            // swallowed it.
            EXPECT_TRUE(product->clicked) << product->Name() << " taken by a tap";
            RunFor(0.3f);
        }
        RunFor(0.5f);
        ++areas;
    }
    ASSERT_EQ(step->FoundCount(), needs);
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 25)) << "baked and congratulated";
    const int baked = step->BakedRecipe();
    EXPECT_GE(baked, 1);
    EXPECT_LE(baked, 4);
    // One bake leaves a single number, with no separator.
    EXPECT_EQ(SavedString("BakingProducts"), std::to_string(baked));
    RunFor(2);
    TapUi(Find("/CongratulationsPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("MomSleep", 5));
}

TEST_F(KitchenDreamTest, TheBackKeyLeavesForMomsBedroom) {
    EnterFromSleep(Zell::Scenes::MomSleep, "/Canvas/Dreams/Dream1/Button", "MotherKitchenDream");
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("MomSleep", 5));
}

}  // namespace
