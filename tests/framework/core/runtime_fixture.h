#pragma once
// A headless run for framework tests: two scenes built in code, a fake clock,
// a fake store and a data folder of the test's own (no settings resource
// unless the test writes one).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "engine/time/clock.h"
#include "tests/framework/core/log_lines.h"
#include "tests/support/fake_store.h"

namespace zelltest {

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("zell_core_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Resources");
    }
    void TearDown() override {
        runtime.reset();
        std::filesystem::remove_all(root);
    }

    void WriteSettings(const std::string& json) { std::ofstream(root / "Resources" / "ProjectSettings.json") << json; }

    void Start() {
        engine::RuntimeOptions options;
        options.dataRoot = root;
        options.buildList = std::vector<std::string>{"InitScene", "Next"};
        options.clock = clock = std::make_shared<engine::FakeClock>();
        options.store = store = std::make_shared<test::FakeStore>();
        options.persistentDataPath = root / "persistent";
        options.temporaryCachePath = root / "cache";
        options.appVersion = appVersion;
        runtime = std::make_unique<engine::Runtime>(options);
        // Registered after the runtime's reset, which forgets earlier builders.
        engine::SceneRegistry::Register("InitScene", [](engine::Scene&) {});
        engine::SceneRegistry::Register("Next", [](engine::Scene&) {});
        runtime->Start();
    }

    void Step(int frames = 1, float dt = 1.0f / 60.0f) { runtime->StepFrames(frames, dt); }

    std::filesystem::path root;
    std::string appVersion = "1.0";
    LogLines log;
    std::shared_ptr<engine::FakeClock> clock;
    std::shared_ptr<test::FakeStore> store;
    std::unique_ptr<engine::Runtime> runtime;
};

}  // namespace zelltest
