/*
 * Runs the sponge-and-rinse step. Mission puts foam on the head, lets the sponge follow the finger
 * and switches on the erase mask; rubbing then calls Washing, and the mask's completion calls
 * CompletePainting, which opens the Watering state. Only from then on does a tap on the crane
 * start the rinse, whose completion action ends the step. The sponge, mask, bubbles and wish cloud
 * are reached through static instances, and whichever is absent is skipped.
 */
#include "game/quests/zinnie/washing_step.h"

#include "engine/anim/animator.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/fsm.h"
#include "game/quests/zinnie/bath_common.h"
#include "game/quests/zinnie/soap_bubbles.h"
#include "game/quests/zinnie/washcloth_step.h"
#include "game/widgets/draw_erase_mask.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(ZinnieMissionWashing, "ZinnieMissionWashing");
ENGINE_COMPONENT(Sponge, "Sponge");
ENGINE_METHOD(ZinnieMissionWashing, Washing);
ENGINE_METHOD(Sponge, SetMove);

engine::Ref<Sponge> Sponge::instance;
// A static outlives the component it refers to, so it is cleared together with the other statics.
ENGINE_STATIC_RESET([] { Sponge::instance.Reset(); });

namespace tw = engine::tween;
using Mask = DrawAndErase::ControllerMask;

// ---- the step ----

void ZinnieMissionWashing::Fields(engine::FieldVisitor& v) {
    v("m_Foam", m_Foam);
    v("m_HeadBone", m_HeadBone);
    v("m_ParticleBubble", m_ParticleBubble);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
}

void ZinnieMissionWashing::OnEnable() {
    MissionBase::OnEnable();
    // The handlers hold this Ref and test it, so a call that arrives after the step is gone does
    // nothing.
    engine::Ref<ZinnieMissionWashing> self(this);
    EventAggregator::AddListener<EventsContainer::OnTapCrane>(this, [self](const auto& e) {
        if (self) self->TapCrane(e);
    });
    if (auto mask = Mask::instance) {
        // Kept in a member so that OnDisable can hand the mask the same action to remove.
        m_OnMaskComplete = engine::Action<>([self] {
            if (self) self->CompletePainting();
        });
        mask->OnComplete.Add(m_OnMaskComplete);
    }
}

void ZinnieMissionWashing::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnTapCrane>(this);
    if (auto mask = Mask::instance) mask->OnComplete.Remove(m_OnMaskComplete);
    m_OnMaskComplete = {};
}

void ZinnieMissionWashing::Mission() {
    if (auto bubbles = InteractiveBubbleController::instance) bubbles->StartSpawn();
    if (m_Foam) {
        auto& foam = m_Foam->GetSceneObject();
        foam.SetActive(true);
        // The parent is set before the local position because that position is measured from it:
        // the foam ends up 1.5 units along the bone's own y axis. Without a bone the offset counts
        // from the parent the foam already has.
        if (m_HeadBone) foam.GetTransform().SetParent(m_HeadBone.Get(), true);
        foam.GetTransform().SetLocalPosition({0, 1.5f, 0});
    }
    if (auto sponge = Sponge::instance) sponge->SetMove(true);
    if (auto mask = Mask::instance) mask->EnableAction();
    ZinnieBath::SayLine(m_Voice, "ts_dz-46");
    ReloadCoroutine(HelpTimer());
}

// Speaks once and finishes. Washing restarts it, so the reminder needs a full delay without
// rubbing: with the default of 5, rubs at 0 and 3 seconds put it at 8.
engine::Routine ZinnieMissionWashing::HelpTimer() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    ZinnieBath::SayLine(m_Voice, "ts_dz-47");
}

void ZinnieMissionWashing::Washing() {
    auto zinnie = Characters::Zinnie::instance;
    // This runs again and again during rubbing, so SetJoy is called only when she is in another
    // state.
    if (zinnie && zinnie->StateViewer &&
        zinnie->StateViewer->GetState<Enums::ZinnieState>() != Enums::ZinnieState::Joy)
        zinnie->SetJoy();
    // One burst at a time. A rub at 0 s starts the particles and books their stop for 1 s; a rub
    // at 0.4 s finds the tween active and leaves it alone; the first rub after the stop starts a
    // new burst.
    if (!m_BubbleStop.IsActive() && m_ParticleBubble) {
        m_ParticleBubble->Play();
        engine::Ref<ZinnieMissionWashing> self(this);
        m_BubbleStop = tw::DelayedCall(1, [self] {
            if (!self) return;
            if (self->m_ParticleBubble) self->m_ParticleBubble->Stop();
            self->m_BubbleStop = {};
        });
    }
    ReloadCoroutine(HelpTimer());
}

void ZinnieMissionWashing::CompletePainting() {
    // Stops the pending reminder, which would otherwise still play after the rubbing is finished.
    DisableHelperCoroutine();
    // From here on TapCrane accepts taps; before this they are ignored.
    m_CurrentState = State::Watering;
    if (auto cloud = WishCloud::instance) {
        cloud->ShowNextElement(2);
        cloud->Show();
    }
    ZinnieBath::SayLine(m_Voice, "ts_dz-48");
    auto sponge = Sponge::instance;
    if (!sponge) return;
    // Must come before the glide home: while the sponge is still moving, Update would keep pulling
    // it back to the finger.
    sponge->SetMove(false);
    // Waits a second, then glides for another, so the sponge is back about two seconds after the
    // mask is complete. It is tested again because it may be gone by then.
    tw::DelayedCall(1, [sponge] {
        if (!sponge) return;
        const auto p = sponge->StartPosition();
        tw::Move(sponge->GetTransform(), {p.x, p.y, 0}, 1);
    });
}

void ZinnieMissionWashing::TapCrane(const EventsContainer::OnTapCrane& e) {
    if (m_CurrentState != State::Watering || !e.Value) return;
    engine::Ref<Crane> crane = e.Value;
    // Further clicks are turned off at once, so one rinse cannot be started twice.
    crane->SetClick(false);
    if (auto cloud = WishCloud::instance) cloud->Hide();
    if (m_Foam) m_Foam->SetTrigger("Deactivate");
    engine::Ref<ZinnieMissionWashing> self(this);
    crane->Activate();
    // Ending the step is left to the crane, so End comes when the water has run and not at the
    // tap.
    crane->m_OnComplete = engine::Action<>([self] {
        if (self) self->End();
    });
}

// ---- the sponge ----

void Sponge::Fields(engine::FieldVisitor& v) {
    v("m_Sprite", m_Sprite);
    v("m_ActiveOrderInLayer", m_ActiveOrderInLayer);
}

// Records what has to be restored later: the sorting order for SetMove(false) and the resting
// place for the glide home. Both are read before the sponge is first moved.
void Sponge::Awake() {
    instance = engine::Ref<Sponge>(this);
    if (!m_Sprite) m_Sprite = GetSceneObject().GetComponent<engine::SpriteRenderer>();
    if (m_Sprite) m_DefaulOrderInLayer = m_Sprite->SortingOrder();
    m_StartPosition = {GetTransform().Position().x, GetTransform().Position().y};
}

// Raises the sponge to m_ActiveOrderInLayer while it is in use and drops it back to the order read
// in Awake afterwards.
void Sponge::SetMove(bool isMove) {
    if (m_Sprite) m_Sprite->SetSortingOrder(isMove ? m_ActiveOrderInLayer : m_DefaulOrderInLayer);
    m_IsMoving = isMove;
}

void Sponge::Update() {
    // Only the first touch counts. With no finger down the sponge stays where it was last put.
    if (!m_IsMoving || engine::Input::TouchCount() < 1) return;
    auto camera = engine::Camera::Main();
    if (!camera) return;
    const auto touch = engine::Input::GetTouch(0);
    auto p = camera->ScreenToWorldPoint({touch.position.x, touch.position.y, 0});
    // Depth is forced to 0, so the z that comes from the camera conversion does not carry over to
    // the sponge.
    GetTransform().SetPosition({p.x, p.y, 0});
}
