/*
 * Plays the opening of GrandMa's quest and the relighting of the fire. Mission starts a chain of
 * timed callbacks: the window opens, the fire goes out and the photos scatter, the album moves,
 * GrandMa runs to the window, and it closes. The step then enters State::Wood, where tapped logs
 * fly to the wood place, and the last one to land lights the fire and ends the step. Each link
 * checks that the step still exists and hasn't ended, so the chain stops quietly if it has.
 */
#include "game/quests/grandma/fireplace.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/quests/grandma/photo_search.h"
#include "game/quests/grandpa/voice_lines.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(GrandmotherWindow, "GrandmotherWindow");
ENGINE_COMPONENT(GrandmotherFireplace, "GrandmotherFireplace");
ENGINE_COMPONENT(GrandmotherAlbum, "GrandmotherAlbum");
ENGINE_COMPONENT(GrandmotherWood, "GrandmotherWood");
ENGINE_COMPONENT(GrandmotherMissionStart, "GrandmotherMissionStart");

engine::Ref<GrandmotherAlbum> GrandmotherAlbum::instance;
ENGINE_STATIC_RESET([] { GrandmotherAlbum::instance.Reset(); });

namespace tw = engine::tween;
using engine::Ref;

// ---- window, fireplace, album ----

void GrandmotherWindow::Fields(engine::FieldVisitor& v) { v("m_Animator", m_Animator); }

void GrandmotherWindow::OpenWindow() {
    if (m_Animator) m_Animator->SetBool("Opened", true);
}

void GrandmotherWindow::CloseWindow() {
    if (m_Animator) m_Animator->SetBool("Opened", false);
}

void GrandmotherFireplace::Fields(engine::FieldVisitor& v) {
    v("m_ActiveFireplaceSprite", m_ActiveFireplaceSprite);
    v("m_DisableFireplaseSprite", m_DisableFireplaseSprite);
    v("m_Fire", m_Fire);
}

// The renderer is looked up once; if there is none, the sprite changes are skipped and the fire
// object still works.
void GrandmotherFireplace::Awake() { m_SpriteRenderer = GetSceneObject().GetComponent<engine::SpriteRenderer>(); }

// The sprite changes at once and the flame grows over one second. After DisableFire the flame's
// scale is zero, so it grows from nothing.
void GrandmotherFireplace::ActivateFire() {
    if (m_SpriteRenderer) m_SpriteRenderer->SetSprite(m_ActiveFireplaceSprite);
    if (!m_Fire) return;
    m_Fire->SetActive(true);
    tw::Scale(m_Fire->GetTransform(), 1.0f, 1);
}

void GrandmotherFireplace::DisableFire() {
    if (!m_Fire) return;
    Ref<GrandmotherFireplace> self(this);
    // The flame shrinks for half a second before it is hidden and the sprite changes, so the
    // fireplace doesn't look cold while it is still burning.
    tw::Scale(m_Fire->GetTransform(), 0.0f, 0.5f).OnComplete([self] {
        if (!self) return;
        if (self->m_Fire) self->m_Fire->SetActive(false);
        if (self->m_SpriteRenderer) self->m_SpriteRenderer->SetSprite(self->m_DisableFireplaseSprite);
    });
}

void GrandmotherAlbum::Fields(engine::FieldVisitor& v) {
    v("m_OpenAlbumSprite", m_OpenAlbumSprite);
    v("m_CloseAlbumSprite", m_CloseAlbumSprite);
}

void GrandmotherAlbum::Awake() {
    instance = Ref<GrandmotherAlbum>(this);
    m_SpriteRenderer = GetSceneObject().GetComponent<engine::SpriteRenderer>();
}

void GrandmotherAlbum::OpenAlbum() {
    if (m_SpriteRenderer) m_SpriteRenderer->SetSprite(m_OpenAlbumSprite);
}

void GrandmotherAlbum::CloseAlbum() {
    if (m_SpriteRenderer) m_SpriteRenderer->SetSprite(m_CloseAlbumSprite);
}

// ---- firewood ----

void GrandmotherWood::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnHelperCall<GrandmotherWood>>(this,
                                                                                {this, &GrandmotherWood::HelperCall});
    EventAggregator::AddListener<EventsContainer::OnHelperOff<GrandmotherWood>>(this,
                                                                               {this, &GrandmotherWood::HelperOff});
}

void GrandmotherWood::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnHelperCall<GrandmotherWood>>(this);
    EventAggregator::RemoveListener<EventsContainer::OnHelperOff<GrandmotherWood>>(this);
}

// A log only reports the tap; the start step decides whether it counts, so taps before the wood
// stage do nothing.
void GrandmotherWood::Action() { EventAggregator::Invoke(EventsContainer::OnTapWood{Ref<GrandmotherWood>(this)}); }

// The record is ignored on purpose of the call's form: the step sends it without a log, and each
// enabled log shows its hint.
void GrandmotherWood::HelperCall(const EventsContainer::OnHelperCall<GrandmotherWood>&) { EnableHelper(1.2f); }

// The transform passed on is that of the log in the record, not of the one handling the event. An
// empty record is ignored.
void GrandmotherWood::HelperOff(const EventsContainer::OnHelperOff<GrandmotherWood>& record) {
    if (record.Value) DisableHelper(record.Value->GetTransform());
}

// ---- the start step ----

void GrandmotherMissionStart::Fields(engine::FieldVisitor& v) {
    v("m_FirePlace", m_FirePlace);
    v("m_Window", m_Window);
    v("m_Album", m_Album);
    v("m_WoodPlace", m_WoodPlace);
    v("m_AlbumOpen", m_AlbumOpen);
    v("m_WindowNearPosition", m_WindowNearPosition);
    v("m_Woods", m_Woods);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
}

// Marker positions are read once, keeping only x and y, so moving a marker later doesn't change
// the targets.
void GrandmotherMissionStart::Awake() {
    if (m_AlbumOpen) m_AlbumOpenPosition = {m_AlbumOpen->Position().x, m_AlbumOpen->Position().y};
    if (m_WindowNearPosition)
        m_NearWindowPosition = {m_WindowNearPosition->Position().x, m_WindowNearPosition->Position().y};
}

void GrandmotherMissionStart::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnTapWood>(this, {this, &GrandmotherMissionStart::TapWood});
}

void GrandmotherMissionStart::OnDisable() { EventAggregator::RemoveListener<EventsContainer::OnTapWood>(this); }

// The waits add up: one second here, 0.2 after the window opens and 1.5 for the album's move, so
// GrandMa starts running about 2.7 seconds after this call.
void GrandmotherMissionStart::Mission() {
    Ref<GrandmotherMissionStart> self(this);
    tw::DelayedCall(1, [self] {
        if (self && !self->IsEnd()) self->OpenTheWindow();
    });
}

void GrandmotherMissionStart::OpenTheWindow() {
    if (m_Window) m_Window->OpenWindow();
    Ref<GrandmotherMissionStart> self(this);
    tw::DelayedCall(0.2f, [self] {
        if (self && !self->IsEnd()) self->ScatterAndFly();
    });
}

void GrandmotherMissionStart::ScatterAndFly() {
    if (m_FirePlace) m_FirePlace->DisableFire();
    if (m_Album) m_Album->OpenAlbum();
    if (auto photos = GrandmotherPhotoController::instance)
        photos->ScatterPhotos();
    else
        engine::Log::Error("GrandmotherMissionStart: the scene has no photo controller.");
    // With no album there is no move to wait for, so the chain goes straight on instead of
    // stalling.
    if (!m_Album) {
        RunToTheWindow();
        return;
    }
    Ref<GrandmotherMissionStart> self(this);
    tw::Move(m_Album->GetTransform(), {m_AlbumOpenPosition.x, m_AlbumOpenPosition.y, 0}, 1.5f)
        .SetEase(tw::Ease::OutQuint)
        .OnComplete([self] {
            if (self && !self->IsEnd()) self->RunToTheWindow();
        });
}

void GrandmotherMissionStart::RunToTheWindow() {
    auto grandma = Characters::GrandMa::instance;
    if (!grandma) {
        engine::Log::Error("GrandmotherMissionStart: the scene has no GrandMa.");
        // The step can be finished without her, so the chain continues as if she had arrived.
        AtTheWindow();
        return;
    }
    Ref<GrandmotherMissionStart> self(this);
    grandma->SetMoveType(Character::MoveType::Run)
        .SetTarget(m_NearWindowPosition)
        .SetMoveSpeed(4, 1.5f)
        .Play();
    grandma->OnComplete([self] {
        if (self && !self->IsEnd()) self->AtTheWindow();
    });
}

// The voice lines start on arrival, and one second later the window closes and the wood stage
// opens. The lines may still be playing by then, as nothing here waits for them.
void GrandmotherMissionStart::AtTheWindow() {
    GrandVoice::SayLines(m_Voice, {"ts_dz-75", "ts_dz-76", "ts_dz-77"}, {0.5f, 0.5f, 0.5f});
    Ref<GrandmotherMissionStart> self(this);
    tw::DelayedCall(1, [self] {
        if (!self || self->IsEnd()) return;
        if (self->m_Window) self->m_Window->CloseWindow();
        // From here on TapWood accepts logs; the hint timer and the wish cloud start together with
        // it.
        self->m_CurrentState = State::Wood;
        self->ReloadCoroutine(self->Helper());
        if (auto cloud = WishCloud::instance) {
            cloud->Show();
            cloud->ShowElement(0, 0);
        }
    });
}

// Accepts a tap only in the wood stage and only for a log still in m_Woods. The log stays in that
// list during its two-second flight and is removed in Landed.
void GrandmotherMissionStart::TapWood(const EventsContainer::OnTapWood& record) {
    Ref<GrandmotherWood> wood = record.Value;
    if (m_CurrentState != State::Wood || !wood) return;
    if (std::find(m_Woods.begin(), m_Woods.end(), wood) == m_Woods.end()) return;
    // Blocks further taps on a log in flight, which would start a second move for it.
    wood->clickAllowed = false;
    EventAggregator::Invoke(EventsContainer::OnHelperOff<GrandmotherWood>{wood});
    // A fresh Helper starts the wait over, so the hint comes only after a full delay without a
    // tap.
    ReloadCoroutine(Helper());
    // Without a wood place the log moves to its own position, so it still lands after two seconds
    // and gets counted.
    const engine::Vector3 place = m_WoodPlace ? m_WoodPlace->Position() : wood->GetTransform().Position();
    Ref<GrandmotherMissionStart> self(this);
    tw::Move(wood->GetTransform(), place, 2).OnComplete([self, wood] {
        if (self) self->Landed(wood);
    });
}

void GrandmotherMissionStart::Landed(Ref<GrandmotherWood> wood) {
    if (wood) wood->GetSceneObject().SetActive(false);
    auto it = std::find(m_Woods.begin(), m_Woods.end(), wood);
    // A log no longer in the list has been counted already, so it can't finish the step twice.
    if (it == m_Woods.end()) return;
    m_Woods.erase(it);
    // Counting landings rather than taps means the fire waits for the last log: with two logs in
    // flight, the first landing leaves one in the list and returns here.
    if (!m_Woods.empty() || IsEnd()) return;
    // Each tap restarted the hint loop, so it must be stopped here or it would go on prompting for
    // wood.
    DisableHelperCoroutine();
    // The fire crackles on through the rest of the quest.
    Zell::AudioController::PlaySound("fire loop", Zell::StreamGroup::FX, 1, true);
    if (m_FirePlace) m_FirePlace->ActivateFire();
    if (auto cloud = WishCloud::instance) cloud->Hide();
    End();
}

// Loops without end, repeating the hint and the voice line after each delay; it stops only when
// the coroutine is replaced or disabled from outside.
engine::Routine GrandmotherMissionStart::Helper() {
    while (true) {
        co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
        EventAggregator::Invoke(EventsContainer::OnHelperCall<GrandmotherWood>{});
        GrandVoice::Say(m_Voice, "ts_dz-78");
    }
}
