/*
 * Hooks end up in Hit, which writes one line to a log and then runs the action stored for that
 * hook, if there is one. The log is the one given to Setup or, when that is null, a default shared
 * by the whole process. Setup and On affect only hooks that arrive after them, which is why Make
 * adds the recorder to an inactive object and activates it last.
 */
#include "tests/support/hook_recorder.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"

namespace test {

ENGINE_COMPONENT(HookRecorder, "test::HookRecorder");

namespace {
HookLog g_DefaultLog;
ENGINE_STATIC_RESET([] { g_DefaultLog.reset(); });
}  // namespace

void HookRecorder::SetDefaultLog(HookLog log) {
    g_DefaultLog = std::move(log);
}

void HookRecorder::Fields(engine::FieldVisitor& v) {
    v("m_Name", m_Name);
    v("m_RecordFrameHooks", m_RecordFrame);
}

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
    // With neither log set the line is dropped, but the action below still runs.
    if (HookLog& log = m_Log ? m_Log : g_DefaultLog) log->push_back(RecorderName() + ":" + text);
    // OnApplicationPause(true) is logged with its argument yet looked up as "OnApplicationPause",
    // so one action serves both values.
    auto it = m_Actions.find(hook.empty() ? text : hook);
    if (it != m_Actions.end() && it->second) {
        // Runs a copy, because the action may call On for this same hook and replace the stored
        // function while it executes.
        auto fn = it->second;
        fn(*this);
    }
}

}  // namespace test
