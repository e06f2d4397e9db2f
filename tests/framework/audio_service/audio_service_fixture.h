#pragma once
// A run that has left the start-up scene for "Next", with placeholder clips in
// the test's own resources: shared ones and English and Russian voices.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/scene.h"
#include "tests/framework/core/runtime_fixture.h"

namespace zelltest {

class AudioServiceTest : public RuntimeTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        options.buildList = std::vector<std::string>{"InitScene", "Next", "Other"};
        options.systemLanguage = engine::SystemLanguage::English;
        options.platform = platform;
        Clip("NonLanguage", "Effect", 5.0f);
        Clip("NonLanguage", "Short", 0.3f);
        Clip("NonLanguage", "Theme", 30.0f);
        Clip("NonLanguage", "Button - Click", 0.15f);
        Clip("MultiLanguage/English", "Hello", 2.0f);
        Clip("MultiLanguage/Russian", "Hello", 3.0f);
        Clip("MultiLanguage/Russian", "OnlyRussian", 1.0f);
    }

    void Clip(const std::string& folder, const std::string& name, float length) {
        auto dir = root / "Resources" / "Sounds" / folder;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / (name + ".clip.json"))
            << R"({"name": ")" << name << R"(", "length": )" << length << "}";
    }

    // Leaves "InitScene" for "Next", so the sound storage is installed.
    void StartInNext(const std::string& extraSettings = "") {
        WriteSettings(R"({"first_scene_name": "Next")" + extraSettings + "}");
        engine::SceneRegistry::Register("Other", [](engine::Scene&) {});
        Start();
        ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "Next"; }, 10.0f));
        RunFor(1.0f);
    }

    engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxDesktop;
};

}  // namespace zelltest
