#pragma once
// The framework fixture with the shipped panel templates copied into the test's data folder.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/scene/scene.h"
#include "tests/framework/core/runtime_fixture.h"

namespace paneltest {

inline std::filesystem::path ShippedData() {
    if (const char* dir = std::getenv("TIBBY_DATA_DIR"); dir && *dir) return dir;
    return std::filesystem::path(TIBBY_TEST_FIXTURES) / "../../data";
}

class PanelTest : public zelltest::RuntimeTest {
protected:
    // Resource files or folders under data/Resources, copied before the runtime starts.
    void CopyResources(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto from = ShippedData() / "Resources" / name;
            auto to = root / "Resources" / name;
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy(from, to, std::filesystem::copy_options::recursive |
                                                std::filesystem::copy_options::overwrite_existing);
        }
    }
    void CopyWarningPanel() {
        CopyResources({"WarningPanel.template.json", "WarningPanelAnim", "Nointernet.png"});
    }
    // Starts on "InitScene" and lands on "Next".
    // `extraSettings`: more members of the settings record, each with a leading comma.
    void StartAndSettle(const std::string& extraSettings = "") {
        WriteSettings(R"({"first_scene_name": "Next")" + extraSettings + "}");
        Start();
        ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "Next"; }, 5.0f));
        RunFor(0.5f);
    }
};

}  // namespace paneltest
