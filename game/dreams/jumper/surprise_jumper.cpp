/*
 * Runs the round in which landing on boxes scores and may release stickers. A box that is hit from
 * above opens and may drop its sticker; the drop event comes back to SurpriseJumper, which shrinks
 * the sticker away and adds its image to the row. At the end the result waits for late stickers,
 * then for the book's closing animation if there is a book and a row.
 */
#include "game/dreams/jumper/surprise_jumper.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/formats/text.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/top_landing.h"
#include "game/dreams/stickers/fairy_book.h"
#include "game/dreams/stickers/fairy_sticker.h"
#include "game/dreams/stickers/sticker_row.h"
#include "game/frame/camera_repeat_background.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(SurpriseJumper, "SurpriseJumper");
ENGINE_COMPONENT(JumperSurpriseBox, "JumperSurpriseBox");

void SurpriseJumper::Fields(engine::FieldVisitor& v) {
    Jumper::Fields(v);
    v("m_ContentBook", m_ContentBook);
    v("m_StickersContainer", m_StickersContainer);
    v("m_AdditionalCameraRepeatEnvironment", m_AdditionalCameraRepeatEnvironment);
}

void SurpriseJumper::OnEnable() {
    // The base class handles the collision listener, so both overrides must call it, or boxes
    // would stop reporting or keep reporting after disable.
    Jumper::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnStickerDropped>(
        this, [this](const EventsContainer::OnStickerDropped& e) { StickerDropped(e); });
}

void SurpriseJumper::OnDisable() {
    Jumper::OnDisable();
    EventAggregator::RemoveListener<EventsContainer::OnStickerDropped>(this);
}

void SurpriseJumper::Mission() {
    Jumper::Mission();
    if (m_CameraRepeatEnvironment) m_CameraRepeatEnvironment->StartMove();
    if (m_AdditionalCameraRepeatEnvironment) m_AdditionalCameraRepeatEnvironment->StartMove();
}

void SurpriseJumper::CollisionJumperItem(const EventsContainer::OnCollisionJumperItem& e) {
    if (!e.Value || !m_Runner) return;
    auto* box = dynamic_cast<JumperSurpriseBox*>(e.Value.Get());
    // Reports from other kinds of item are dropped here, so in this round they neither score nor
    // knock the runner back.
    if (!box || box->IsActive()) return;
    engine::Ref<JumperSurpriseBox> reporting(box);
    // Uses the raw cast, so hits on other objects are filtered out by component before the top
    // test. Every hit that passes adds a point, but only the reporting box opens.
    for (const auto& hit : TopLanding::Cast(m_Runner->GroundedPosition())) {
        if (!hit.collider || !hit.transform) continue;
        if (!hit.collider->GetSceneObject().GetComponent<JumperSurpriseBox>()) continue;
        // The local point and its normal feed only the log lines; IsTopHit alone decides whether
        // the landing counts.
        const engine::Vector3 local = hit.transform->InverseTransformPoint(engine::Vector3(hit.point));
        const engine::Vector3 normal = local.Normalized();
        engine::Log::Info(engine::text::Format("({0:F2}, {1:F2}, {2:F2})", local.x, local.y, local.z));
        engine::Log::Info(engine::text::Format("({0:F2}, {1:F2}, {2:F2})", normal.x, normal.y, normal.z));
        engine::Log::Info(engine::text::Format("{0}", engine::Vector3::Dot(normal, {0, 1, 0})));
        if (!TopLanding::IsTopHit(hit)) continue;
        if (reporting) reporting->Activate();
        ++m_CountPoints;
        m_OnScoreUpdate.Invoke(m_CountPoints, true);
    }
}

void SurpriseJumper::StickerDropped(const EventsContainer::OnStickerDropped& record) {
    if (!record.Value) return;
    engine::Ref<FairySticker> sticker = record.Value;
    engine::Ref<engine::ParticleSystem> hearts = PopUpParticle::Play(sticker->GetTransform().Position(), 0, false);
    // Enlarged for this one effect; the tween's end multiplies by 0.25, which undoes it exactly,
    // since 4 * 0.25 = 1.
    if (hearts) hearts->GetTransform().SetLocalScale(hearts->GetTransform().LocalScale() * 4);
    engine::Ref<SurpriseJumper> self(this);
    // The image joins the row only once the sticker has shrunk to nothing. The step, sticker or
    // hearts may vanish during that half second, so each is held by a Ref and tested separately,
    // and the hearts get their scale back even if the step is gone.
    engine::tween::Scale(sticker->GetTransform(), engine::Vector3{0, 0, 0}, 0.5f)
        .SetEase(engine::tween::Ease::InBack)
        .OnComplete([self, sticker, hearts] {
            if (self && self->m_StickersContainer && sticker) self->m_StickersContainer->AddImage(sticker->Sticker());
            if (hearts) hearts->GetTransform().SetLocalScale(hearts->GetTransform().LocalScale() * 0.25f);
        });
}

// Replaces Jumper::EndGame without calling it, because the base version shows the result
// immediately.
void SurpriseJumper::EndGame() {
    StopBackdrops();
    if (m_AdditionalCameraRepeatEnvironment) m_AdditionalCameraRepeatEnvironment->StopMove();
    if (Timer::instance) Timer::instance->StopTimer().Hide();
    if (m_Runner) m_Runner->StopGame();
    m_InGame = false;
    // Time for a sticker dropped at the end to land in the row.
    engine::Ref<SurpriseJumper> self(this);
    engine::tween::DelayedCall(kResultDelay, [self] {
        if (self) self->Result();
    });
}

void SurpriseJumper::Result() {
    // Without a book or a row there is no closing animation to wait for, so the score follows
    // directly; otherwise the callback below brings it.
    if (!m_ContentBook || !m_StickersContainer) {
        CalculateResultScore();
        return;
    }
    engine::Ref<SurpriseJumper> self(this);
    m_ContentBook->PlayStickerEnd(*m_StickersContainer, [self] {
        if (self) self->CalculateResultScore();
    });
}

void SurpriseJumper::CalculateResultScore() {
    ShowResult();
}

void JumperSurpriseBox::Fields(engine::FieldVisitor& v) {
    JumperItemBase::Fields(v);
    v("m_Animator", m_Animator);
    v("m_ConfettiPatricle", m_ConfettiPatricle);
    v("m_Sticker", m_Sticker);
    v("m_ChanseDropSticker", m_ChanseDropSticker);
}

void JumperSurpriseBox::Activate() {
    JumperItemBase::Activate();
    if (m_Animator) m_Animator->SetBool("Activate", true);
    if (m_ConfettiPatricle) m_ConfettiPatricle->Play();
    // A chance of 0 never drops, as the draw is not below 0, while 0.3 drops about three times in
    // ten. Opening a box happens once until Deactivate, so there is one draw per use.
    if (engine::Random::Value() < m_ChanseDropSticker && m_Sticker) m_Sticker->DropSticker();
}

void JumperSurpriseBox::Deactivate() {
    JumperItemBase::Deactivate();
    // A bool, unlike a trigger, stays set until it is cleared, so the box would remain open
    // without this.
    if (m_Animator) m_Animator->SetBool("Activate", false);
}
