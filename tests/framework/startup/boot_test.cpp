// The shipped data folder boots through the framework the way the program does:
// start-up, the first transition with its loading work, then the first scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/scene/scene.h"
#include "framework/audio/audio_controller.h"
#include "framework/localization/localization_manager.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/support/engine_test.h"
#include "engine/runtime/runtime.h"

namespace {

using Zell::SceneManagement::SceneLoaderBase;

// An unset variable and an empty one are treated alike: both fall back to the default data root.
std::string DataDir() {
    if (const char* dir = std::getenv("TIBBY_DATA_DIR"); dir && *dir) return dir;
    return engine::DefaultDataRoot().string();
}

// Runs the whole boot once for each language, which goes in as the system language before the
// start.
class BootTest : public test::EngineTest, public ::testing::WithParamInterface<engine::SystemLanguage> {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        o.dataRoot = DataDir();
        o.buildList.reset();  // the shipped build list
        o.systemLanguage = GetParam();
    }
};

TEST_P(BootTest, ReachesTheFirstSceneInThePlayersLanguageWithoutErrors) {
    runtime().Start();
    // Both conditions are needed: the scene must be the active one and the loader must have
    // finished its transition.
    ASSERT_TRUE(RunUntil(
        [] { return !SceneLoaderBase::IsLoadingLevel() && engine::SceneManager::ActiveScene().Name() == "MainMenu"; },
        10.0f));
    const bool russian = GetParam() == engine::SystemLanguage::Russian;
    // German expects the English "Play", so this also checks the fallback for a language without
    // its own text here.
    EXPECT_EQ(Zell::LocalizationManager::GetString("play_btn"), russian ? "Играть" : "Play");
    EXPECT_TRUE(log().Contains(engine::LogType::Log, "Apply TransitionHandlerMain: MainMenu"));

    auto click = Zell::AudioController::PlaySound("Button - Click");
    Step();
    EXPECT_TRUE(Zell::AudioController::IsSoundPlaying("Button - Click"));

    // Scans the log last, so errors from the boot and from the sound both count. Any type other
    // than Log or Warning fails.
    for (auto& e : log().Entries())
        EXPECT_TRUE(e.type == engine::LogType::Log || e.type == engine::LogType::Warning) << e.message;
}

INSTANTIATE_TEST_SUITE_P(Languages, BootTest,
                         ::testing::Values(engine::SystemLanguage::English, engine::SystemLanguage::Russian,
                                           engine::SystemLanguage::German));

}  // namespace
