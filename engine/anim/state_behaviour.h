#pragma once
// Behaviours on animator states, made per animator per state from the
// controller's data (type name + fields):
//
//   class RandomIdle : public engine::anim::StateBehaviour {
//       void Fields(engine::FieldVisitor& v) override { v("count", count); }
//       void OnStateMachineEnter(engine::anim::Animator& a, int) override { a.SetInteger("RandomValue", ...);
//       } int count = 3;
//   };
//   ENGINE_STATE_BEHAVIOUR(RandomIdle, "Zell::RandomIdle");   // in a .cpp
#include <string>
#include <string_view>

#include "engine/anim/controller.h"
#include "engine/reflect/registry.h"

namespace engine {
class FieldVisitor;
}

namespace engine::anim {

class Animator;

class StateInfo {
public:
    StateInfo() = default;
    StateInfo(const StateData* state, float normalisedTime, float length, float speed)
        : m_State(state), m_NormalisedTime(normalisedTime), m_Length(length), m_Speed(speed) {}

    // The short name ("Idle") or the full path ("Base Layer.Idle").
    bool Is(std::string_view name) const;
    bool HasTag(std::string_view tag) const { return m_State && m_State->tag == tag; }
    int Hash() const { return m_State ? m_State->nameHash : 0; }
    int FullPathHash() const { return m_State ? m_State->fullPathHash : 0; }
    int TagHash() const { return m_State ? m_State->tagHash : 0; }
    const std::string& Name() const;
    // Whole cycles plus the fraction of the current one.
    float NormalisedTime() const { return m_NormalisedTime; }
    // Seconds of one cycle.
    float Length() const { return m_Length; }
    float Speed() const { return m_Speed; }
    bool IsSet() const { return m_State != nullptr; }

private:
    const StateData* m_State = nullptr;
    float m_NormalisedTime = 0;
    float m_Length = 0;
    float m_Speed = 1;
};

class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void Fields(FieldVisitor&) {}
    virtual void OnStateEnter(Animator&, const StateInfo&, int /*layer*/) {}
    virtual void OnStateUpdate(Animator&, const StateInfo&, int /*layer*/) {}
    virtual void OnStateExit(Animator&, const StateInfo&, int /*layer*/) {}
    // On a sub-state machine: before its entry transitions pick a state.
    virtual void OnStateMachineEnter(Animator&, int /*pathHash*/) {}
    virtual void OnStateMachineExit(Animator&, int /*pathHash*/) {}
};

using StateBehaviourRegistry = Registry<StateBehaviour>;

}  // namespace engine::anim

#define ENGINE_STATE_BEHAVIOUR(Type, Name) ENGINE_REGISTER(::engine::anim::StateBehaviourRegistry, Type, Name)
