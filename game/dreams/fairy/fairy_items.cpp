/*
 * Turns trigger contacts and taps into bus events, with the matching animation, tween or sound. A
 * firefly defuses the obstacle it enters, and the point waits for the figure's animation event; a
 * character entering one only raises an event. The boss uses obstacle copies as bullets: Awake
 * fills the pool, ShowBoss slides the boss in and ends in Activate, which starts Emission, and
 * firefly hits lower m_CurrentPhase until BossLoose stops the shooting. Delayed callbacks hold an
 * engine::Ref and test it first, because the object may be destroyed while they wait.
 */
#include "game/dreams/fairy/fairy_items.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/static_reset.h"
#include "engine/time/time.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/dreams/fairy/fairy.h"
#include "game/dreams/stickers/fairy_sticker.h"
#include "game/frame/animation_events.h"
#include "game/frame/character.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"

ENGINE_COMPONENT(MagicParticle, "MagicParticle");
ENGINE_COMPONENT(FairyObstacle, "FairyObstacle");
ENGINE_COMPONENT(FairyClock, "FairyClock");
ENGINE_COMPONENT(FairyPatternLevel, "FairyPatternLevel");
ENGINE_COMPONENT(FairyBoss, "FairyBoss");
ENGINE_COMPONENT(MagicProgressBar, "MagicProgressBar");
ENGINE_METHOD(MagicProgressBar, Show);
ENGINE_METHOD(MagicProgressBar, Hide);
ENGINE_METHOD(MagicProgressBar, LoseProgress);
ENGINE_METHOD(MagicProgressBar, StartAddProgress);
ENGINE_METHOD(MagicProgressBar, StopAddProgress);

engine::Ref<MagicProgressBar> MagicProgressBar::instance;
// The static outlives any single bar, so the registered reset puts it back to none.
ENGINE_STATIC_RESET([] { MagicProgressBar::instance = {}; });

namespace {
// An empty name means that no sound is configured, and nothing plays. The final false makes it a
// one-shot; the boss's background sound passes true there to loop.
void PlayFx(const std::string& name) {
    if (!name.empty()) Zell::AudioController::PlaySound(name, Zell::StreamGroup::FX, 1, false);
}
}  // namespace

// ---- burst ----

void MagicParticle::Fields(engine::FieldVisitor& v) {
    v("m_ColorVariants", m_ColorVariants);
    v("m_ParticleSystem", m_ParticleSystem);
}

void MagicParticle::Play() {
    if (!m_ParticleSystem) return;
    // With no variants the particle system keeps the colour it has. The draw relies on Range
    // leaving out its upper bound: with 3 variants the index has to be 0, 1 or 2.
    if (!m_ColorVariants.empty())
        m_ParticleSystem->SetStartColor(
            m_ColorVariants[engine::Random::Range(0, static_cast<int>(m_ColorVariants.size()))]);
    m_ParticleSystem->Play();
}

// ---- obstacle ----

void FairyObstacle::Fields(engine::FieldVisitor& v) {
    v("m_TypeImpact", m_TypeImpact);
    v("m_DefuseParticle", m_DefuseParticle);
    v("m_Sticker", m_Sticker);
    v("m_ChanseDropSticker", m_ChanseDropSticker);
    v("m_AllObstacleAnimator", m_AllObstacleAnimator);
    v("m_ObstacleAnimator", m_ObstacleAnimator);
    v("m_ObstacleAnimationEventHandler", m_ObstacleAnimationEventHandler);
    v("m_Collider", m_Collider);
}

// Makes the obstacle live again after SwitchOff. Boss bullets depend on this: a defused one
// returns to the pool with its collider off, and being activated for the next shot restores the
// flag, the collider and both animator states.
void FairyObstacle::OnEnable() {
    m_IsDifused = false;
    if (m_Collider) m_Collider->SetEnabled(true);
    if (m_AllObstacleAnimator) {
        m_AllObstacleAnimator->SetBool("Defused", false);
        m_AllObstacleAnimator->SetBool("Activate", false);
    }
}

void FairyObstacle::OnTriggerEnter(engine::physics2d::Collider& other) {
    // The flag backs up the disabled collider, so a contact that arrives after the switch-off
    // can't score a second time.
    if (m_IsDifused) return;
    auto& object = other.GetSceneObject();
    // A character's touch leaves the obstacle live; it stays so until Defuse, Trigger or
    // Deactivate is called.
    if (object.GetComponent<Character>())
        EventAggregator::Invoke(EventsContainer::OnCollisionFairyObstacle{engine::Ref<FairyObstacle>(this)});
    if (auto firefly = object.GetComponent<FireflyShoot>()) {
        firefly->StopParticle();
        Defuse();
    }
}

// Shared end of all three outcomes. IsDefused therefore also turns true after Trigger and
// Deactivate, not just after a real defusing.
void FairyObstacle::SwitchOff() {
    m_IsDifused = true;
    if (m_Collider) m_Collider->SetEnabled(false);
}

void FairyObstacle::Defuse() {
    if (m_DefuseParticle) m_DefuseParticle->Play();
    // The comparison is strict, so a chance of 0 never drops a sticker. At the default 0.1 a draw
    // of 0.07 drops one and a draw of 0.1 doesn't.
    if (engine::Random::Value() < m_ChanseDropSticker && m_Sticker) m_Sticker->DropSticker();
    // Comes before the wait for the figure, so that the obstacle can't be hit or touch anyone
    // while it is still transforming.
    SwitchOff();
    if (m_ObstacleAnimator) m_ObstacleAnimator->SetTrigger("Transform");
    // Without the figure's event there is nothing to wait for.
    if (!m_ObstacleAnimationEventHandler) {
        Scored();
        return;
    }
    engine::Ref<FairyObstacle> self(this);
    m_ObstacleAnimationEventHandler->AddEventOnceExecution("Transform", [self] {
        if (self) self->Scored();
    });
}

// "Defused" is set only here, after the figure's own animation has reached its event, so the
// whole-obstacle animator doesn't cut in on the transformation.
void FairyObstacle::Scored() {
    if (m_AllObstacleAnimator) m_AllObstacleAnimator->SetBool("Defused", true);
    EventAggregator::Invoke(EventsContainer::OnAddPoints{engine::Ref<FairyObstacle>(this)});
}

void FairyObstacle::Trigger() {
    SwitchOff();
    if (m_AllObstacleAnimator) m_AllObstacleAnimator->SetBool("Activate", true);
}

// BossLoose calls this on the whole bullet pool, which ends the bullets without an OnAddPoints
// event.
void FairyObstacle::Deactivate() {
    SwitchOff();
    if (m_AllObstacleAnimator) m_AllObstacleAnimator->SetBool("Defused", true);
}

// ---- bonus clock ----

void FairyClock::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_TimeParticle", m_TimeParticle);
}

// The renderer isn't among the visited fields, so it is looked up here: first on the object
// itself, then among its children.
void FairyClock::Awake() {
    m_SpriteRenderer = GetSceneObject().GetComponent<engine::SpriteRenderer>();
    if (!m_SpriteRenderer) m_SpriteRenderer = GetSceneObject().GetComponentInChildren<engine::SpriteRenderer>();
}

void FairyClock::Action() {
    EventAggregator::Invoke(EventsContainer::OnTapClock{engine::Ref<FairyClock>(this)});
    if (m_TimeParticle) m_TimeParticle->Play();
}

// Only the sprite disappears at first. The object stays active for 3 s, which leaves time for the
// particle started in Action, and m_IsActive is false meanwhile. The sprite and the flag are
// restored after the object is off, so the clock doesn't flash back into view and is whole when
// ResetPatter shows it again.
void FairyClock::Deactivate() {
    m_IsActive = false;
    if (m_SpriteRenderer) m_SpriteRenderer->SetEnabled(false);
    engine::Ref<FairyClock> self(this);
    engine::tween::DelayedCall(3, [self] {
        if (!self) return;
        self->GetSceneObject().SetActive(false);
        if (self->m_SpriteRenderer) self->m_SpriteRenderer->SetEnabled(true);
        self->m_IsActive = true;
    }).SetTarget(*this);
}

// ---- chunk ----

void FairyPatternLevel::Fields(engine::FieldVisitor& v) {
    PatternLevel::Fields(v);
    v("m_Clocks", m_Clocks);
    v("m_SpawnClockChanse", m_SpawnClockChanse);
    v("m_Obstacles", m_Obstacles);
}

void FairyPatternLevel::ResetPatter() {
    // The draw sets the state both ways, so a clock hidden in one use of the chunk can appear in
    // the next. At the default chance of 1 every clock shows.
    for (auto& clock : m_Clocks)
        if (clock) clock->SetActive(engine::Random::Value() <= m_SpawnClockChanse);
}

void FairyPatternLevel::DeactivatePatternElements() {
    for (auto& obstacle : m_Obstacles) {
        if (!obstacle) continue;
        // Each callback needs its own Ref, since the tweens finish after the loop has moved on and
        // an obstacle may be gone by then.
        engine::Ref<FairyObstacle> o = obstacle;
        engine::tween::Scale(o->GetTransform(), engine::Vector3{0, 0, 0}, 0.5f)
            .SetEase(engine::tween::Ease::InBack)
            .OnComplete([o] {
                if (!o) return;
                o->GetSceneObject().SetActive(false);
                // The scale is reset only once the object is inactive; the other way round the
                // obstacle would pop back to full size for a moment.
                o->GetTransform().SetLocalScale({1, 1, 1});
            });
    }
}

// ---- boss ----

void FairyBoss::Fields(engine::FieldVisitor& v) {
    v("m_Animator", m_Animator);
    v("m_AnimationEventHandler", m_AnimationEventHandler);
    v("m_DefuseParticle", m_DefuseParticle);
    v("m_BulletObstaclePrefabs", m_BulletObstaclePrefabs);
    v("m_CountBulletInPool", m_CountBulletInPool);
    v("m_ShootingTemp", m_ShootingTemp);
    v("m_YRange", m_YRange);
    v("m_BossSticker", m_BossSticker);
    v("m_BossBGSound", m_BossBGSound);
    v("m_BossShowSound", m_BossShowSound);
    v("m_BossVoice", m_BossVoice);
    v("m_BossChengePhaseSound", m_BossChengePhaseSound);
    v("m_CurrentPhase", m_CurrentPhase);
}

// Makes m_CountBulletInPool copies of each prefab, so 2 prefabs at the default 5 give 10 bullets.
// They are children of the boss, which is why Emission places them in local coordinates. Being
// inactive is what marks a bullet as free.
void FairyBoss::Awake() {
    for (auto& prefab : m_BulletObstaclePrefabs) {
        if (!prefab) continue;
        for (int i = 0; i < m_CountBulletInPool; ++i) {
            engine::Ref<FairyObstacle> copy = engine::Instantiate(*prefab, &GetTransform());
            if (!copy) continue;
            copy->GetSceneObject().SetActive(false);
            m_BulletObstaclePool.push_back(copy);
        }
    }
}

void FairyBoss::OnDestroy() {
    StopBackgroundLoop();
}

// Both the defeat and OnDestroy come here. Dropping the pointer after the stop makes a second call
// do nothing.
void FairyBoss::StopBackgroundLoop() {
    if (m_BossBGLoopSound) m_BossBGLoopSound->Stop();
    m_BossBGLoopSound.reset();
}

void FairyBoss::ShowBoss(float duration) {
    PlayFx(m_BossShowSound);
    if (!m_BossBGSound.empty())
        m_BossBGLoopSound = Zell::AudioController::PlaySound(m_BossBGSound, Zell::StreamGroup::FX, 1, true);
    GetSceneObject().SetActive(true);
    auto camera = engine::Camera::Main();
    engine::Vector3 at = camera ? camera->GetTransform().Position() : engine::Vector3{};
    // The normalised viewport is one unit wide.
    const float viewportWidth = camera ? camera->Rect().width : 1;
    // With the camera at x 10 and a width of 1 the boss starts at 26 and stops at 15. Without a
    // camera the origin stands in, giving 16 and 5.
    GetTransform().SetPosition({at.x + viewportWidth + 15, at.y, 0});
    engine::Ref<FairyBoss> self(this);
    engine::tween::Move(GetTransform(), {at.x + 5, at.y, 0}, duration)
        .SetEase(engine::tween::Ease::Linear)
        .OnComplete([self] {
            if (self) self->Activate();
        });
}

void FairyBoss::Activate() {
    if (!m_BossVoice.empty()) Zell::AudioController::PlaySound(m_BossVoice, Zell::StreamGroup::FX);
    if (m_Animator) m_Animator->SetTrigger("In");
    // The handle is the guard against a second Emission running beside the first and doubling the
    // fire.
    if (m_Emission.IsNone()) m_Emission = StartCoroutine(Emission());
}

// Fires one bullet per round, then waits m_ShootingTemp times the phase. With the defaults that is
// 0.5 * 2 = 1 s; after 3 s the factor doubles to 1 and the wait becomes 2 s, and a hit that lowers
// the phase to 1 brings it back to 1 s. A wait already begun keeps its length.
engine::Routine FairyBoss::Emission() {
    engine::Ref<FairyBoss> self(this);
    m_Doubling = engine::tween::DelayedCall(3, [self] {
        if (self) self->m_ShootingTemp *= 2;
    }).SetTarget(*this);
    while (m_CurrentPhase > 0) {
        PlayFx(engine::Random::Value() > 0.5f ? "Shot_1" : "Shot_2");
        // Shuffling first makes the first inactive bullet a random one. If all are in flight, no
        // bullet leaves in this round.
        Zell::Utils::ShuffleThis(m_BulletObstaclePool);
        auto free = std::find_if(m_BulletObstaclePool.begin(), m_BulletObstaclePool.end(),
                                 [](const engine::Ref<FairyObstacle>& b) { return b && !b->GetSceneObject().ActiveSelf(); });
        if (free != m_BulletObstaclePool.end()) {
            engine::Ref<FairyObstacle> bullet = *free;
            // Activation runs the obstacle's OnEnable, which makes a previously defused bullet
            // dangerous again.
            bullet->GetSceneObject().SetActive(true);
            // There are just two lanes, one at each end of the range, with nothing in between.
            const float y = engine::Random::Value() > 0.5f ? -m_YRange : m_YRange;
            bullet->GetTransform().SetLocalPosition({0, y, 0});
            // Covers 25 units in 5 s, then frees the bullet. A defused bullet flies on with its
            // collider off and rejoins the pool only at the end of this path.
            engine::tween::LocalMoveX(bullet->GetTransform(), -25, 5)
                .SetEase(engine::tween::Ease::Linear)
                .OnComplete([bullet] {
                    if (bullet) bullet->GetSceneObject().SetActive(false);
                });
        }
        co_yield engine::WaitForSeconds{m_ShootingTemp * static_cast<float>(m_CurrentPhase)};
    }
    // A routine that runs out clears its own handle, so IsShooting turns false and Activate may
    // start it again.
    m_Emission = {};
}

void FairyBoss::OnTriggerEnter(engine::physics2d::Collider& other) {
    auto firefly = other.GetSceneObject().GetComponent<FireflyShoot>();
    if (!firefly) return;
    firefly->StopParticle();
    // The shot is used up by the hit, so one firefly costs the boss one phase.
    firefly->GetSceneObject().SetActive(false);
    GetDamage();
}

void FairyBoss::GetDamage() {
    if (m_DefuseParticle) m_DefuseParticle->Play();
    --m_CurrentPhase;
    if (m_Animator) m_Animator->SetInteger("Phase", m_CurrentPhase);
    PlayFx(m_BossChengePhaseSound);
    // The test is for exactly 0: from 2 the second hit ends the fight, and a further hit during
    // the closing delay takes the phase to -1 without starting BossLoose again.
    if (m_CurrentPhase == 0) BossLoose();
}

// Bullets and shooting end at once, while the sticker, the second burst and the victory event
// follow 1 s later. The boss itself leaves when its animation raises "Deactivate", or right away
// if it has no event handler; the victory event doesn't wait for that animation.
void FairyBoss::BossLoose() {
    for (auto& bullet : m_BulletObstaclePool)
        if (bullet) bullet->Deactivate();
    if (!m_Emission.IsNone()) StopCoroutine(m_Emission);
    // A stopped routine never reaches its own last line, so the handle has to be cleared by hand.
    m_Emission = {};
    // Otherwise a defeat within the first 3 s would still double m_ShootingTemp afterwards.
    m_Doubling.Kill();
    engine::Ref<FairyBoss> self(this);
    engine::tween::DelayedCall(1, [self] {
        if (!self) return;
        if (self->m_BossSticker) self->m_BossSticker->DropSticker();
        if (self->m_DefuseParticle) self->m_DefuseParticle->Play();
        auto finish = [self] {
            if (!self) return;
            self->StopBackgroundLoop();
            self->GetSceneObject().SetActive(false);
        };
        if (self->m_AnimationEventHandler)
            self->m_AnimationEventHandler->AddEventOnceExecution("Deactivate", finish);
        else
            finish();
        EventAggregator::Invoke(EventsContainer::OnVictoryFairyBoss{self});
    }).SetTarget(*this);
}

// ---- magic bar ----

void MagicProgressBar::Fields(engine::FieldVisitor& v) {
    v("m_ProgressImage", m_ProgressImage);
    v("m_ProgressAddSpeed", m_ProgressAddSpeed);
    v("m_Transform", m_Transform);
}

void MagicProgressBar::Awake() {
    instance = engine::Ref<MagicProgressBar>(this);
    if (!m_Transform) m_Transform = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(&GetTransform()));
    // Taken before any slide, since Hide returns the bar to this point. If the transform isn't a
    // RectTransform the cast gives null, and Show and Hide skip their slides.
    if (m_Transform) m_StartPosition = m_Transform->AnchoredPosition();
}

void MagicProgressBar::Show(float y) {
    Progress = 1;
    if (m_ProgressImage) m_ProgressImage->SetFillAmount(1);
    if (!m_Transform) return;
    // Show and Hide share one tween handle, so the newer slide replaces the older instead of
    // pulling against it.
    m_Slide.Kill();
    m_Slide = engine::tween::AnchorPos(*m_Transform, {m_Transform->AnchoredPosition().x, y}, 1);
}

void MagicProgressBar::Hide() {
    if (!m_Transform) return;
    m_Slide.Kill();
    m_Slide = engine::tween::AnchorPos(*m_Transform, m_StartPosition, 1);
}

void MagicProgressBar::LoseProgress(float value, float duration) {
    // The refill has to stop first, or it would write the fill amount each frame against the
    // draining tween.
    StopAddProgress();
    // An empty bar has nothing to lose. Returning before the Kill lets a drain still on its way to
    // zero finish and restart the refill.
    if (Progress <= 0 && Progress - value <= 0) return;
    // The value drops at once and only the image takes the duration. Losing 0.5 from 0.3 gives
    // -0.2, clamped to 0.
    Progress = std::clamp(Progress - value, 0.0f, 1.0f);
    m_AddProgressTween.Kill();
    if (!m_ProgressImage) {
        StartAddProgress();
        return;
    }
    engine::Ref<MagicProgressBar> self(this);
    m_AddProgressTween = engine::tween::Fill(*m_ProgressImage, Progress, duration).OnComplete([self] {
        if (self) self->StartAddProgress();
    });
}

void MagicProgressBar::StartAddProgress() {
    // Two refill routines at once would fill at twice the speed, so a set handle blocks the
    // second.
    if (m_ProgressAddCoroutine.IsNone()) m_ProgressAddCoroutine = StartCoroutine(Refill());
}

void MagicProgressBar::StopAddProgress() {
    if (!m_ProgressAddCoroutine.IsNone()) StopCoroutine(m_ProgressAddCoroutine);
    m_ProgressAddCoroutine = {};
}

// Doesn't end by itself: at full it idles and resumes as soon as Progress falls below 1. At speed
// 1 an empty bar takes one second, and min keeps the last step from overshooting.
engine::Routine MagicProgressBar::Refill() {
    for (;;) {
        co_yield engine::WaitForEndOfFrame{};
        if (Progress < 1) {
            Progress = std::min(1.0f, Progress + engine::Time::Delta() * m_ProgressAddSpeed);
            if (m_ProgressImage) m_ProgressImage->SetFillAmount(Progress);
        }
    }
}
