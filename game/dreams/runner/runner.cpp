/*
 * Drives a runner round from start to result. Mission starts the backdrops, the runner and the
 * timer; Update then keeps the chunks coming while m_InGame holds. Pickups and obstacle hits
 * arrive over the event bus and change the score and health. The round ends through EndGame,
 * called by the timer or by the last health point. Derived steps can override Mission, EndGame and
 * CollisionObstacle and reuse the helpers.
 */
#include "game/dreams/runner/runner.h"

#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/runner/best_score.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/frame/camera_controller.h"
#include "game/frame/camera_repeat_background.h"
#include "game/frame/character.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(Runner, "Runner");

void Runner::Fields(engine::FieldVisitor& v) {
    v("m_Runner", m_Runner);
    v("m_Patterns", m_Patterns);
    v("m_CountPatternInPool", m_CountPatternInPool);
    v("m_CurrentPattern", m_CurrentPattern);
    v("m_MaxTimeForGame", m_MaxTimeForGame);
    v("m_CameraRepeatBackground", m_CameraRepeatBackground);
    v("m_CameraRepeatEnvironment", m_CameraRepeatEnvironment);
    v("m_Health", m_Health);
    v("m_OnScoreUpdate", m_OnScoreUpdate);
    v("m_OnHealthUpdate", m_OnHealthUpdate);
    v("m_InGame", m_InGame);
}

void Runner::Awake() {
    Chain().Fill(m_CountPatternInPool);
}

void Runner::SubscribeRunner() {
    EventAggregator::AddListener<EventsContainer::OnCollectItem>(
        this, [this](const EventsContainer::OnCollectItem& e) { CollectStar(e); });
    EventAggregator::AddListener<EventsContainer::OnCollisionObstacle>(
        this, [this](const EventsContainer::OnCollisionObstacle& e) { CollisionObstacle(e); });
}

void Runner::UnsubscribeRunner() {
    EventAggregator::RemoveListener<EventsContainer::OnCollectItem>(this);
    EventAggregator::RemoveListener<EventsContainer::OnCollisionObstacle>(this);
}

// A derived step that needs other listeners can call MissionBase::OnEnable itself and leave
// SubscribeRunner out, as Kitesurf does.
void Runner::OnEnable() {
    MissionBase::OnEnable();
    SubscribeRunner();
}

void Runner::OnDisable() {
    UnsubscribeRunner();
}

void Runner::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

void Runner::Update() {
    UpdatePatterns();
}

// Built anew for each call over the step's own members, which hold the chunk state between frames.
ChunkChain Runner::Chain() {
    return {m_Patterns, m_CurrentPattern, m_LastPattern, m_PatternsPool};
}

void Runner::UpdatePatterns() {
    if (!m_InGame || !m_Runner) return;
    Chain().Step(m_Runner->GetTransform().Position(), kChainRules);
}

bool Runner::GenerateLevel() {
    return Chain().Place(kChainRules.pick);
}

void Runner::PatternToPool() {
    Chain().Recycle();
}

// The current chunk is in neither list, so it is added by hand. The result is a separate vector,
// and changing it does not alter the pool.
std::vector<engine::Ref<PatternLevel>> Runner::Patterns() const {
    std::vector<engine::Ref<PatternLevel>> all(m_LastPattern.begin(), m_LastPattern.end());
    all.insert(all.end(), m_PatternsPool.begin(), m_PatternsPool.end());
    if (m_CurrentPattern) all.push_back(m_CurrentPattern);
    return all;
}

void Runner::StartBackdrops() {
    if (m_CameraRepeatBackground) m_CameraRepeatBackground->StartMove();
    if (m_CameraRepeatEnvironment) m_CameraRepeatEnvironment->StartMove();
}

void Runner::StopBackdrops() {
    if (m_CameraRepeatBackground) m_CameraRepeatBackground->StopMove();
    if (m_CameraRepeatEnvironment) m_CameraRepeatEnvironment->StopMove();
}

void Runner::StartRunner(bool flip) {
    // Only the runner's start is skipped: Mission goes on and starts the timer all the same.
    if (!m_Runner) {
        engine::Log::Error("Runner '" + Name() + "' has no runner");
        return;
    }
    if (CameraController::instance) CameraController::instance->SetTarget(&m_Runner->GetTransform());
    if (flip) m_Runner->FlipCharacter();
    m_Runner->StartGame();
}

void Runner::Mission() {
    StartBackdrops();
    // A health of -1 means hits cost nothing, so there is no count to show.
    if (m_Health != -1) m_OnHealthUpdate.Invoke(m_Health);
    StartRunner(true);
    m_InGame = true;
    if (Timer::instance) Timer::instance->Show();
    StartGameTimer();
}

// With no Timer in the scene the round has no time limit, and only running out of health ends it
// here.
void Runner::StartGameTimer() {
    if (!Timer::instance) return;
    engine::Ref<Runner> self(this);
    Timer::instance->StartTimer(m_MaxTimeForGame, 0).OnComplete([self] {
        if (self && self->m_InGame) self->EndGame();
    });
}

void Runner::CollectStar(const EventsContainer::OnCollectItem&) {
    if (!m_InGame) return;
    ++m_CountPoints;
    m_OnScoreUpdate.Invoke(m_CountPoints, true);
}

// With m_Health at 3, three hits report 2, 1 and 0, and the third ends the game. The m_InGame
// check ignores hits after that.
void Runner::CollisionObstacle(const EventsContainer::OnCollisionObstacle&) {
    if (!m_InGame) return;
    if (m_Runner) m_Runner->CollisionWithObstacle();
    if (m_Health == -1) return;
    --m_Health;
    m_OnHealthUpdate.Invoke(m_Health);
    if (m_Health == 0) EndGame();
}

void Runner::ShowResult() {
    ShowScoreResult("Runner '" + Name() + "'", m_CountPoints);
}

// m_InGame is cleared before the result appears, so later pickups cannot change the score and a
// late timer callback does not end the game twice.
void Runner::EndGame() {
    StopBackdrops();
    if (Timer::instance) Timer::instance->StopTimer();
    if (m_Runner) m_Runner->StopGame();
    m_InGame = false;
    ShowResult();
    if (Timer::instance) Timer::instance->Hide();
}
