#pragma once
// What GrandPa's and GrandMa's last steps share: the light switch with its
// portrait hint, a finger and a spoken reminder every few seconds, one dim of
// the room per quest, and the end once the light is off.
#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"

class ActionItemBase;
class SwitchOffHelper;

class GrandLightStep : public MissionBase {
public:
    void Fields(engine::FieldVisitor& v) override;

    float m_TimeDelayForHelp = 5;
    engine::Ref<ActionItemBase> m_Switch;
    engine::Ref<SwitchOffHelper> m_SwitchOffHelper;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The switch answers taps; the portrait shows the way and reminders start.
    void OfferSwitch();
    // The room dims (once); the step ends when it has.
    void DimLight();

private:
    void EndQuest(const EventsContainer::OnLightOff&);
    engine::Routine Reminder();

    bool m_Dimming = false;
};
