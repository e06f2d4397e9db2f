/*
 * Lets code react to animation clip events by name. At start a handler redirects the events of its
 * animator's clips to one method, EventHandler, which uses each event's string parameter as the
 * key into two maps: lasting actions and one-shot ones. The other two components are independent
 * of this: one sets animator parameters once at start, the other counts idle cycles to trigger a
 * bird's actions.
 */
#include "game/frame/animation_events.h"

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"

ENGINE_COMPONENT(AnimationEventHandler, "AnimationEventHandler");
ENGINE_COMPONENT(AnimatorInitParams, "AnimatorInitParams");
ENGINE_COMPONENT(BirdController, "BirdController");
ENGINE_METHOD(AnimationEventHandler, EventHandler);
ENGINE_METHOD(BirdController, AnimationCycle);
ENGINE_METHOD(BirdController, GetOut);

namespace {
// Must stay equal to the method name registered with ENGINE_METHOD above, since rewritten events
// carry it as their function name.
const char* const kReceiver = "EventHandler";
// Shared by the handlers and appended to on each rewrite, so a name used by two events is listed
// twice.
std::vector<std::string> s_AnimationEvents;
ENGINE_STATIC_RESET([] { s_AnimationEvents.clear(); });
}  // namespace

const std::vector<std::string>& AnimationEventHandler::AnimationEvents() {
    return s_AnimationEvents;
}

void AnimationEventHandler::Fields(engine::FieldVisitor& v) {
    v("m_Animator", m_Animator);
}

// Every handler rewrites its own animator's clips (the rewrite is idempotent):
// a run-wide "done" flag left later characters' clips unrouted.
void AnimationEventHandler::Start() {
    if (!m_Animator) return;
    if (&m_Animator->GetSceneObject() != &GetSceneObject())
        engine::Log::Warning("AnimationEventHandler on '" + Name() + "': its animator is on '" + m_Animator->Name() +
                             "', whose clip events reach only components beside that animator");
    for (const auto& clip : m_Animator->Clips()) {
        if (!clip) continue;
        // A copy: the edits reach the clip only through SetEvents below.
        std::vector<engine::anim::AnimationEvent> events = clip->Events();
        bool changed = false;
        for (auto& e : events) {
            // Already routed, perhaps by another handler whose animator uses the same clip;
            // skipping it keeps its name from being listed again.
            if (e.functionName == kReceiver) continue;
            e.functionName = kReceiver;
            s_AnimationEvents.push_back(e.stringParameter);
            changed = true;
        }
        if (changed) clip->SetEvents(std::move(events));
    }
}

void AnimationEventHandler::AddEvent(const std::string& eventName, engine::Action<> action) {
    if (m_Events.count(eventName))
        throw engine::ArgumentException("An item with the same key has already been added. Key: " + eventName);
    m_Events.emplace(eventName, std::move(action));
}

void AnimationEventHandler::AddEventOnceExecution(const std::string& eventName, engine::Action<> action) {
    // Assignment replaces silently, unlike AddEvent, which throws on a name already present.
    m_EventsOnceExecution[eventName] = std::move(action);
}

void AnimationEventHandler::RemoveEvent(const std::string& eventName) {
    m_Events.erase(eventName);
}

bool AnimationEventHandler::HasEventWithKey(const std::string& key) const {
    return m_Events.count(key) != 0;
}

// A lasting action wins: while one is registered, a one-shot of the same name waits unused. A name
// found in neither map is ignored.
void AnimationEventHandler::EventHandler(std::string eventName) {
    if (auto it = m_Events.find(eventName); it != m_Events.end()) {
        // Copied so that the action may remove its own entry while it runs without destroying the
        // function being executed.
        engine::Action<> action = it->second;
        if (action) action();
        return;
    }
    if (auto it = m_EventsOnceExecution.find(eventName); it != m_EventsOnceExecution.end()) {
        engine::Action<> action = it->second;
        if (action) action();
        // Removed after the run: a one-shot set by the action itself is lost too.
        m_EventsOnceExecution.erase(eventName);
    }
}

void AnimatorInitParams::Parameter::Fields(engine::FieldVisitor& v) {
    v("m_Name", m_Name);
    v("m_ParameterType", m_ParameterType);
    v("m_MinRandomRange", m_MinRandomRange);
    v("m_MaxRandomRange", m_MaxRandomRange);
}

void AnimatorInitParams::Parameter::SetParameter(engine::anim::Animator& animator) const {
    switch (m_ParameterType) {
        // Offset and Float are handled alike, with a value drawn from the range; a Trigger ignores
        // the range.
        case ParameterType::Offset:
        case ParameterType::Float:
            animator.SetFloat(m_Name, engine::Random::Range(m_MinRandomRange, m_MaxRandomRange));
            break;
        case ParameterType::Trigger:
            animator.SetTrigger(m_Name);
            break;
    }
}

void AnimatorInitParams::Fields(engine::FieldVisitor& v) {
    v("m_Animator", m_Animator);
    v("m_Parameters", m_Parameters);
}

void AnimatorInitParams::Start() {
    if (!m_Animator) return;
    for (const auto& p : m_Parameters) p.SetParameter(*m_Animator);
}

void BirdController::Fields(engine::FieldVisitor& v) {
    v("ActionCount", ActionCount);
}

void BirdController::Awake() {
    m_animator = GetSceneObject().GetComponent<engine::anim::Animator>();
}

// Acts on every second call: the first raises the counter from 0 to 1 and leaves, the second finds
// 1, resets it to 0 and fires.
void BirdController::AnimationCycle() {
    const bool second = m_idleCycles == 1;
    ++m_idleCycles;
    if (!second || !m_animator) return;
    m_idleCycles = 0;
    // Set ahead of the trigger so that the new index is in place when the animator reacts to it.
    m_animator->SetInteger("ActionIndex", engine::Random::Range(0, ActionCount));
    m_animator->SetTrigger("Action");
}

void BirdController::GetOut() {
    if (m_animator) m_animator->SetTrigger("FlyOut");
}
