// Dad's shipped binoculars dream played headless from his bedroom: the view
// swiped onto every target as a child would, the result panel with the saved
// best and unlocks, and both ways back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/dreams/family/binoculars.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

class BinocularsDreamTest : public familytest::FamilyDreamTest {
protected:
    // His bedroom's last dream button pops up after the seven before it.
    void TapDreamButton() {
        auto& button = Find(kButton);
        ASSERT_TRUE(RunUntil([&] { return button.GetTransform().Parent()->LocalScale().x > 0.99f; }, 8));
        TapUi(button);
        ASSERT_TRUE(ReachScene("DadBinoculars", 5));
        RunFor(0.5f);
    }
    static constexpr const char* kButton = "/Canvas/Dreams/Dream7/Button";
    // A slow swipe that pulls the world point under the finger toward the
    // centre of the view, at most a few units at a time.
    void SwipeToward(engine::Vector3 target) {
        auto camera = engine::Camera::Main();
        const auto at = camera->GetTransform().Position();
        const float dx = std::clamp(target.x - at.x, -5.0f, 5.0f);
        const float dy = std::clamp(target.y - at.y, -3.0f, 3.0f);
        const auto from = camera->WorldToScreenPoint({at.x + dx, at.y + dy, 0});
        const auto to = camera->WorldToScreenPoint({at.x, at.y, 0});
        std::vector<engine::Vector2> path;
        const int steps = 30;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            path.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        test::Input::Drag(path);
        StepFrames(steps + 3);
    }
};

TEST_F(BinocularsDreamTest, FromDadsBedroomSwipeOntoEveryTargetToTheResultAndBack) {
    engine::Random::Seed(3);
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    ASSERT_TRUE(ReachScene("DadSleep", 5));
    TapDreamButton();
    auto step = MissionController::Instance->m_Sequence.at(0).As<Dreams::Dad::BinocularsMission>();
    ASSERT_TRUE(step);
    const auto targets = step->Targets();
    ASSERT_EQ(targets.size(), 4u);
    for (auto& target : targets) {
        SCOPED_TRACE(target->Key());
        for (int swipe = 0; swipe < 8 && !target->Visited; ++swipe) SwipeToward(target->GetTransform().Position());
        ASSERT_TRUE(target->Visited);
        RunFor(1.2f);  // the glide onto it
        EXPECT_EQ(SavedInt("ContentBookDadBinoculars" + target->Key()), 1);
    }
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 3));
    StepFrames(1);
    EXPECT_GE(SavedInt("DadBinocularsScore"), 50);
    EXPECT_EQ(SavedInt("DadBinoculars"), 1) << "the next visit shows the next landscape";
    RunFor(6);  // the panel's parts scale in, the button last
    TapUi(Find("/ResultPanel/Panel/Button"));
    ASSERT_TRUE(ReachScene("DadSleep", 5)) << "the panel leads back to his bedroom";
    TapDreamButton();
    EXPECT_TRUE(Find("/Landscapes/Landscape1").ActiveSelf());
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("DadSleep", 5)) << "the back key goes where the back button does";
}

}  // namespace
