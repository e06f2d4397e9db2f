/*
 * Declares the pyjama items, the controller that lists them, and the mission steps that use them.
 * Items and step are tied together by event records: OnHelperCall and OnHelperOff reach a pair,
 * while OnPickPajamas and OnLightOff are handled by the step. The step moves between two states,
 * first the choice and then the switch, and keeps Refs to the scene objects it needs.
 */
#pragma once
// The end of Tibby Star's evening: the pyjamas she wishes for, her walk to
// the light switch, lights out, and the step that marks her quest as done.
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

class SwitchOffHelper;

class TibbyStarPajamas : public ActionItemBase {
public:
    int Skin = -1;
    bool IsTibbyWants = false;

    void Action() override;
    void HelperCall(const EventsContainer::OnHelperCall<TibbyStarPajamas>& record);
    void HelperDisable(const EventsContainer::OnHelperOff<TibbyStarPajamas>& record);
    engine::tween::Tween MoveToPosition(float x, float y, float duration);
    // Asks the tween itself instead of a separate flag, so a pulse that has ended reads as false
    // with nothing to reset.
    bool IsPulsing() const { return m_HelperTween.IsActive(); }

    void Fields(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::tween::Tween m_HelperTween;
};

class TibbyStarPajamasController : public engine::Behaviour {
public:
    static engine::Ref<TibbyStarPajamasController> instance;

    std::vector<engine::Ref<TibbyStarPajamas>> pajamas;

    // The index is 0 from the start, so a 0 alone does not prove that a choice was made.
    int IndexPajamasTibbyWants() const { return m_IndexPajamasTibbyWants; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

private:
    int m_IndexPajamasTibbyWants = 0;
};

// TSFunAnimation::Action compares the current mission with exactly this type and gives no reaction
// while it runs.
class TibbyStarMissionChoicePajamas : public MissionBase {
public:
    // The numbers are written out, so changing the order of the names does not change their
    // values.
    ENGINE_NESTED_ENUM(State, (ChoicePajamas, 0), (TurnOff, 1))

    float m_TimeDelayForHelp = 10;
    State m_CurrentState = State::ChoicePajamas;
    std::vector<engine::Ref<engine::ParticleSystem>> m_SwitchSkinParticle;
    engine::Ref<ActionItemBase> m_Switch;
    engine::Ref<SwitchOffHelper> m_SwitchOffHelper;
    bool m_TibbyReadyToWear = false;
    engine::Ref<engine::Transform> m_NearChairPosition;
    // Where she walks to reach the switch.
    float m_SwitchX = 14;

    void Mission() override;
    void TakePajamas(const EventsContainer::OnPickPajamas& record);
    // The switch's tap calls it.
    void LightOff();
    void EndQuest(const EventsContainer::OnLightOff& record);

    void Fields(engine::FieldVisitor& v) override;

    void Awake() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Both hints are member coroutines that work on this object, so the step must outlive a
    // suspended one.
    engine::Routine PajamasHint();
    engine::Routine SwitchHint();
    void Dressed(engine::Ref<TibbyStarPajamas> pair, engine::Vector3 body);
    void AtTheSwitch();

    bool m_LightOff = false;
};

namespace Dozeland::Tibby {

class TibbyStarMissionCompletedSave : public MissionBase {
public:
    void Mission() override;
};

}  // namespace Dozeland::Tibby
