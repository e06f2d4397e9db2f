#include "tests/support/hook_recorder.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"

namespace test {

ENGINE_COMPONENT(HookRecorder, "test::HookRecorder");

HookRecorder& HookRecorder::Setup(HookLog log, std::string name) {
    m_Log = std::move(log);
    m_Name = std::move(name);
    return *this;
}

HookRecorder& HookRecorder::On(const std::string& hook, std::function<void(HookRecorder&)> fn) {
    m_Actions[hook] = std::move(fn);
    return *this;
}

HookRecorder& HookRecorder::RecordFrameHooks(bool record) {
    m_RecordFrame = record;
    return *this;
}

const std::string& HookRecorder::RecorderName() const {
    if (!m_Name.empty()) return m_Name;
    if (auto* o = SceneObjectOrNull()) return o->Name();
    return m_Name;
}

engine::Ref<HookRecorder> HookRecorder::Make(const std::string& objectName, HookLog log,
                                             std::function<void(HookRecorder&)> configure, bool active) {
    auto o = engine::SceneObject::Create(objectName);
    // Awake and OnEnable would run inside AddComponent, before Setup, so the
    // component is added to an inactive object first.
    o->SetActive(false);
    auto r = o->AddComponent<HookRecorder>();
    r->Setup(std::move(log));
    if (configure) configure(*r);
    if (active) o->SetActive(true);
    return r;
}

void HookRecorder::Hit(const std::string& text, const std::string& hook) {
    if (m_Log) m_Log->push_back(RecorderName() + ":" + text);
    auto it = m_Actions.find(hook.empty() ? text : hook);
    if (it != m_Actions.end() && it->second) {
        auto fn = it->second;
        fn(*this);
    }
}

}  // namespace test
