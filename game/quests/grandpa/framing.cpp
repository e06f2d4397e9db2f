/*
 * Carries the painted canvas through the end of the quest, then hands over to the light. Mission
 * brings the canvas forward and slides in the frame panel; SelectFrame puts a picture on it and
 * reveals the confirm button; Confirm closes the choice and flies the canvas to the right hand,
 * after which GoToBed starts the walk, stores the sleep flag and ends the step. Each stage starts
 * from the completion of the one before, so a callback that does not run stops the chain. The
 * light step only joins its tap and its first line to the shared switch logic.
 */
#include "game/quests/grandpa/framing.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/next_frame_call.h"
#include "game/frame/characters.h"
#include "game/frame/coroutine_extensions.h"
#include "game/frame/family.h"
#include "game/frame/layer_controller.h"
#include "game/quests/grandpa/voice_lines.h"

ENGINE_COMPONENT(GranddadMissionFrame, "GranddadMissionFrame");
ENGINE_COMPONENT(GranddadMissionTurnOff, "GranddadMissionTurnOff");
// Buttons are wired to these methods, so a rename here has to be matched in that wiring.
ENGINE_METHOD(GranddadMissionFrame, SelectFrame);
ENGINE_METHOD(GranddadMissionFrame, Confirm);
ENGINE_METHOD(GranddadMissionTurnOff, LightOff);

namespace tw = engine::tween;
using engine::Ref;

namespace {
void Click() { Zell::AudioController::PlaySound("Button - Click", Zell::StreamGroup::FX, 1, false); }
}  // namespace

// ---- framing ----

void GranddadMissionFrame::Fields(engine::FieldVisitor& v) {
    // The two start positions are not listed, because Awake measures them from the scene layout.
    v("m_Frame", m_Frame);
    v("m_Canvas", m_Canvas);
    v("m_EndPosition", m_EndPosition);
    v("m_UI", m_UI);
    v("m_ConfirmButton", m_ConfirmButton);
    v("m_ShowPositionUI", m_ShowPositionUI);
    v("m_ShowPositionConfirmButton", m_ShowPositionConfirmButton);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
}

void GranddadMissionFrame::Awake() {
    // The panels' places in the scene are their resting places. They are read before Mission or
    // SelectFrame moves anything, since Confirm slides both panels back to them.
    if (m_UI) m_StartPositionPanel = m_UI->AnchoredPosition();
    if (m_ConfirmButton) m_StartPositionConfirmButton = m_ConfirmButton->AnchoredPosition();
}

void GranddadMissionFrame::Mission() {
    if (!m_Canvas) {
        engine::Log::Error("GranddadMissionFrame: the scene gives no canvas.");
        return;
    }
    // Without a parent the canvas no longer follows another object while it is shown and carried;
    // it gets a new parent, the hand, at the end of its flight.
    m_Canvas->SetParent(nullptr, true);
    LayerController::SetOrderInLayer(m_Canvas->GetSceneObject(), 2000, LayerController::LayerDirection::Min);
    GrandVoice::Say(m_Voice, "ts_dz-103");
    ReloadCoroutine(Helper());
    Ref<GranddadMissionFrame> self(this);
    tw::Scale(*m_Canvas, 1.8f, 1.5f);
    // The panel waits for the canvas to arrive, so the choice appears 1.5 seconds after the start.
    // The component may be gone by then, hence the check on self.
    tw::Move(*m_Canvas, {0, 0.4f, 0}, 1.5f).OnComplete([self] {
        if (self && self->m_UI) tw::AnchorPos(*self->m_UI, self->m_ShowPositionUI, 1.5f);
    });
}

// Has no exit of its own: it repeats until Confirm stops it. The wait comes first, so with the
// default of 4 seconds the reminders fall due at 4, 8 and 12 seconds.
engine::Routine GranddadMissionFrame::Helper() {
    while (true) {
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        GrandVoice::Say(m_Voice, "ts_dz-104");
    }
}

void GranddadMissionFrame::SelectFrame(Ref<engine::Sprite> frame) {
    Click();
    // The button still clicks after confirmation, but the frame can no longer change. Before that
    // the player may choose as often as they like, and the last picture stays.
    if (m_Confirmed) return;
    if (m_Frame) m_Frame->SetSprite(frame);
    m_IsSelectedFrame = true;
    if (m_ConfirmButton) tw::AnchorPos(*m_ConfirmButton, m_ShowPositionConfirmButton, 1);
}

void GranddadMissionFrame::Confirm() {
    Click();
    // One confirmation: the canvas goes to the hand once.
    if (!m_IsSelectedFrame || m_Confirmed) return;
    // Set before the tweens start, this flag blocks both a second confirmation and a late change
    // of frame.
    m_Confirmed = true;
    GrandVoice::SayLines(m_Voice, {"ts_dz-105", "ts_dz-106"}, {1, 0.5f});
    DisableHelperCoroutine();
    if (m_ConfirmButton) tw::AnchorPos(*m_ConfirmButton, m_StartPositionConfirmButton, 1);
    if (m_UI) tw::AnchorPos(*m_UI, m_StartPositionPanel, 1.5f);
    auto grandpa = Characters::GrandPa::instance;
    Ref<engine::Transform> hand = grandpa ? grandpa->GetLimb(Character::Limbs::RightHand) : Ref<engine::Transform>();
    // A missing canvas or hand costs only the flight: GrandPa is still sent to bed, so the step
    // can reach its end.
    if (!m_Canvas || !hand) {
        engine::Log::Error("GranddadMissionFrame: no canvas or no hand of GrandPa to carry it.");
        GoToBed();
        return;
    }
    Ref<GranddadMissionFrame> self(this);
    tw::Scale(*m_Canvas, 0.25f, 1.5f);
    // The target is the hand's position at this moment. If the hand moves during the flight, the
    // zero local position set after parenting closes the gap.
    tw::Move(*m_Canvas, hand->Position(), 1.5f).OnComplete([self, hand] {
        if (!self || !self->m_Canvas || !hand) return;
        engine::Transform& canvas = *self->m_Canvas;
        // The canvas takes an order one above the hand's sprite, for example 41 for a hand at 40.
        // Without that sprite it keeps the order of 2000 from Mission.
        if (auto grandpa = Characters::GrandPa::instance)
            if (auto sprite = grandpa->GetSpriteRenderer(Character::Limbs::RightHand))
                LayerController::SetOrderInLayer(canvas.GetSceneObject(), sprite->SortingOrder() + 1,
                                                 LayerController::LayerDirection::Min);
        canvas.SetParent(hand.Get(), true);
        canvas.SetLocalPosition({0, 0, 0});
        // The angles are local to the hand, so its own local turn is added once more: a hand at 30
        // degrees around z gives the canvas a local 120.
        canvas.SetLocalEulerAngles(hand->LocalEulerAngles() + engine::Vector3{0, 0, 90});
        self->GoToBed();
    });
}

void GranddadMissionFrame::GoToBed() {
    auto grandpa = Characters::GrandPa::instance;
    if (!grandpa || !m_EndPosition) {
        engine::Log::Error("GranddadMissionFrame: GrandPa or his end point is missing.");
        return;
    }
    Ref<GranddadMissionFrame> self(this);
    grandpa->SetTarget(*m_EndPosition).Play();
    grandpa->OnComplete([self] {
        // An arrival after the step has ended must neither store the flag nor end it again.
        if (!self || self->IsEnd()) return;
        // Stored before the pause of 1.5 seconds, so the flag is already set when End runs.
        engine::Store().SetInt(engine::EnumInfo<Enums::Characters>::Name(Enums::Characters::Grandpa) + "Sleep", 1);
        Zell::NextFrameCall::SavePrefs();
        CoroutineExtensions::DelayedCall(*self, 1.5f, [self] {
            if (self) self->End();
        });
    });
}

// ---- the light ----

void GranddadMissionTurnOff::Mission() {
    OfferSwitch();
    GrandVoice::Say(m_Voice, "ts_dz-32");
}

void GranddadMissionTurnOff::LightOff() {
    // A disabled step no longer listens for the light going off and could not end from it, so its
    // taps are ignored.
    if (IsActiveAndEnabled()) DimLight();
}
