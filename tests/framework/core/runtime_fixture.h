#pragma once
// The shared engine fixture with what the framework's core tests add: two
// scenes built in code ("InitScene", "Next"), a fake store, and a data folder
// of the test's own, without a settings resource unless the test writes one
// before Start().
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_test.h"
#include "tests/support/fake_store.h"

namespace zelltest {

// Messages of one log type, in logging order.
inline std::vector<std::string> Messages(const test::LogCapture& log, engine::LogType type) {
    std::vector<std::string> out;
    for (auto& e : log.Entries())
        if (e.type == type) out.push_back(e.message);
    return out;
}

class RuntimeTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        root = TempDir() / "data";
        std::filesystem::create_directories(root / "Resources");
        options.dataRoot = root;
        options.buildList = std::vector<std::string>{"InitScene", "Next"};
        options.store = store = std::make_shared<test::FakeStore>();
        options.appVersion = appVersion;
        options.developmentBuild = developmentBuild;
    }

    void WriteSettings(const std::string& json) {
        std::ofstream(root / "Resources" / "ProjectSettings.json") << json;
    }

    void Start() {
        // Registered after the runtime's reset, which forgets earlier builders.
        engine::SceneRegistry::Register("InitScene", [](engine::Scene&) {});
        engine::SceneRegistry::Register("Next", [](engine::Scene&) {});
        runtime().Start();
    }

    std::vector<std::string> Messages(engine::LogType type) { return zelltest::Messages(log(), type); }

    // Set before SetUp to change the run.
    std::string appVersion = "1.0";
    bool developmentBuild = false;

    std::filesystem::path root;
    std::shared_ptr<test::FakeStore> store;
};

}  // namespace zelltest
