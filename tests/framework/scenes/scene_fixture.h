#pragma once
// A run with scenes built in code, the fader's template from the game data (so
// fades take real frames) and the scene loader's log category on. Build index 0
// is "Start", so the start-up hand-over stays out of the way unless a test puts
// "InitScene" first.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "framework/core/zell_debug.h"
#include "framework/scenes/fade_callback_receiver.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/scenes/service_fade.h"
#include "tests/framework/core/runtime_fixture.h"
#include "engine/runtime/runtime.h"

namespace scenetest {

using Zell::SceneManagement::SceneLoaderBase;

// Records what the fader tells its receivers, with the loader's state at that moment.
class FadeRecorder : public Zell::IFadeCallbackReceiver {
public:
    explicit FadeRecorder(std::vector<std::string>& events_) : events(events_) {}
    void OnScreenBeganToGetDark() override { events.push_back("dark"); }
    void OnScreenBecameFullyVisible() override {
        events.push_back(SceneLoaderBase::IsLoadingLevel() ? "visible(busy)" : "visible");
    }
    std::vector<std::string>& events;
};

class SceneLoaderTest : public zelltest::RuntimeTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        options.buildList = buildList;
        options.systemLanguage = engine::SystemLanguage::English;
        const auto fader = engine::DefaultDataRoot() / "Resources" / "FadeScreen.template.json";
        if (withFader && std::filesystem::exists(fader))
            std::filesystem::copy_file(fader, root / "Resources" / "FadeScreen.template.json");
    }

    void SetUp() override {
        RuntimeTest::SetUp();
        Zell::Utility::ZellDebugExtensions::SetEnabled(Zell::Utility::ZellDebug::SceneLoader, true);
    }

    void StartScenes() {
        for (auto& name : buildList) engine::SceneRegistry::Register(name, [](engine::Scene&) {});
        runtime().Start();
    }

    static std::string Active() { return engine::SceneManager::ActiveScene().Name(); }

    // Steps until the loader is idle with `scene` active.
    bool SettleOn(const std::string& scene, float limit = 10.0f) {
        return RunUntil([&] { return !SceneLoaderBase::IsLoadingLevel() && Active() == scene; }, limit);
    }

    bool Logged(engine::LogType type, const std::string& text) { return log().Contains(type, text); }

    std::vector<std::string> buildList{"Start", "A", "B", "MainMenu"};
    bool withFader = true;
};

}  // namespace scenetest
