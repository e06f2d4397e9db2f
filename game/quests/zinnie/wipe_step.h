/*
 * Declares the step that takes her from wiping to switching off the light. Picked items drive the
 * first half and the switch the second, with the private GoToBed joining them once no item is
 * wanted.
 */
#pragma once
// Last bathroom step: towels, night clothes behind the curtain, her last
// spot, the sleep flag, and the light switch.
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine
class ActionItemBase;
class Curtain;
class SwitchOffHelper;

class ZinnieMissionWipe : public MissionBase {
public:
    // TurnOff lasts only from her arrival at the last spot until LightOff runs; Wipe is the state
    // both before and after it.
    ENGINE_NESTED_ENUM(State, (Wipe, 0), (TurnOff, 1))

    void Mission() override;
    void PickInteractiveItem(const EventsContainer::OnPickInteractiveItem& e);
    void EndQuest(const EventsContainer::OnLightOff& e);
    // Wired to the switch's click.
    void LightOff();
    State CurrentState() const { return m_CurrentState; }
    bool CanUse() const { return m_CanUse; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_TransformToGo;
    engine::Ref<engine::Transform> m_TransformToWipe;
    engine::Ref<engine::ParticleSystem> m_BlobPatricle;
    engine::Ref<Curtain> m_BathCurtain;
    // Seconds of waiting before a hint, used for the wanted item and later for the lamp.
    float m_TimeDelayForHelp = 10;
    // Made clickable when she arrives and unclickable again by LightOff.
    engine::Ref<ActionItemBase> m_Switch;
    engine::Ref<SwitchOffHelper> m_SwitchOffHelper;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine LampHelpTimer();
    void GoToBed();

    State m_CurrentState = State::Wipe;
    // Copies of the two markers' x and y, taken in Awake.
    engine::Vector2 m_PositionToGo{};
    engine::Vector2 m_PositionToWipe{};
    // Gate for picked items: opened by Mission, closed while one is being used.
    bool m_CanUse = false;
};
