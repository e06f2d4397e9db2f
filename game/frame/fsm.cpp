/*
 * Keeps an FSM component in step with the animator on the same object. Entering an animator state
 * hands the behaviour's configured enum value to SetState, which moves the current state to
 * previous and stores the new one. Listeners are called last, so they read the updated states.
 */
#include "game/frame/fsm.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"

ENGINE_COMPONENT(FSM, "FSM");
ENGINE_STATE_BEHAVIOUR(TibbyStateMachineBehavior, "TibbyStateMachineBehavior");
ENGINE_STATE_BEHAVIOUR(ZinnieStateMachineBehavior, "ZinnieStateMachineBehavior");
ENGINE_STATE_BEHAVIOUR(MomStateMachineBehavior, "MomStateMachineBehavior");
ENGINE_STATE_BEHAVIOUR(DadStateMachineBehavior, "DadStateMachineBehavior");
ENGINE_STATE_BEHAVIOUR(GrandMaStateMachineBehavior, "GrandMaStateMachineBehavior");
ENGINE_STATE_BEHAVIOUR(GrandPaStateMachineBehavior, "GrandPaStateMachineBehavior");

void FSM::SetState(std::type_index stateType, int enumval) {
    m_PrevState = m_State;
    m_EnumType = stateType;
    m_State = StateValue{stateType, enumval};
    // Only arrival at the exact pending type and value clears it: with Walk pending, entering Idle
    // first leaves Walk pending.
    if (m_NextState && m_NextState->type == stateType && m_NextState->value == enumval) m_NextState.reset();
    OnStateChanged.Invoke();
}

void FSM::Fields(engine::FieldVisitor& v) {
    v("OnStateChanged", OnStateChanged);
}

template <class TEnum>
void StateMachineBehaviorBase<TEnum>::OnStateEnter(engine::anim::Animator& animator,
                                                   const engine::anim::StateInfo&, int) {
    if (auto fsm = animator.GetSceneObject().GetComponent<FSM>(); fsm.IsSet())
        fsm->SetState(typeid(TEnum), static_cast<int>(m_OnEnterState));
}

// The template's body sits in this source file, so a new state enum needs its own line here to
// link.
template class StateMachineBehaviorBase<Enums::TibbyState>;
template class StateMachineBehaviorBase<Enums::ZinnieState>;
template class StateMachineBehaviorBase<Enums::MomState>;
template class StateMachineBehaviorBase<Enums::FatherState>;
template class StateMachineBehaviorBase<Enums::GrandMaState>;
template class StateMachineBehaviorBase<Enums::GrandPaState>;
