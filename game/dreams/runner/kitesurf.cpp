/*
 * Runs the kitesurf round as two halves joined by the event bus: the mission step keeps the
 * seconds and the fall state, the surfer keeps physics, jumps and animation. An obstacle makes the
 * step note the timer reading and call the surfer's CollisionWithObstacle. Enough taps send
 * OnCompleteTapFallenFather to the surfer, and the end of the timer sends OnGameOver. Each half
 * has its own m_InGame; after a fall the surfer's comes back later than the step's. A clock
 * reports its pickup, and the step adds the time and tells it to hide.
 */
#include "game/dreams/runner/kitesurf.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_handler.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/runner/fun_run.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/frame/animation_events.h"
#include "game/frame/camera_repeat_background.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/fsm.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(Kitesurf, "Kitesurf");
ENGINE_COMPONENT(CharacterKitesurfing, "CharacterKitesurfing");
ENGINE_COMPONENT(KitesurfClock, "KitesurfClock");

namespace {
Characters::Dad* DadOf(CharacterRunner* runner) {
    return runner ? dynamic_cast<Characters::Dad*>(runner->GetCharacter()) : nullptr;
}
}  // namespace

// ---- the step ----

void Kitesurf::Fields(engine::FieldVisitor& v) {
    Runner::Fields(v);
    v("m_NeedTaps", m_NeedTaps);
    v("m_TimePerClock", m_TimePerClock);
    v("m_OnClockUpdate", m_OnClockUpdate);
}

// Goes straight to MissionBase, past Runner::OnEnable: the score here is seconds, and Runner's
// item listener would add to m_CountPoints.
void Kitesurf::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<EventsContainer::OnCollisionObstacle>(
        this, [this](const EventsContainer::OnCollisionObstacle& e) { CollisionObstacle(e); });
    EventAggregator::AddListener<EventsContainer::OnCollectClock>(
        this, [this](const EventsContainer::OnCollectClock& e) { CollectClock(e); });
    m_BackgroundSound = Zell::AudioController::PlaySound("Beach loop", Zell::StreamGroup::FX, 1, true);
}

void Kitesurf::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnCollisionObstacle>(this);
    EventAggregator::RemoveListener<EventsContainer::OnCollectClock>(this);
    if (m_BackgroundSound) m_BackgroundSound->Stop();
}

void Kitesurf::Mission() {
    if (auto* dad = DadOf(m_Runner.Get())) dad->Kitesurf(true);
    if (Timer::instance) Timer::instance->Show();
    if (m_Voice) m_Voice->Stop();
    engine::Ref<Kitesurf> self(this);
    m_Voice = PlayIntroVoices({"ts_dz-140", "ts_dz-141", "ts_dz-127"}, [self] {
        if (!self) return;
        self->m_InGame = true;
        self->StartRound();
    });
    if (m_CameraRepeatBackground) m_CameraRepeatBackground->StartMove();
    StartRunner(false);
}

void Kitesurf::StartRound() {
    m_RoundStarted = true;
    m_CurrentSeconds = m_MaxTimeForGame;
    if (!Timer::instance) return;
    engine::Ref<Kitesurf> self(this);
    // Unlike Runner's timer callback, this one does not ask for m_InGame: it is false while Dad
    // lies in the water, and the round has to end then too.
    Timer::instance->StartTimer(m_MaxTimeForGame, 0).OnComplete([self] {
        if (self) self->EndKitesurf();
    });
}

void Kitesurf::Update() {
    UpdatePatterns();
    if (engine::Input::TouchCount() > 0) TapFallenFather();
}

void Kitesurf::TapFallenFather() {
    if (!m_IsDown) return;
    if (m_ProgressTap < m_NeedTaps) m_ProgressTap += 1;
    if (m_ProgressTap != m_NeedTaps) return;
    const float seconds = Timer::instance ? Timer::instance->Seconds() : 0;
    // The timer runs down, so the reading at the fall minus the one now is the time spent lying.
    // Falling at 40 and getting up at 36 turns 60 into 56.
    m_CurrentSeconds -= m_StopedTime - seconds;
    // Zero stands for no open fall: EndKitesurf subtracts this field whether or not Dad is down.
    m_StopedTime = 0;
    m_ProgressTap = 0;
    m_IsDown = false;
    m_InGame = true;
    EventAggregator::Invoke<EventsContainer::OnCompleteTapFallenFather>();
}

void Kitesurf::CollectClock(const EventsContainer::OnCollectClock& record) {
    m_OnClockUpdate.Invoke(-1, true);
    AddTime();
    if (record.Value) record.Value->Deactivate();
}

void Kitesurf::AddTime() {
    if (!m_InGame) return;
    m_CurrentSeconds += m_TimePerClock;
    if (Timer::instance) Timer::instance->AddTime(m_TimePerClock);
}

void Kitesurf::CollisionObstacle(const EventsContainer::OnCollisionObstacle&) {
    if (!m_InGame) return;
    // The intro voices are about to be cut, and only their end starts the round.
    if (!m_RoundStarted) StartRound();
    // From here further obstacles and clock time are ignored until he is up, and chunk placement
    // pauses with them.
    m_InGame = false;
    if (m_Voice) m_Voice->Stop();
    if (m_Runner) m_Runner->CollisionWithObstacle();
    Zell::AudioController::PlaySound("perevorot", Zell::StreamGroup::FX, 1, false);
    // Has to come after StartRound, so that a fall during the intro is measured on the started
    // timer.
    m_StopedTime = Timer::instance ? Timer::instance->Seconds() : 0;
    m_IsDown = true;
}

void Kitesurf::EndKitesurf() {
    m_IsDown = false;
    // A fall still open costs what the timer showed when it began: down at 3 with 56 counted
    // leaves 53. EndGame shows the points, so they are set before it.
    m_CurrentSeconds -= m_StopedTime;
    EventAggregator::Invoke<EventsContainer::OnGameOver>();
    m_CountPoints = engine::math::RoundToInt(m_CurrentSeconds);
    EndGame();
}

void Kitesurf::EndGame() {
    m_InGame = false;
    m_IsDown = false;
    if (m_Runner) m_Runner->StopGame();
    for (auto& chunk : Patterns())
        if (chunk) chunk->GetSceneObject().SetActive(false);
    if (Timer::instance) Timer::instance->StopTimer();
    ShowResult();
    if (Timer::instance) Timer::instance->Hide();
}

// ---- the surfer ----

void CharacterKitesurfing::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnCompleteTapFallenFather>(
        this, [this](const EventsContainer::OnCompleteTapFallenFather&) { ContinueGame(); });
    EventAggregator::AddListener<EventsContainer::OnGameOver>(
        this, [this](const EventsContainer::OnGameOver&) { GameOver(); });
}

void CharacterKitesurfing::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnCompleteTapFallenFather>(this);
    EventAggregator::RemoveListener<EventsContainer::OnGameOver>(this);
}

void CharacterKitesurfing::StartGame() {
    m_InGame = true;
}

void CharacterKitesurfing::StopGame() {
    m_InGame = false;
    if (!m_Character) return;
    m_Character->StopRun();
    m_Character->JumpVelocityUpdate(0);
}

void CharacterKitesurfing::StopVoiceHelp() {
    if (m_VoiceHelp) m_VoiceHelp->Stop();
}

void CharacterKitesurfing::Update() {
    if (!m_InGame) return;
    VelocityUpdate();
    if (!engine::Input::PrimaryPointer().down) return;
    // A press counts only on the water with no jump under way: m_NeedJump lasts until the impulse
    // is due, m_JumpPrep until he has left the water. A fall sets m_IsAddedForce, which blocks it
    // too.
    if (!m_IsGrounded || m_NeedJump || m_JumpPrep || m_IsAddedForce || !m_Character) return;
    m_Character->Jump(true);
    if (!m_Character->AnimationEventHandler) return;
    engine::Ref<CharacterKitesurfing> self(this);
    // The press only starts the animation; its StartJump event makes the request that FixedUpdate
    // carries out. Without a handler there is no lift.
    m_Character->AnimationEventHandler->AddEventOnceExecution("StartJump", [self] {
        if (!self) return;
        Zell::AudioController::PlaySound("water splash", Zell::StreamGroup::FX, 1, false);
        self->m_NeedJump = true;
        if (self->m_Character) self->m_Character->Jump(false);
    });
}

// Updates the ground contact, then takes a requested jump through its stages: m_NeedJump starts a
// 0.125 s delay, and the delay ends in the impulse. Landing is handled even when the surfer is out
// of the game.
void CharacterKitesurfing::FixedUpdate() {
    const bool was = m_IsGrounded;
    m_IsGrounded = static_cast<bool>(
        engine::physics2d::Physics::OverlapCircle(GroundedPosition(), m_GroundRadius, m_GroundLayer.value));
    if (m_IsGrounded && !was) {
        Zell::AudioController::PlaySound("water splash", Zell::StreamGroup::FX, 1, false);
        WasGrounded();
    }
    if (!m_InGame || !m_RunnerRigidbody) return;
    RunOrRecover();
    if (m_JumpPrep) {
        if (m_IsGrounded) return;
        m_JumpPrep = false;
    }
    // The tween check matters when he leaves the water within the delay: m_JumpPrep is then
    // cleared while m_NeedJump is still set, and a second delay would start.
    if (!m_NeedJump || m_IsAddedForce || m_JumpTween.IsActive()) return;
    m_JumpPrep = true;
    engine::Ref<CharacterKitesurfing> self(this);
    m_JumpTween = engine::tween::DelayedCall(0.125f, [self] {
        if (!self) return;
        self->m_NeedJump = false;
        auto* character = self->m_Character.Get();
        const bool fallen = character && character->StateViewer &&
                            character->StateViewer->GetState<Enums::FatherState>() == Enums::FatherState::Fall;
        if (fallen) return;
        self->Impulse({0, self->m_PoverJump});
    });
}

// Cancels a jump on its way before the fall begins, since a live tween could still fire its
// impulse. Forward speed is kept and vertical speed zeroed; the friction changes only at the Fall
// event.
void CharacterKitesurfing::CollisionWithObstacle() {
    if (!m_InGame) return;
    m_InGame = false;
    m_JumpTween.Kill();
    m_NeedJump = false;
    m_JumpPrep = false;
    m_IsAddedForce = true;
    if (m_RunnerRigidbody) m_RunnerRigidbody->SetVelocity({m_RunnerRigidbody->Velocity().x, 0});
    Fall(true, [](CharacterKitesurfing& self) {
        self.StopVoiceHelp();
        auto request = Zell::Audio::AudioControllerBase::Play(std::vector<std::string>{"ts_dz-53", "ts_dz-54"});
        request.SetIntervals({0.5f, 0.5f});
        Zell::AudioHandlerExtensions::SetGroup(request, Zell::StreamGroup::VOICE);
        self.m_VoiceHelp = request.Start();
        self.SetMaterial(self.m_HightFriction);
    });
}

// The step is back in the game at the last tap, but the surfer handles presses and running again
// only from the GetUp event.
void CharacterKitesurfing::ContinueGame() {
    Fall(false, [](CharacterKitesurfing& self) {
        self.StopVoiceHelp();
        self.SetMaterial(self.m_LowFriction);
        self.m_InGame = true;
    });
}

void CharacterKitesurfing::GameOver() {
    Fall(false, [](CharacterKitesurfing& self) {
        self.m_InGame = false;
        self.SetMaterial(self.m_LowFriction);
        if (self.m_RunnerRigidbody)
            self.m_RunnerRigidbody->SetVelocity({self.m_Speed, self.m_RunnerRigidbody->Velocity().y});
    });
}

// `then` is a plain function pointer, so the lambdas passed in cannot capture and get the surfer
// as an argument, if he still exists. Without a character or its event handler `then` is not
// called, and ContinueGame would leave m_InGame false.
void CharacterKitesurfing::Fall(bool down, void (*then)(CharacterKitesurfing&)) {
    if (auto* dad = DadOf(this)) dad->Fall(down);
    if (!m_Character || !m_Character->AnimationEventHandler) return;
    engine::Ref<CharacterKitesurfing> self(this);
    m_Character->AnimationEventHandler->AddEventOnceExecution(down ? "Fall" : "GetUp", [self, then] {
        if (self) then(*self);
    });
}

// ---- the clock ----

void KitesurfClock::Fields(engine::FieldVisitor& v) {
    v("m_TimeParticle", m_TimeParticle);
    v("m_WaveParticle", m_WaveParticle);
    v("m_SpriteRenderer", m_SpriteRenderer);
}

void KitesurfClock::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!other.GetSceneObject().GetComponent<CharacterKitesurfing>()) return;
    EventAggregator::Invoke(EventsContainer::OnCollectClock{engine::Ref<KitesurfClock>(this)});
    if (m_TimeParticle) m_TimeParticle->Play();
}

// Only the sprite goes at once; the object stays active for 3 s, which leaves the pickup particles
// time to play.
void KitesurfClock::Deactivate() {
    if (m_WaveParticle) m_WaveParticle->Stop();
    m_IsActive = false;
    if (m_SpriteRenderer) m_SpriteRenderer->SetEnabled(false);
    engine::Ref<KitesurfClock> self(this);
    engine::tween::DelayedCall(3, [self] {
        if (!self) return;
        // Inactive first, so that turning the sprite back on shows nothing.
        self->GetSceneObject().SetActive(false);
        if (self->m_SpriteRenderer) self->m_SpriteRenderer->SetEnabled(true);
        self->m_IsActive = true;
    });
}
