// GrandMa's shipped fruit dream played headless from her bedroom: the back
// key there and back, the finger leading her basket under the wanted fruits
// until the timer runs out, the result panel with the stored best, and the
// way back.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/dreams/family/fruit_collecting.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/bedroom_dream_fixture.h"

namespace {

using Dreams::GrandMa::CollectFruits;
using FruitCollectingDreamTest = familytest::BedroomDreamTest;

TEST_F(FruitCollectingDreamTest, FromGrandMasBedroomTheBasketCatchesTheWantedFruitsUntilTheResultAndBack) {
    const std::string button = "/Canvas/Dreams/Dream1/Button";
    OpenFromBedroom(Zell::Scenes::GrandmaSleep, button, "GrandMaCollectFruits");

    auto step = MissionController::Instance->m_Sequence.at(0).As<CollectFruits>();
    ASSERT_TRUE(step);
    auto camera = engine::Camera::Main();
    auto& catcher = *step->m_Character;
    auto grandma = Characters::GrandMa::instance;
    bool reached = false;
    // Each frame the finger goes over the lowest falling fruit of the kind asked for.
    for (int frame = 0; frame < 60 * 70 && !ResultShown(); ++frame) {
        const auto wanted = step->Tasks().begin()->first;
        float lowest = std::numeric_limits<float>::max();
        float x = catcher.Position().x;
        for (auto& fruit : step->FruitPool()) {
            if (!fruit->GetSceneObject().ActiveSelf() || fruit->Type != wanted) continue;
            const auto p = fruit->GetTransform().Position();
            if (p.y < lowest && p.y > catcher.Position().y - 0.5f) {
                lowest = p.y;
                x = p.x - 0.9f;
            }
        }
        const auto s = camera->WorldToScreenPoint({x, catcher.Position().y, 0});
        test::Input::MoveTo({s.x, s.y});
        StepFrames(1);
        reached |= grandma->StateViewer->GetState<Enums::GrandMaState>() == Enums::GrandMaState::CatchFruit;
    }
    EXPECT_TRUE(reached) << "she reached up for a fruit above the basket";
    ASSERT_TRUE(ResultShown());
    EXPECT_GE(step->Score(), 5) << "the basket caught what was asked for";
    StepFrames(2);
    EXPECT_EQ(SavedInt("GrandMaCollectFruitsScore"), step->Score()) << "the first game is the best";
    RunFor(4);
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("GrandmaSleep", 5)) << "the panel leads back to her bedroom";
}

}  // namespace
