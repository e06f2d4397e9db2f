/*
 * Draws the cup from a design and a drink, and runs the step in which the player picks the design.
 * A tapped design publishes OnTapCupVariant; the cup takes over its type and publishes
 * OnCupSelected; the step then stores the type in BufferManager, locks all designs and ends. The
 * cup is the link between the two events, so it must be enabled for a tap to count. Tilting and
 * drinking are driven by FatherMissionTakeTea.
 */
#include "game/quests/father/father_cup.h"

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/physics2d/collider.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/camera_zoomer.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/widgets/room_props.h"
#include "game/widgets/wish_cloud.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(Cup, "Cup");
ENGINE_COMPONENT(CupVariant, "CupVariant");
ENGINE_COMPONENT(FatherMissionSelectCup, "FatherMissionSelectCup");
ENGINE_METHOD(CupVariant, Activate);
ENGINE_METHOD(Cup, Fill);
ENGINE_METHOD(Cup, RotateForCharacter);

// ---- the cup ----

void Cup::Liquid::Fields(engine::FieldVisitor& v) {
    v("m_type", m_type);
    v("m_Color", m_Color);
}

void Cup::CapVariants::Fields(engine::FieldVisitor& v) {
    v("m_Type", m_Type);
    v("m_CapBack", m_CapBack);
    v("m_Front", m_Front);
    v("m_Dish", m_Dish);
    v("m_Rotated", m_Rotated);
}

void Cup::Fields(engine::FieldVisitor& v) {
    v("m_Liquids", m_Liquids);
    v("m_CapTypes", m_CapTypes);
    v("m_TeaSprite", m_TeaSprite);
    v("m_FrontSprite", m_FrontSprite);
    v("m_BackSprite", m_BackSprite);
    v("m_DishSprite", m_DishSprite);
    v("m_Smell", m_Smell);
    v("m_Particle", m_Particle);
    v("m_Type", m_Type);
    v("m_CapType", m_CapType);
}

void Cup::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnTapCupVariant>(
        this, [this](const EventsContainer::OnTapCupVariant& e) {
            // An event without a design changes nothing and reports no selection.
            if (!e.Value) return;
            // Must come before OnCupSelected, because the step reads CapType() while handling that
            // event.
            SetCapVariant(e.Value->Variant());
            EventAggregator::Invoke(EventsContainer::OnCupSelected{});
        });
}

void Cup::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnTapCupVariant>(this);
    // Cancels a sprite change still waiting out its delay, so a disabled cup is not redrawn.
    m_DesignDelay.Kill();
}

// The first entry of that type wins. Null means there is none, as for the 0 that the tea step
// passes when no design was stored.
const Cup::CapVariants* Cup::Design(CapVariants::Type type) const {
    for (const auto& design : m_CapTypes)
        if (design.m_Type == type) return &design;
    return nullptr;
}

void Cup::SetCapVariant(CapVariants::Type type) {
    if (m_Particle) m_Particle->Play();
    // Recorded at once, even when no entry matches and the sprites stay as they are.
    m_CapType = type;
    const CapVariants* design = Design(type);
    if (!design) return;
    // Copied because the delayed call runs later, when a pointer into m_CapTypes might no longer
    // hold.
    const CapVariants chosen = *design;
    Ref<Cup> self(this);
    // A second choice within 0.1 s replaces the first, so only the latest is drawn.
    m_DesignDelay.Kill();
    m_DesignDelay = tw::DelayedCall(0.1f, [self, chosen] {
        if (!self) return;
        if (self->m_FrontSprite) self->m_FrontSprite->SetSprite(chosen.m_Front);
        if (self->m_BackSprite) self->m_BackSprite->SetSprite(chosen.m_CapBack);
        if (self->m_DishSprite) self->m_DishSprite->SetSprite(chosen.m_Dish);
    });
}

void Cup::SetLiquid(Liquid::Type type) {
    // The type is kept even if no entry gives it a colour; the tea then keeps its present tint.
    m_Type = type;
    for (const auto& liquid : m_Liquids) {
        if (liquid.m_type != type) continue;
        if (m_TeaSprite) m_TeaSprite->SetColor(liquid.m_Color);
        return;
    }
}

void Cup::ShowSurface(bool shown) {
    if (m_TeaSprite) m_TeaSprite->GetSceneObject().SetActive(shown);
}

void Cup::ShowSteam(bool shown) {
    if (m_Smell) m_Smell->GetSceneObject().SetActive(shown);
}

void Cup::Fill() {
    if (!m_TeaSprite) return;
    ShowSurface(true);
    Ref<Cup> self(this);
    // The surface rises to local y 0.16 in 1 s, and the steam appears only once it has arrived.
    tw::LocalMove(m_TeaSprite->GetTransform(), {0, 0.16f, 0}, 1).OnComplete([self] {
        if (self) self->ShowSteam(true);
    });
}

tw::Tween Cup::DrinkTea() {
    // Steam stops at once, then the surface sinks: from the filled height of 0.16 to -0.3 it drops
    // 0.46 in 2 s. Without a tea sprite the caller gets an empty tween.
    ShowSteam(false);
    if (!m_TeaSprite) return {};
    return tw::LocalMove(m_TeaSprite->GetTransform(), {0, -0.3f, 0}, 2);
}

void Cup::RotateForCharacter() {
    // A toggle, not a setter: the first call tilts the cup and the second sets it upright.
    m_IsRotated = !m_IsRotated;
    const CapVariants* design = Design(m_CapType);
    ShowSurface(!m_IsRotated);
    if (m_FrontSprite) m_FrontSprite->GetSceneObject().SetActive(!m_IsRotated);
    // The back renderer carries the whole tilted picture, as the front and the tea are hidden.
    // Without an entry for the type its sprite is left alone.
    if (m_BackSprite && design) m_BackSprite->SetSprite(m_IsRotated ? design->m_Rotated : design->m_CapBack);
}

bool Cup::IsReady() const {
    // A design's front sprite arrives 0.1 s after the choice, so a cup that began without one is
    // not ready until then.
    return m_FrontSprite && m_FrontSprite->Sprite();
}

// ---- the designs ----

void CupVariant::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Type", m_Type);
    v("CanClick", CanClick);
    v("_boxCollider", _boxCollider);
}

void CupVariant::Action() {
    // Unlike Activate, this does not test CanClick; the step changes CanClick and SetClick
    // together.
    EventAggregator::Invoke(EventsContainer::OnTapCupVariant{Ref<CupVariant>(this)});
}

void CupVariant::Activate() {
    if (CanClick) EventAggregator::Invoke(EventsContainer::OnTapCupVariant{Ref<CupVariant>(this)});
}

// ---- the step ----

void FatherMissionSelectCup::Fields(engine::FieldVisitor& v) {
    v("m_Cup", m_Cup);
    v("m_CupVariants", m_CupVariants);
}

void FatherMissionSelectCup::OnEnable() {
    FatherStep::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnCupSelected>(
        this, [this](const EventsContainer::OnCupSelected&) { CupSelected(); });
}

void FatherMissionSelectCup::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnCupSelected>(this);
}

void FatherMissionSelectCup::Mission() {
    Ref<FatherMissionSelectCup> self(this);
    // The line is spoken at 0.1 s and the zoom starts at 0.5 s; both check that the step is still
    // active.
    tw::DelayedCall(0.1f, [self] {
        if (self && self->GetSceneObject().ActiveInHierarchy()) self->Say("ts_dz-15");
    });
    tw::DelayedCall(0.5f, [self] {
        if (!self || !self->GetSceneObject().ActiveInHierarchy()) return;
        auto open = [self] {
            // A choice may already be made when the zoom completes, and then the designs must stay
            // locked.
            if (!self || self->m_Chosen) return;
            if (WishCloud::instance) {
                WishCloud::instance->Show();
                WishCloud::instance->ShowElement(0, 0);
            }
            for (auto& design : self->m_CupVariants) {
                if (!design) continue;
                design->CanClick = true;
                design->SetClick(true);
            }
        };
        // Without a zoomer the designs open straight away, so the step can still be played.
        if (!CameraZoomer::instance) {
            engine::Log::Error("FatherMissionSelectCup: the scene has no CameraZoomer.");
            open();
            return;
        }
        CameraZoomer::instance->ZoomCameraToPosition(6, {-10, 0}, 1, false, true).OnComplete(open);
    });
}

void FatherMissionSelectCup::CupSelected() {
    // The choice is final: a design wired to fire again changes nothing more.
    if (m_Chosen || !m_Cup) return;
    m_Chosen = true;
    // FatherMissionTakeTea reads this name with the same type, so the two must change together.
    Zell::BufferManager::SetVar<Cup::CapVariants::Type>("CupVariant", m_Cup->CapType());
    for (auto& design : m_CupVariants) {
        if (!design) continue;
        // The designs that were not picked are locked as well.
        design->SetClick(false);
        design->CanClick = false;
        if (design->_boxCollider) design->_boxCollider->SetEnabled(false);
    }
    if (WishCloud::instance) WishCloud::instance->ShowNextElement(0);
    Ref<FatherMissionSelectCup> self(this);
    // The wait outlasts the 0.1 s sprite change, so the new design is on show before the camera
    // goes back.
    tw::DelayedCall(1.5f, [self] {
        if (!self || !self->GetSceneObject().ActiveInHierarchy()) return;
        if (CameraZoomer::instance) CameraZoomer::instance->ResetCamera(1);
        // Called right after the reset is started, without waiting for the camera to arrive.
        self->End();
    });
}
