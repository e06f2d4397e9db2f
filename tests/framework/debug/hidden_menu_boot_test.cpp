// The shipped main menu opens the debug menu after taps on its hidden spot
// and the shipped access code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/scene/scene.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/debug/hidden_window.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/support/engine_test.h"
#include "tests/support/input.h"
#include "engine/runtime/runtime.h"

namespace {

using Zell::SceneManagement::SceneLoaderBase;

// A variable that is set but blank counts as unset. The pointer is tested before it is read, since
// getenv returns null for a missing name.
std::string DataDir() {
    if (const char* dir = std::getenv("TIBBY_DATA_DIR"); dir && *dir) return dir;
    return engine::DefaultDataRoot().string();
}

class HiddenMenuBootTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        o.dataRoot = DataDir();
        // Leaves the option empty, so no build list is handed over beside the real data.
        o.buildList.reset();
    }
};

TEST_F(HiddenMenuBootTest, TapsInTheCornerAndTheCodeOpenTheMenu) {
    runtime().Start();
    // Both conditions are needed, since during a transition the scene can be named while loading
    // still goes on.
    ASSERT_TRUE(RunUntil(
        [] {
            return !SceneLoaderBase::IsLoadingLevel() &&
                   engine::SceneManager::ActiveScene().Name() == "MainMenu";
        },
        10.0f));
    RunFor(1.0f);
    // The spot is the top-right corner; screen y grows upward.
    for (int i = 0; i < 6; ++i) {
        // The point is (1250, 690), 30 pixels in from both edges. The frames after it keep the six
        // taps apart.
        test::Input::Tap({1280 - 30, 720 - 30});
        StepFrames(3);
    }
    StepFrames(2);
    ASSERT_EQ(engine::SceneManager::ActiveScene().Name(), "HiddenMenu");
    auto field = engine::FindObjectOfType<engine::ui::InputField>();
    ASSERT_TRUE(field);
    // Text and click go straight to the controls, so the gate's layout does not matter here.
    field->SimulateTyping("9483");
    for (auto& button : engine::FindObjectsOfType<engine::ui::Button>()) {
        auto label = button->GetSceneObject().GetComponentInChildren<engine::ui::Text>();
        if (label && label->GetText() == "Enter") button->OnClick().Invoke();
    }
    // The window is built over several frames after the code is accepted.
    StepFrames(6);
    auto window = Zell::HiddenInformation::HiddenWindow::LastOpened();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->built);
    // The menu remembers the scene it was opened from, and Close leads back there.
    EXPECT_EQ(window->backToSceneName, "MainMenu");

    window->Close();
    EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "MainMenu"; }, 5.0f));
}

}  // namespace
