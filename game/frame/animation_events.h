#pragma once
// Clip events routed to code by name, and two small animator helpers.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/reflect/enum_info.h"

namespace engine::anim {
class Animator;
}

// Sits on the animator's object: clip events reach the components of the
// animator that plays them, so each handler hears only its own animator.
class AnimationEventHandler : public engine::Behaviour {
public:
    // Throws ArgumentException when the name already has a persistent action.
    void AddEvent(const std::string& eventName, engine::Action<> action);
    // Replaces an earlier one-shot action of the name.
    void AddEventOnceExecution(const std::string& eventName, engine::Action<> action);
    void RemoveEvent(const std::string& eventName);
    bool HasEventWithKey(const std::string& key) const;

    // The receiver every rewritten clip event calls; public only for the
    // event registry.
    void EventHandler(std::string eventName);

    // Names of every clip event rewritten in this run.
    static const std::vector<std::string>& AnimationEvents();

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Ref<engine::anim::Animator> m_Animator;

private:
    std::map<std::string, engine::Action<>> m_Events;
    std::map<std::string, engine::Action<>> m_EventsOnceExecution;
};

// Sets chosen animator parameters to random values when it starts, so equal
// props do not move in step.
class AnimatorInitParams : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(ParameterType, (Offset, 0), (Float, 1), (Trigger, 2))

    struct Parameter {
        std::string m_Name;
        ParameterType m_ParameterType = ParameterType::Float;
        float m_MinRandomRange = 0.5f;
        float m_MaxRandomRange = 1;

        void SetParameter(engine::anim::Animator& animator) const;
        void Fields(engine::FieldVisitor& v);
    };

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Ref<engine::anim::Animator> m_Animator;
    std::vector<Parameter> m_Parameters;
};

// The decorative bird: a random idle action every second idle cycle.
class BirdController : public engine::Behaviour {
public:
    int ActionCount = 3;

    // Called by the idle clip's cycle event.
    void AnimationCycle();
    void GetOut();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

private:
    engine::Ref<engine::anim::Animator> m_animator;
    int m_idleCycles = 0;
};
