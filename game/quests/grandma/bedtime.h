#pragma once
// The end of GrandMa's quest: she walks to bed (her sleep flag is stored on
// arrival) and the player switches the light off.
#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"

namespace engine {
class Transform;
}
class ActionItemBase;
class SwitchOffHelper;

class GrandmotherMissionEnd : public MissionBase {
public:
    void Mission() override;
    // Wired to the switch's tap.
    void TapSwitch();
    bool NeedTapLamp() const { return m_NeedTapLamp; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_EndPosition;
    float m_TimeDelayForHelp = 5;
    bool m_NeedTapLamp = false;
    engine::Ref<ActionItemBase> m_Switch;
    engine::Ref<SwitchOffHelper> m_SwitchOffHelper;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Arrived();
    void EndQuest(const EventsContainer::OnLightOff&);
    engine::Routine Helper();
};
