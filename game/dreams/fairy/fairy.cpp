/*
 * Runs a flying level in which chunks are laid end to end ahead of the heroine and recycled behind
 * her. InitFairy picks a variant and hands it to Fairy, which copies its chunks into a pool and
 * listens for game events while enabled. A tap queues a target, and an animation event later sends
 * a pooled firefly to it. m_CurrentObstacle and m_CanAttack track whether she is knocked or held.
 * The timer leads to the boss, and beating the boss leads to the stickers and the score.
 * InitMission has to run before the first enable, when the pool is built.
 */
#include "game/dreams/fairy/fairy.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/render/particles.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "game/dreams/fairy/fairy_items.h"
#include "game/dreams/runner/fun_run.h"
#include "game/dreams/stickers/fairy_book.h"
#include "game/dreams/stickers/fairy_sticker.h"
#include "game/dreams/stickers/sticker_row.h"
#include "game/frame/animation_events.h"
#include "game/frame/camera_controller.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/extensions.h"
#include "game/frame/fsm.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/popup_particle.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(FireflyShoot, "FireflyShoot");
ENGINE_COMPONENT(TibbyFairyCharacter, "TibbyFairyCharacter");
ENGINE_COMPONENT(Fairy, "Fairy");
ENGINE_COMPONENT(InitFairy, "InitFairy");
ENGINE_METHOD(FireflyShoot, PlayParticle);
ENGINE_METHOD(TibbyFairyCharacter, SetMove);
ENGINE_METHOD(TibbyFairyCharacter, SetMoveRight);
ENGINE_METHOD(TibbyFairyCharacter, SetOvverideAnimator);
ENGINE_METHOD(Fairy, AddTime);

// ---- firefly ----

void FireflyShoot::Fields(engine::FieldVisitor& v) {
    v("m_Particle", m_Particle);
    v("m_Collider", m_Collider);
}

// StopParticle turns the collider off, so a reused firefly needs it back on each time Magic
// activates it.
void FireflyShoot::OnEnable() {
    if (m_Collider) m_Collider->SetEnabled(true);
}

void FireflyShoot::PlayParticle() {
    if (m_Particle) m_Particle->Play();
}

void FireflyShoot::StopParticle() {
    if (m_Collider) m_Collider->SetEnabled(false);
    if (m_Particle) m_Particle->Stop();
    FlyTween.Kill();
    // The object stays active for this second, so Magic counts the firefly as busy and does not
    // reuse it until the delay has passed.
    engine::Ref<FireflyShoot> self(this);
    engine::tween::DelayedCall(1, [self] {
        if (self) self->GetSceneObject().SetActive(false);
    }).SetTarget(*this);
}

// ---- the fairy herself ----

void TibbyFairyCharacter::Fields(engine::FieldVisitor& v) {
    // m_StartYPosition is not among the fields because Awake takes it from the scene position.
    ActionItemBase::Fields(v);
    v("m_Speed", m_Speed);
    v("m_SpeedY", m_SpeedY);
    v("m_YMoveRange", m_YMoveRange);
    v("m_MoveTop", m_MoveTop);
    v("m_MoveRight", m_MoveRight);
    v("m_InGame", m_InGame);
    v("m_Animator", m_Animator);
}

// This height is the middle of the band FixedUpdate bobs in, so moving her vertically later does
// not move the band.
void TibbyFairyCharacter::Awake() {
    m_StartYPosition = GetTransform().Position().y;
}

// Only raises the event. Fairy::FairyFree decides whether there is a hold to release.
void TibbyFairyCharacter::Action() {
    EventAggregator::Invoke(EventsContainer::OnFairyFree{});
}

void TibbyFairyCharacter::Confuse() {
    if (m_Animator) m_Animator->SetTrigger("Confuse");
}
void TibbyFairyCharacter::PushOff() {
    if (m_Animator) m_Animator->SetTrigger("PushOff");
}
void TibbyFairyCharacter::Ribbon(bool value) {
    if (m_Animator) m_Animator->SetBool("Ribbon", value);
}
void TibbyFairyCharacter::Bubble(bool value) {
    if (m_Animator) m_Animator->SetBool("Bubble", value);
}

void TibbyFairyCharacter::SetOvverideAnimator(engine::Ref<engine::anim::RuntimeController> controller) {
    if (m_Animator) m_Animator->SetController(controller);
}

// The goal is fixed when the call is made: from (10, 3) an offset of (-5, 0) leads to (5, 3), with
// z set to 0. FixedUpdate writes the same position, so callers switch her movement off first.
engine::tween::Tween TibbyFairyCharacter::MoveTo(engine::Vector2 offset, float duration) {
    const engine::Vector3 p = GetTransform().Position();
    return engine::tween::Move(GetTransform(), {p.x + offset.x, p.y + offset.y, 0}, duration)
        .SetEase(engine::tween::Ease::OutQuint);
}

void TibbyFairyCharacter::FixedUpdate() {
    if (!m_InGame) return;
    const float step = engine::Time::Delta();
    engine::Vector3 p = GetTransform().Position();
    // With m_MoveRight off she still bobs up and down, which is how she waits in front of the
    // boss.
    if (m_MoveRight) p.x += m_Speed * step;
    // The check comes before the move, so she passes the edge by up to one step before turning.
    // With a start of 0, a range of 2 and steps of 0.02, reaching 2.01 flips the direction and
    // this step takes her to 1.99.
    if (p.y > m_StartYPosition + m_YMoveRange || p.y < m_StartYPosition - m_YMoveRange) m_MoveTop = !m_MoveTop;
    p.y += step * m_SpeedY * (m_MoveTop ? 1.0f : -1.0f);
    GetTransform().SetPosition(p);
}

// ---- records ----

void Fairy::TibbyFairy::Fields(engine::FieldVisitor& v) {
    // Targets is left out: it is a run-time queue, filled by Attack and emptied by Magic.
    v("Animator", Animator);
    v("EventHandler", EventHandler);
    v("ParticleSpawnPos", ParticleSpawnPos);
    v("Particles", Particles);
}

void Fairy::FairyMission::Fields(engine::FieldVisitor& v) {
    v("Patterns", Patterns);
    v("FairyAnimator", FairyAnimator);
    v("StartPattern", StartPattern);
    v("Boss", Boss);
}

// ---- the step ----

void Fairy::Fields(engine::FieldVisitor& v) {
    // The score, the pool and the list of passed chunks are run-time state and are not visited
    // here.
    v("m_Runner", m_Runner);
    v("m_Boss", m_Boss);
    v("m_Patterns", m_Patterns);
    v("m_CountPatternInPool", m_CountPatternInPool);
    v("m_CurrentPattern", m_CurrentPattern);
    v("m_MaxTimeForGame", m_MaxTimeForGame);
    v("m_CountSecondAdd", m_CountSecondAdd);
    v("m_InGame", m_InGame);
    v("m_CanAttack", m_CanAttack);
    v("m_ContentBook", m_ContentBook);
    v("m_StickersContainer", m_StickersContainer);
    v("m_TibbyFairy", m_TibbyFairy);
    v("m_OnScoreUpdate", m_OnScoreUpdate);
    v("m_OnTimeUpdate", m_OnTimeUpdate);
    v("m_OnPositionUpdate", m_OnPositionUpdate);
}

// Sets the variant up without starting play. BuildPool reads m_Patterns once, at the first enable,
// so a variant given after that would not get its chunks into the pool.
void Fairy::InitMission(const FairyMission& variant) {
    if (variant.Boss) {
        m_Boss = engine::Instantiate(*variant.Boss);
        // The boss waits inactive until StartBossFight calls ShowBoss.
        if (m_Boss) m_Boss->GetSceneObject().SetActive(false);
    }
    m_Patterns = variant.Patterns;
    if (m_Runner && variant.FairyAnimator) m_Runner->SetOvverideAnimator(variant.FairyAnimator);
    // The start chunk keeps its own position and rotation. It is the anchor for the level, since
    // GenerateLevel places nothing without a current chunk.
    if (variant.StartPattern) {
        const auto& t = variant.StartPattern->GetTransform();
        m_CurrentPattern = engine::Instantiate(*variant.StartPattern, t.Position(), t.Rotation());
    }
}

void Fairy::BuildPool() {
    // Set once, so disabling and enabling the step again does not add a second set of copies.
    m_PoolBuilt = true;
    for (auto& pattern : m_Patterns) {
        if (!pattern) continue;
        // Every chunk gets the same number of copies: four chunks with a count of 2 give a pool of
        // eight.
        for (int i = 0; i < m_CountPatternInPool; ++i) {
            engine::Ref<FairyPatternLevel> copy = engine::Instantiate(*pattern);
            if (!copy) continue;
            copy->GetSceneObject().SetActive(false);
            m_PatternsPool.push_back(copy);
        }
    }
    m_LastPattern.clear();
}

// The handlers capture a bare this, so each type added here needs its match in Unsubscribe, or an
// event could reach a destroyed step.
void Fairy::Subscribe() {
    EventAggregator::AddListener<EventsContainer::OnCollisionFairyObstacle>(
        this, [this](const EventsContainer::OnCollisionFairyObstacle& e) { CollisionObstacle(e); });
    EventAggregator::AddListener<EventsContainer::OnTapClock>(
        this, [this](const EventsContainer::OnTapClock& e) { TapClock(e); });
    EventAggregator::AddListener<EventsContainer::OnStickerDropped>(
        this, [this](const EventsContainer::OnStickerDropped& e) { StickerDropped(e); });
    EventAggregator::AddListener<EventsContainer::OnFairyFree>(
        this, [this](const EventsContainer::OnFairyFree& e) { FairyFree(e); });
    EventAggregator::AddListener<EventsContainer::OnAddPoints>(this, [this](const EventsContainer::OnAddPoints& e) {
        if (!e.Value) return;
        const engine::Vector3 p = e.Value->GetTransform().Position();
        AddPoints(p.x, p.y);
    });
    EventAggregator::AddListener<EventsContainer::OnVictoryFairyBoss>(
        this, [this](const EventsContainer::OnVictoryFairyBoss&) { EndGame(); });
}

void Fairy::Unsubscribe() {
    EventAggregator::RemoveListener<EventsContainer::OnCollisionFairyObstacle>(this);
    EventAggregator::RemoveListener<EventsContainer::OnTapClock>(this);
    EventAggregator::RemoveListener<EventsContainer::OnStickerDropped>(this);
    EventAggregator::RemoveListener<EventsContainer::OnFairyFree>(this);
    EventAggregator::RemoveListener<EventsContainer::OnAddPoints>(this);
    EventAggregator::RemoveListener<EventsContainer::OnVictoryFairyBoss>(this);
}

void Fairy::OnEnable() {
    MissionBase::OnEnable();
    if (!m_PoolBuilt) BuildPool();
    Subscribe();
}

void Fairy::OnDisable() {
    Unsubscribe();
}

void Fairy::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

void Fairy::Mission() {
    if (!m_Runner) {
        engine::Log::Error("Fairy '" + Name() + "' has no fairy");
        return;
    }
    // Her own m_InGame gates FixedUpdate and is separate from the step's flag of the same name.
    // This copies the value once, and later changes to one do not reach the other.
    m_Runner->SetMove(m_InGame);
    if (m_TibbyFairy.EventHandler) {
        // Removed before being added, so running Mission twice does not leave two handlers that
        // each fire a target.
        m_TibbyFairy.EventHandler->RemoveEvent("fairy_particle");
        engine::Ref<Fairy> self(this);
        m_TibbyFairy.EventHandler->AddEvent("fairy_particle", [self] {
            if (self) self->Magic();
        });
    }
    if (CameraController::instance && Characters::TibbyStar::instance)
        CameraController::instance->SetTarget(&Characters::TibbyStar::instance->GetTransform());
    if (m_Voice) m_Voice->Stop();
    // The timer is shown at once but starts counting only when the intro voices finish. Its end
    // starts the boss fight.
    if (Timer::instance) Timer::instance->Show();
    engine::Ref<Fairy> self(this);
    m_Voice = PlayIntroVoices({"ts_dz-144", "ts_dz-145"}, [self] {
        if (!self || !Timer::instance) return;
        Timer::instance->StartTimer(self->m_MaxTimeForGame, 0).OnComplete([self] {
            if (self) self->StartBossFight();
        });
    });
}

// A missing character or state viewer counts as not idle, so Update then casts nothing.
bool Fairy::TitleIdle() const {
    auto tibby = Characters::TibbyStar::instance;
    if (!tibby || !tibby->StateViewer) return false;
    return tibby->StateViewer->GetState<Enums::TibbyState>() == Enums::TibbyState::Idle;
}

void Fairy::Update() {
    // While m_InGame is off, no chunks are placed or recycled and taps do not cast. StartBossFight
    // relies on this during the boss's entrance.
    if (!m_InGame || !m_Runner) return;
    const engine::Vector3 fairy = m_Runner->GetTransform().Position();
    if (m_CurrentPattern) {
        const engine::Vector2 end = m_CurrentPattern->EndPatternPosition();
        // This is straight-line distance, so height counts too. With the chunk's end at x = 100
        // and the same height, the next chunk is placed once she reaches x = 80.
        if (engine::Vector3::Distance(fairy, {end.x, end.y, 0}) <= kPlaceDistance) GenerateLevel();
    }
    PatternToPool();

    engine::Vector3 point;
    if (Extensions::IsPointerOverUIObject() || !Extensions::TouchWorldPoint(point)) return;
    // A tap on a clock or sticker belongs to that item and must not also launch a firefly.
    if (Extensions::IsHitType<FairyClock>(point) || Extensions::IsHitType<FairySticker>(point)) return;
    if (point.x > fairy.x && TitleIdle()) Attack(point.x, point.y);
}

bool Fairy::GenerateLevel() {
    // Short chunks can empty the pool before any passed one comes back.
    if (m_PatternsPool.empty() || !m_CurrentPattern) return false;
    // Shuffling the whole pool and taking the front gives a random chunk. It leaves the pool while
    // in use, so it cannot be placed twice.
    Zell::Utils::ShuffleThis(m_PatternsPool);
    engine::Ref<FairyPatternLevel> next = m_PatternsPool.front();
    m_PatternsPool.erase(m_PatternsPool.begin());
    if (!next) return false;
    next->SetPosition(m_CurrentPattern->EndPatternPosition());
    next->GetSceneObject().SetActive(true);
    next->ResetPatter();
    // The replaced chunk joins the back of the queue, which keeps the oldest at the front for
    // PatternToPool.
    m_LastPattern.push_back(m_CurrentPattern);
    m_CurrentPattern = next;
    return true;
}

// Looks only at the front of the queue and handles at most one chunk per call. A destroyed chunk
// is dropped so that it cannot block those behind it.
void Fairy::PatternToPool() {
    if (m_LastPattern.empty() || !m_Runner) return;
    auto oldest = m_LastPattern.front();
    if (!oldest) {
        m_LastPattern.pop_front();
        return;
    }
    const engine::Vector2 start = oldest->StartPatternPosition();
    // Measured from the chunk's start: one that starts at x = 0 goes back to the pool when she is
    // at x = 60 on the same height.
    if (engine::Vector3::Distance(m_Runner->GetTransform().Position(), {start.x, start.y, 0}) < kRecycleDistance)
        return;
    m_LastPattern.pop_front();
    oldest->GetSceneObject().SetActive(false);
    m_PatternsPool.push_back(oldest);
}

// ---- casting ----

void Fairy::Attack(float x, float y) {
    // Off while she is knocked back or held, so taps during that time are dropped, not queued.
    if (!m_CanAttack) return;
    Zell::AudioController::PlaySound("Watering_open", Zell::StreamGroup::FX, 1, false);
    if (m_TibbyFairy.Animator) m_TibbyFairy.Animator->SetTrigger("Magic");
    // The firefly does not leave here. The target waits until the "fairy_particle" animation event
    // calls Magic.
    m_TibbyFairy.Targets.push_back({x, y});
}

// Each call serves the oldest target with the first inactive firefly. If all are busy, the target
// stays queued and a later call takes it before newer ones.
void Fairy::Magic() {
    if (m_TibbyFairy.Targets.empty()) return;
    for (auto& firefly : m_TibbyFairy.Particles) {
        if (!firefly || firefly->GetSceneObject().ActiveInHierarchy()) continue;
        const engine::Vector3 from =
            m_TibbyFairy.ParticleSpawnPos ? m_TibbyFairy.ParticleSpawnPos->Position() : m_Runner->GetTransform().Position();
        // Placed before it is activated, so its collider does not come on at the spot where the
        // last flight ended.
        firefly->GetTransform().SetPosition(from);
        firefly->GetSceneObject().SetActive(true);
        FireFlyShoot(*firefly, from, m_TibbyFairy.Targets.front(), 0.5f);
        m_TibbyFairy.Targets.pop_front();
        return;
    }
}

void Fairy::FireFlyShoot(FireflyShoot& firefly, engine::Vector3 from, engine::Vector2 to, float duration) {
    Zell::AudioController::PlaySound("magic kometa", Zell::StreamGroup::FX, 1, false);
    engine::Ref<FireflyShoot> fly(&firefly);
    const engine::Vector3 target{to.x, to.y, 0};
    // Kept in FlyTween so StopParticle can cut the flight short. Progress t runs from 0 to 1 along
    // a straight line: from (0, 0) to (10, 4), t = 0.5 puts the firefly at (5, 2).
    firefly.FlyTween = engine::tween::Value(0, 1, duration,
                                            [fly, from, target](float t) {
                                                if (!fly) return;
                                                t = std::clamp(t, 0.0f, 1.0f);
                                                fly->GetTransform().SetPosition(from + (target - from) * t);
                                            })
                           .SetEase(engine::tween::Ease::OutCirc)
                           .OnComplete([fly] {
                               // Going inactive on arrival is what makes the firefly available to
                               // Magic again.
                               if (fly) fly->GetSceneObject().SetActive(false);
                           });
}

// ---- being hit and freed ----

void Fairy::Knock(const char* trigger, float distance, float duration, float pause) {
    // Movement must stop first, since FixedUpdate and the tween would otherwise both set her
    // position. The steps are push back, optional pause, return to the post in the boss fight,
    // then release.
    m_Runner->SetMove(false);
    if (std::string(trigger) == "Confuse")
        m_Runner->Confuse();
    else
        m_Runner->PushOff();
    m_CanAttack = false;
    engine::Ref<Fairy> self(this);
    auto release = [self] {
        if (self) self->ReleaseFromObstacle();
    };
    // In the boss fight she no longer flies on, and the boss stays where it came in:
    // knocked back, she flies back to her post, or the boss would be left off the screen.
    auto recover = [self, release] {
        if (!self) return;
        if (!self->m_HoldPost || !self->m_Runner) {
            release();
            return;
        }
        // Measured after the push, from where she really is: with the post at x = 50 and a knock
        // of 5 she stands at 45, so back is 5.
        const float back = self->m_PostX - self->m_Runner->GetTransform().Position().x;
        self->m_Runner->MoveTo({back, 0}, kPostReturnSeconds).OnComplete(release);
    };
    m_Runner->MoveTo({-distance, 0}, duration).OnComplete([self, recover, pause] {
        if (!self) return;
        if (pause <= 0)
            recover();
        else
            engine::tween::DelayedCall(pause, recover).SetTarget(*self);
    });
}

// Clearing m_CurrentObstacle comes with the return of control, because until then
// CollisionObstacle ignores further hits.
void Fairy::ReleaseFromObstacle() {
    if (m_Runner) m_Runner->SetMove(true);
    m_CanAttack = true;
    m_CurrentObstacle = {};
}

void Fairy::CollisionObstacle(const EventsContainer::OnCollisionFairyObstacle& record) {
    // One obstacle at a time: a second hit during a knock or hold would start a competing tween or
    // lose track of what holds her.
    if (m_CurrentObstacle || !record.Value || !m_Runner) return;
    m_CurrentObstacle = record.Value;
    using Kind = FairyObstacle::ImpactsType;
    switch (record.Value->TypeImpact()) {
        // Confuse pushes her 5 units in 0.2 s and leaves her dazed for 2 s. Repel pushes her 15
        // units in 0.5 s with no pause.
        case Kind::Confuse: Knock("Confuse", 5, 0.2f, 2); break;
        case Kind::Repel: Knock("PushOff", 15, 0.5f, 0); break;
        case Kind::NeutralizesRibbon:
        case Kind::NeutralizesBubble:
            // Ribbon and bubble have no timed release. She stays held until an OnFairyFree event
            // arrives.
            m_Runner->SetMove(false);
            m_CanAttack = false;
            if (record.Value->TypeImpact() == Kind::NeutralizesRibbon)
                m_Runner->Ribbon(true);
            else
                m_Runner->Bubble(true);
            record.Value->Trigger();
            break;
    }
}

void Fairy::FairyFree(const EventsContainer::OnFairyFree&) {
    if (!m_CurrentObstacle) return;
    m_CanAttack = true;
    using Kind = FairyObstacle::ImpactsType;
    // Read before the release, which clears m_CurrentObstacle. The kind tells which animator flag
    // to switch off.
    const Kind kind = m_CurrentObstacle->TypeImpact();
    if (kind != Kind::NeutralizesBubble && kind != Kind::NeutralizesRibbon) return;
    if (m_Runner) {
        if (kind == Kind::NeutralizesBubble)
            m_Runner->Bubble(false);
        else
            m_Runner->Ribbon(false);
    }
    ReleaseFromObstacle();
}

// ---- points, clocks, stickers ----

void Fairy::AddPoints(float x, float y) {
    // Each event is worth one point, and events that arrive while m_InGame is off, as during the
    // boss's entrance, score nothing.
    if (!m_InGame) return;
    ++m_CountPoints;
    m_OnPositionUpdate.Invoke(engine::Vector2{x, y});
    m_OnScoreUpdate.Invoke(m_CountPoints, true);
}

void Fairy::TapClock(const EventsContainer::OnTapClock& record) {
    if (!m_InGame || !record.Value || !record.Value->IsActive()) return;
    // Deactivated before the events go out, and inactive clocks are refused above, so repeated
    // taps on one clock count once. The seconds themselves are added by AddTime, not here.
    record.Value->Deactivate();
    const engine::Vector3 p = record.Value->GetTransform().Position();
    m_OnPositionUpdate.Invoke(engine::Vector2{p.x, p.y});
    m_OnTimeUpdate.Invoke(-1, true);
}

void Fairy::AddTime() {
    if (Timer::instance) Timer::instance->AddTime(m_CountSecondAdd);
}

void Fairy::StickerDropped(const EventsContainer::OnStickerDropped& record) {
    if (!record.Value) return;
    engine::Ref<FairySticker> sticker = record.Value;
    engine::Ref<engine::ParticleSystem> hearts = PopUpParticle::Play(sticker->GetTransform().Position(), 0, false);
    // Enlarged four times here and multiplied by 0.25 at the end, so a scale of 1 goes to 4 and
    // back to 1. The two factors must stay reciprocal.
    if (hearts) hearts->GetTransform().SetLocalScale(hearts->GetTransform().LocalScale() * 4);
    engine::Ref<Fairy> self(this);
    engine::tween::Scale(sticker->GetTransform(), engine::Vector3{0, 0, 0}, 0.5f)
        .SetEase(engine::tween::Ease::InBack)
        .OnComplete([self, sticker, hearts] {
            // The picture joins the container only after the sticker has shrunk away. Result later
            // hands this container to the book.
            if (self && self->m_StickersContainer && sticker) self->m_StickersContainer->AddImage(sticker->Sticker());
            if (hearts) hearts->GetTransform().SetLocalScale(hearts->GetTransform().LocalScale() * 0.25f);
        });
}

// ---- boss and end ----

void Fairy::StartBossFight() {
    // Chunks sit in three places, the pool, the passed queue and the current one, and all three
    // must be cleared before the boss arrives.
    for (auto& p : m_PatternsPool)
        if (p) p->DeactivatePatternElements();
    for (auto& p : m_LastPattern)
        if (p) p->DeactivatePatternElements();
    if (m_CurrentPattern) m_CurrentPattern->DeactivatePatternElements();
    m_InGame = false;
    // Stops only her forward flight. Her own m_InGame is untouched, so she can go on bobbing.
    if (m_Runner) m_Runner->SetMoveRight(false);
    if (Timer::instance) Timer::instance->StopTimer().Hide();
    engine::Ref<Fairy> self(this);
    // The post is taken a second later. The longest push in CollisionObstacle lasts 0.5 s, so one
    // begun just before the timer ended is over and does not shift the post.
    engine::tween::DelayedCall(1, [self] {
        if (!self) return;
        if (self->m_Runner) {
            self->m_HoldPost = true;
            self->m_PostX = self->m_Runner->GetTransform().Position().x;
        }
        if (self->m_Boss)
            self->m_Boss->ShowBoss(3);
        else
            engine::Log::Error("Fairy '" + self->Name() + "': the variant has no boss");
        // Matches the 3 passed to ShowBoss. Taps and points therefore come back about four seconds
        // after the timer runs out.
        engine::tween::DelayedCall(3, [self] {
            if (self) self->m_InGame = true;
        }, true).SetTarget(*self);
    }).SetTarget(*this);
}

// Reached through the boss victory event. Play stops at once, and the result follows 2.5 s later.
void Fairy::EndGame() {
    m_InGame = false;
    engine::Ref<Fairy> self(this);
    engine::tween::DelayedCall(2.5f, [self] {
        if (self) self->Result();
    }).SetTarget(*this);
}

void Fairy::Result() {
    // Without a book or a container the sticker show is skipped, but the score is still saved and
    // shown.
    if (!m_ContentBook || !m_StickersContainer) {
        CalculateResultScore();
        return;
    }
    engine::Ref<Fairy> self(this);
    m_ContentBook->PlayStickerEnd(*m_StickersContainer, [self] {
        if (self) self->CalculateResultScore();
    });
}

void Fairy::CalculateResultScore() {
    auto& store = engine::Store();
    // The record is kept under the active scene's name, so variants played in the same scene share
    // one best score.
    const std::string key = engine::SceneManager::ActiveScene().Name();
    const int best = store.GetInt(key, 0);
    if (m_CountPoints > best) {
        store.SetInt(key, m_CountPoints);
        // Saved now: a kill before the next save would lose the record.
        Zell::NextFrameCall::SavePrefs();
    }
    if (!ResultPanel::Instance) {
        engine::Log::Error("Fairy '" + Name() + "': the scene has no result panel for the score " +
                           std::to_string(m_CountPoints));
        return;
    }
    // best still holds the value from before the save: with an old record of 10 and 14 points, 14
    // is stored and the panel receives 14 and 10.
    ResultPanel::ShowPanel(m_CountPoints, best);
}

// ---- variant choice ----

void InitFairy::Fields(engine::FieldVisitor& v) {
    v("m_MissionFairy", m_MissionFairy);
    v("m_MissionVariant", m_MissionVariant);
    v("m_IndexLocationForInit", m_IndexLocationForInit);
}

void InitFairy::Mission() {
    int index = -1;
    // A filled index list limits the choice to its entries, and repeating an entry makes it
    // likelier. With an empty list any variant can come up, and with no variants index stays -1.
    if (!m_IndexLocationForInit.empty())
        index = m_IndexLocationForInit[engine::Random::Range(0, static_cast<int>(m_IndexLocationForInit.size()))];
    else if (!m_MissionVariant.empty())
        index = engine::Random::Range(0, static_cast<int>(m_MissionVariant.size()));
    // Entries in the list are not checked when they are drawn, so the range test here covers them
    // as well as the -1 case.
    if (index < 0 || index >= static_cast<int>(m_MissionVariant.size()) || !m_MissionFairy)
        engine::Log::Error("InitFairy '" + Name() + "': no level variant " + std::to_string(index));
    else
        m_MissionFairy->InitMission(m_MissionVariant[index]);
    // Runs after a failed choice too, so a bad index is logged and does not keep this step from
    // ending.
    End();
}
