#pragma once
// A behaviour that appends "<name>:<hook>" to a shared list for every hook it
// receives, so lifecycle and frame-order tests compare one list with a table.
// The name defaults to the object's name.
//
//   auto hooks = test::NewHookLog();
//   obj->AddComponent<test::HookRecorder>()->Setup(hooks);      // records Awake, OnEnable at once
//   rec->On("Awake", [](test::HookRecorder& r) { engine::Destroy(r); });
//
// Inside a hook deferral (scene builders) call Setup before the lifecycle runs.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace test {

using HookLog = std::shared_ptr<std::vector<std::string>>;
inline HookLog NewHookLog() {
    return std::make_shared<std::vector<std::string>>();
}

class HookRecorder : public engine::Behaviour {
public:
    HookRecorder& Setup(HookLog log, std::string name = {});
    // Runs fn after recording the hook ("Awake", "OnEnable", "Start", "FixedUpdate", "Update",
    // "LateUpdate", "OnDisable", "OnDestroy", "OnApplicationPause", "OnApplicationFocus",
    // "OnApplicationQuit", "OnOverlayGUI").
    HookRecorder& On(const std::string& hook, std::function<void(HookRecorder&)> fn);
    // Per-frame hooks (FixedUpdate, Update, LateUpdate, OnOverlayGUI) are recorded unless turned off.
    HookRecorder& RecordFrameHooks(bool record);
    const std::string& RecorderName() const;

    // Where recorders without their own log record (copies made by Instantiate,
    // recorders from scene files); cleared by every new Runtime.
    static void SetDefaultLog(HookLog log);

    // An object of that name with a recorder, in the active scene. `configure`
    // runs before Awake (for On actions); the object is left inactive when asked.
    static engine::Ref<HookRecorder> Make(const std::string& objectName, HookLog log,
                                          std::function<void(HookRecorder&)> configure = {},
                                          bool active = true);

    // Copies and scene files keep the name and the frame-hook switch.
    void Fields(engine::FieldVisitor& v) override;

    void Awake() override { Hit("Awake"); }
    void OnEnable() override { Hit("OnEnable"); }
    void Start() override { Hit("Start"); }
    void FixedUpdate() override { Frame("FixedUpdate"); }
    void Update() override { Frame("Update"); }
    void LateUpdate() override { Frame("LateUpdate"); }
    void OnDisable() override { Hit("OnDisable"); }
    void OnDestroy() override { Hit("OnDestroy"); }
    void OnApplicationPause(bool paused) override {
        Hit(paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)", "OnApplicationPause");
    }
    void OnApplicationFocus(bool focused) override {
        Hit(focused ? "OnApplicationFocus(true)" : "OnApplicationFocus(false)", "OnApplicationFocus");
    }
    void OnApplicationQuit() override { Hit("OnApplicationQuit"); }
    void OnOverlayGUI() override { Frame("OnOverlayGUI"); }

private:
    void Hit(const std::string& text, const std::string& hook = {});
    void Frame(const std::string& hook) {
        if (m_RecordFrame) Hit(hook);
    }

    HookLog m_Log;
    std::string m_Name;
    std::map<std::string, std::function<void(HookRecorder&)>> m_Actions;
    bool m_RecordFrame = true;
};

}  // namespace test
