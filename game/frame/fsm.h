#pragma once
// The mirror of a character's animation state, and the animator state
// behaviours that feed it. States are enum values kept with their type, so a
// reader asking with another enum gets that enum's zero.
#include <optional>
#include <typeindex>

#include "engine/anim/state_behaviour.h"
#include "engine/base/exceptions.h"
#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/reflect/enum_info.h"

namespace Enums {
ENGINE_ENUM(TibbyState, (None, 0), (Idle, 1), (Walk, 2), (Joy, 3), (Sitting, 4), (WaitToyStay, 5),
            (FairyAttack, 6), (Yes, 7), (No, 8), (WaitToySitting, 9), (Playing, 10), (Reaction, 11))
ENGINE_ENUM(ZinnieState, (None, 0), (Idle, 1), (IdleBack, 2), (Walk, 3), (ToothClean, 4), (Joy, 5),
            (IdleBath, 6), (Yes, 7), (No, 8), (ApplyToothPaste, 9), (TowelBack, 10), (SoapBack, 11))
ENGINE_ENUM(MomState, (None, 0), (Idle, 1), (Walk, 2), (Bow, 3), (Dressing, 4), (Yes, 5), (No, 6),
            (HandWork, 7))
// No None: its zero is Idle.
ENGINE_ENUM(FatherState, (Idle, 0), (Run, 1), (CatchButterfly, 2), (Fall, 3), (Kitesurf, 4), (Yes, 5),
            (No, 6))
ENGINE_ENUM(GrandMaState, (None, 0), (Idle, 1), (Walk, 2), (CatchFruit, 3))
ENGINE_ENUM(GrandPaState, (None, 0), (Idle, 1), (Walk, 2), (WantDye, 3), (ShowTimer, 4))
}  // namespace Enums

class FSM : public engine::Behaviour {
public:
    struct StateValue {
        std::type_index type = typeid(void);
        int value = 0;
    };

    void SetState(std::type_index stateType, int enumval);
    template <class T>
    void SetState(T enumval) {
        SetState(typeid(T), static_cast<int>(enumval));
    }

    template <class T>
    T GetState() const {
        return Read<T>(m_State);
    }
    template <class T>
    T GetPrevState() const {
        return Read<T>(m_PrevState);
    }
    template <class T>
    T GetNextState() const {
        return Read<T>(m_NextState);
    }
    // The value is taken as the current state's enum; the type argument is
    // unused. Before any state, or with another enum, it throws and keeps the
    // pending state.
    template <class T>
    void SetNextState(std::type_index /*stateType*/, T enumval) {
        if (!m_EnumType) throw engine::ArgumentException("FSM: no current state type");
        if (*m_EnumType != std::type_index(typeid(T)))
            throw engine::InvalidCastException("FSM: the next state is not of the current state's enum");
        m_NextState = StateValue{*m_EnumType, static_cast<int>(enumval)};
    }

    std::optional<std::type_index> EnumType() const { return m_EnumType; }

    engine::SceneEvent<> OnStateChanged;

    void Fields(engine::FieldVisitor& v) override;

private:
    template <class T>
    static T Read(const std::optional<StateValue>& s) {
        if (s && s->type == std::type_index(typeid(T))) return static_cast<T>(s->value);
        return static_cast<T>(0);
    }

    std::optional<std::type_index> m_EnumType;
    std::optional<StateValue> m_State;
    std::optional<StateValue> m_PrevState;
    std::optional<StateValue> m_NextState;
};

template <class TEnum>
class StateMachineBehaviorBase : public engine::anim::StateBehaviour {
public:
    TEnum m_OnEnterState = static_cast<TEnum>(0);

    void Fields(engine::FieldVisitor& v) override { v("m_OnEnterState", m_OnEnterState); }
    void OnStateEnter(engine::anim::Animator& animator, const engine::anim::StateInfo&, int) override;
};

class TibbyStateMachineBehavior : public StateMachineBehaviorBase<Enums::TibbyState> {};
class ZinnieStateMachineBehavior : public StateMachineBehaviorBase<Enums::ZinnieState> {};
class MomStateMachineBehavior : public StateMachineBehaviorBase<Enums::MomState> {};
class DadStateMachineBehavior : public StateMachineBehaviorBase<Enums::FatherState> {};
class GrandMaStateMachineBehavior : public StateMachineBehaviorBase<Enums::GrandMaState> {};
class GrandPaStateMachineBehavior : public StateMachineBehaviorBase<Enums::GrandPaState> {};
