/*
 * Ends a step through the room's light. OfferSwitch opens the switch to taps and starts the
 * reminders; DimLight, called on the tap, silences them and asks the light control to go dark. The
 * step does not end there but when OnLightOff comes back over the event bus.
 */
#include "game/quests/grandpa/light_step.h"

#include "engine/base/log.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/items.h"
#include "game/frame/light_switch.h"
#include "game/quests/grandpa/voice_lines.h"
#include "game/tutorials/hints.h"
#include "game/widgets/small_widgets.h"

void GrandLightStep::Fields(engine::FieldVisitor& v) {
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_Switch", m_Switch);
    v("m_SwitchOffHelper", m_SwitchOffHelper);
}

void GrandLightStep::OnEnable() {
    MissionBase::OnEnable();
    // The listener reacts to every OnLightOff while the step is enabled, whoever caused it.
    EventAggregator::AddListener<EventsContainer::OnLightOff>(this, {this, &GrandLightStep::EndQuest});
}

void GrandLightStep::OnDisable() { EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this); }

void GrandLightStep::OfferSwitch() {
    if (m_Switch) m_Switch->SetClick(true);
    ReloadCoroutine(Reminder());
    if (m_SwitchOffHelper) m_SwitchOffHelper->Helper();
}

engine::Routine GrandLightStep::Reminder() {
    while (true) {
        // Waiting first gives the player one full delay before the finger appears.
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        if (m_Switch) FingerHelper::Show(0, m_Switch->GetTransform().Position(), 45, 1);
        GrandVoice::Say(m_Voice, "ts_dz-21");
    }
}

void GrandLightStep::DimLight() {
    // One dim, so one light-off reaches the bus.
    if (m_Dimming) return;
    // Nothing here resets this flag, so later taps do nothing.
    m_Dimming = true;
    FingerHelper::Hide();
    DisableHelperCoroutine();
    if (LampLightControl::instance)
        LampLightControl::instance->DisableLight();
    else
        engine::Log::Error(Name() + ": the room has no light control.");
}

void GrandLightStep::EndQuest(const EventsContainer::OnLightOff&) {
    // The event may arrive after the end, and End must not run twice.
    if (!IsEnd()) End();
}
