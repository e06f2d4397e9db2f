#include "game/quests/grandma/bedtime.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/store/key_value_store.h"
#include "framework/core/next_frame_call.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/family.h"
#include "game/frame/items.h"
#include "game/frame/light_switch.h"
#include "game/quests/grandpa/voice_lines.h"
#include "game/tutorials/hints.h"
#include "game/widgets/small_widgets.h"

ENGINE_COMPONENT(GrandmotherMissionEnd, "GrandmotherMissionEnd");
ENGINE_METHOD(GrandmotherMissionEnd, TapSwitch);

using engine::Ref;

void GrandmotherMissionEnd::Fields(engine::FieldVisitor& v) {
    v("m_EndPosition", m_EndPosition);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
    v("m_Switch", m_Switch);
    v("m_SwitchOffHelper", m_SwitchOffHelper);
}

void GrandmotherMissionEnd::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnLightOff>(this, {this, &GrandmotherMissionEnd::EndQuest});
}

void GrandmotherMissionEnd::OnDisable() { EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this); }

void GrandmotherMissionEnd::Mission() {
    GrandVoice::Say(m_Voice, "ts_dz-94");
    auto grandma = Characters::GrandMa::instance;
    if (!grandma || !m_EndPosition) {
        engine::Log::Error("GrandmotherMissionEnd: GrandMa or her end point is missing.");
        return;
    }
    const engine::Vector3 end = m_EndPosition->Position();
    grandma->SetMoveType(Character::MoveType::Walk).SetTarget({end.x, end.y}).SetMoveSpeed(2, 1.5f).Play();
    Ref<GrandmotherMissionEnd> self(this);
    grandma->OnComplete([self] {
        if (self && !self->IsEnd()) self->Arrived();
    });
}

void GrandmotherMissionEnd::Arrived() {
    engine::Store().SetInt(engine::EnumInfo<Enums::Characters>::Name(Enums::Characters::Grandma) + "Sleep", 1);
    Zell::NextFrameCall::SavePrefs();
    GrandVoice::Say(m_Voice, "ts_dz-95");
    m_NeedTapLamp = true;
    if (m_Switch) m_Switch->SetClick(true);
    ReloadCoroutine(Helper());
    if (m_SwitchOffHelper) m_SwitchOffHelper->Helper();
}

engine::Routine GrandmotherMissionEnd::Helper() {
    while (true) {
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        if (m_Switch) FingerHelper::Show(0, m_Switch->GetTransform().Position(), 45, 1);
        GrandVoice::Say(m_Voice, "ts_dz-21");
    }
}

void GrandmotherMissionEnd::TapSwitch() {
    if (!m_NeedTapLamp) return;
    // The room dims once, so one light-off reaches the bus.
    m_NeedTapLamp = false;
    DisableHelperCoroutine();
    FingerHelper::Hide();
    if (LampLightControl::instance)
        LampLightControl::instance->DisableLight();
    else
        engine::Log::Error("GrandmotherMissionEnd: the room has no light control.");
}

void GrandmotherMissionEnd::EndQuest(const EventsContainer::OnLightOff&) {
    if (!IsEnd()) End();
}
