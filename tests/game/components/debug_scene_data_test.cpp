// The shipped developer scene: its chooser lists every family member and
// filters its scene buttons; its mask template draws nothing and never clears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/resources/assets.h"
#include "engine/data/instantiate.h"
#include "engine/render/texture.h"
#include "engine/ui/dropdown.h"
#include "game/frame/debug_scene.h"
#include "game/widgets/draw_erase_mask.h"
#include "tests/support/engine_test.h"
#include "engine/runtime/runtime.h"

namespace {

// Points the runtime at the default data root and limits the build list to DebugScene, so the
// tests run on the shipped data and not on a folder of their own.
class ShippedDebugSceneTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        o.dataRoot = engine::DefaultDataRoot();
        o.buildList = std::vector<std::string>{"DebugScene"};
    }
};

TEST_F(ShippedDebugSceneTest, ZinnieShowsOnlyHerSceneButtons) {
    runtime().Start();
    StepFrames(2);
    auto controller = engine::FindObjectOfType<DebugScene::SceneController>();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->m_DropDown);
    EXPECT_EQ(controller->m_DropDown->Options().size(), 7u);
    // Guards the loop below, which would check nothing if the scene had no buttons.
    ASSERT_GT(controller->m_SceneButtons.size(), 20u);
    // Option 2, the third of the seven, selects Zinnie; setting the value must be enough to filter
    // the buttons.
    controller->m_DropDown->SetValue(2);
    int shown = 0;
    for (auto& b : controller->m_SceneButtons) {
        const bool active = b->GetSceneObject().ActiveSelf();
        // Comparing the two booleans checks both directions: her buttons are on and the others are
        // off. The sum of active then gives the expected four.
        EXPECT_EQ(active, b->Character == Enums::Characters::Zinnie) << b->GetSceneObject().Name();
        shown += active;
    }
    EXPECT_EQ(shown, 4);
}

TEST_F(ShippedDebugSceneTest, MaskTemplateCameraDrawsNothingAndNeverClears) {
    runtime().Start();
    Step();
    auto t = engine::Resources::Load<engine::Template>("DrawAndErase/CameraMask");
    ASSERT_TRUE(t);
    // The template is copied into the scene first, so the checks read the camera reference as it
    // stands in an instance.
    auto copy = engine::Instantiate(*t);
    auto mask = copy->GetComponent<DrawAndErase::CameraMask>();
    ASSERT_TRUE(mask);
    ASSERT_TRUE(mask->camera);
    // A culling mask of 0 selects no layer, so the camera renders no objects, and with clear mode
    // None it leaves what its target already holds.
    EXPECT_EQ(mask->camera->CullingMask().Value(), 0);
    EXPECT_EQ(mask->camera->ClearMode(), engine::CameraClearMode::None);
    EXPECT_TRUE(engine::Resources::Load<engine::Texture2D>("Sprites/Brush"));
}

}  // namespace
