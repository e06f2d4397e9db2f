// The shipped space flight played headless on the fake clock: opened from
// GrandPa's bedroom, steered by a held finger's height until the result
// panel, the best under the scene's name, and back to the bedroom.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/scenes/scene_loader.h"
#include "game/dreams/space/mission_cosmonaut.h"
#include "game/dreams/space/space_items.h"
#include "game/frame/mission_controller.h"
#include "game/frame/sleep_scene.h"
#include "game/widgets/end_panels.h"
#include "tests/support/input.h"
#include "tests/support/scene_builder.h"
#include "tests/support/shipped_game.h"

namespace {

// Plays one whole round by way of the screen: from the menu to the bedroom, a tap on the dream
// button, the flight, the result panel and the tap back. Taps and a held finger stand in for
// method calls, so raycasts, camera and steering all take part. The main loop moves the finger and
// runs 0.25 s in turn until the panel shows. After that the panel's text, the step's crystal count
// and the saved best must agree.
class SpaceFlightE2eTest : public test::ShippedGameTest {
protected:
    static bool PanelShown() {
        return ResultPanel::Instance && ResultPanel::Instance->m_Panel && ResultPanel::Instance->m_Panel->ActiveSelf();
    }
};

TEST_F(SpaceFlightE2eTest, GrandDadCosmonautFromGrandpasBedroomSteeredByTheFingerToThePanelAndBack) {
    // A fixed seed makes whatever the scenes draw from engine::Random repeat from run to run.
    engine::Random::Seed(22);
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::GranddadSleep);
    ASSERT_TRUE(ReachScene("GranddadSleep", 5));
    RunFor(3);
    engine::SceneObject* button = nullptr;
    // The button is found by the scene it loads, not by its place, so the test does not depend on
    // which of the three dreams holds the flight.
    for (int i = 0; i < 3 && !button; ++i) {
        auto* b = test::SceneBuilder::Find(engine::SceneManager::ActiveScene(),
                                     "/Canvas/Dreams/Dream" + std::to_string(i) + "/Button");
        if (!b) continue;
        if (auto load = b->GetComponent<LoadScene>(); load && Zell::SceneName(load->m_Scene) == "GrandDadCosmonaut")
            button = b;
    }
    ASSERT_TRUE(button) << "no button opens GrandDadCosmonaut";
    TapUi(*button);
    ASSERT_TRUE(ReachScene("GrandDadCosmonaut", 5));
    // Waits until no graphic lies under this point, so that nothing of the interface is in the way
    // of the finger there.
    ASSERT_TRUE(RunUntil([] { return engine::ui::EventSystem::RaycastGraphics({640, 500}).empty(); }, 3));

    auto* step = MissionController::Instance->m_Sequence.at(0).As<MissionCosmonaut>().Get();
    ASSERT_TRUE(step);
    auto rocket = step->m_Rocket;
    ASSERT_TRUE(rocket);
    const float startX = rocket->GetTransform().Position().x;

    // The finger held down, sliding between the top and the bottom of the view.
    auto camera = engine::Camera::Main();
    ASSERT_TRUE(camera);
    const float h = static_cast<float>(camera->PixelRect().height);
    test::Input::Press({900, h * 0.5f});
    float t = 0;
    bool followed = false;
    // The 120 s limit ends the loop after 480 passes if the panel never comes, and the assertion
    // after it then fails.
    while (t < 120 && !PanelShown()) {
        // The height swings between 15% and 85% of the view, a full sweep taking about 7 s.
        const float y = h * (0.5f + 0.35f * std::sin(t * 0.9f));
        test::Input::MoveTo({900, y});
        RunFor(0.25f);
        t += 0.25f;
        const float wanted = camera->ScreenToWorldPoint({900, y, 0}).y;
        // A rocket that has been knocked back is not steered, so it is not compared. One close
        // match within 1.5 units is enough.
        if (!rocket->m_Collision && std::abs(rocket->GetTransform().Position().y - wanted) < 1.5f) followed = true;
    }
    test::Input::Release();
    ASSERT_TRUE(PanelShown()) << "the flight ends on the timer";
    EXPECT_GT(t, 20) << "the round ran on the timer after the intro voices";
    EXPECT_TRUE(followed) << "the rocket follows the finger's height";
    EXPECT_GT(rocket->GetTransform().Position().x - startX, 150) << "it flew through the chunks";
    RunFor(4);
    const int score = std::stoi(ResultPanel::Instance->m_CurrentScoreText->GetText());
    EXPECT_EQ(score, step->CountCollectedCrystal());
    EXPECT_GT(score, 0) << "crystals were collected";
    ASSERT_TRUE(store->Saved().count("GrandDadCosmonaut")) << "the best is saved under the scene's name";
    EXPECT_EQ(store->Saved().at("GrandDadCosmonaut").i, score);
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("GranddadSleep", 5));
}

}  // namespace
