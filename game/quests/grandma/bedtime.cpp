/*
 * Sends GrandMa to her end point, stores her sleep flag on arrival and only then lets the switch
 * dim the light. Control passes from Mission to Arrived through her movement callback, and from
 * there to TapSwitch through m_NeedTapLamp.
 */
#include "game/quests/grandma/bedtime.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/store/key_value_store.h"
#include "framework/core/next_frame_call.h"
#include "game/frame/characters.h"
#include "game/frame/family.h"
#include "game/quests/grandpa/voice_lines.h"

ENGINE_COMPONENT(GrandmotherMissionEnd, "GrandmotherMissionEnd");
ENGINE_METHOD(GrandmotherMissionEnd, TapSwitch);

using engine::Ref;

void GrandmotherMissionEnd::Fields(engine::FieldVisitor& v) {
    GrandLightStep::Fields(v);
    v("m_EndPosition", m_EndPosition);
}

void GrandmotherMissionEnd::Mission() {
    GrandVoice::Say(m_Voice, "ts_dz-94");
    auto grandma = Characters::GrandMa::instance;
    if (!grandma || !m_EndPosition) {
        engine::Log::Error("GrandmotherMissionEnd: GrandMa or her end point is missing.");
        // Without her or the end point no walk starts, so Arrived isn't reached and the switch
        // stays inactive.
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
    // Raised before the switch is offered, so even an immediate tap counts.
    m_NeedTapLamp = true;
    OfferSwitch();
}

void GrandmotherMissionEnd::TapSwitch() {
    if (!m_NeedTapLamp) return;
    // Cleared first, so a second tap doesn't dim the light again.
    m_NeedTapLamp = false;
    DimLight();
}
