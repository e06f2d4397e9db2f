#include "game/dreams/runner/runner.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/frame/camera_controller.h"
#include "game/frame/camera_repeat_background.h"
#include "game/frame/character.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/end_panels.h"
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
    for (auto& pattern : m_Patterns) {
        if (!pattern) continue;
        for (int i = 0; i < m_CountPatternInPool; ++i) {
            engine::Ref<PatternLevel> copy = engine::Instantiate(*pattern);
            if (!copy) continue;
            copy->GetSceneObject().SetActive(false);
            m_PatternsPool.push_back(copy);
        }
    }
    m_PatternsPool = Zell::Utils::Shuffle(m_PatternsPool, true);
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

void Runner::UpdatePatterns() {
    if (!m_InGame || !m_Runner || !m_CurrentPattern) return;
    const engine::Vector3 runner = m_Runner->GetTransform().Position();
    if (engine::Vector3::Distance(runner, engine::Vector3(m_CurrentPattern->EndPatternPosition())) <= kPlaceDistance)
        GenerateLevel();
    if (!m_LastPattern.empty()) {
        auto& oldest = m_LastPattern.front();
        if (!oldest || engine::Vector3::Distance(runner, engine::Vector3(oldest->StartPatternPosition())) >=
                           kRecycleDistance)
            PatternToPool();
    }
}

bool Runner::GenerateLevel() {
    if (!m_CurrentPattern) return false;
    const int current = m_CurrentPattern->Index();
    auto chosen = std::find_if(m_PatternsPool.begin(), m_PatternsPool.end(),
                               [current](const engine::Ref<PatternLevel>& p) { return p && p->Index() != current; });
    if (chosen == m_PatternsPool.end()) {
        // A scene with one template can only repeat it; otherwise wait for a recycled chunk.
        const bool oneIndex = !m_PatternsPool.empty() &&
                              std::all_of(m_Patterns.begin(), m_Patterns.end(), [current](const auto& p) {
                                  return !p || p->Index() == current;
                              });
        if (!oneIndex) return false;
        chosen = m_PatternsPool.begin();
        if (!*chosen) return false;
    }
    engine::Ref<PatternLevel> next = *chosen;
    m_PatternsPool.erase(chosen);
    next->SetPosition(m_CurrentPattern->EndPatternPosition());
    next->GetSceneObject().SetActive(true);
    m_LastPattern.push_back(m_CurrentPattern);
    m_CurrentPattern = next;
    m_PatternsPool = Zell::Utils::Shuffle(m_PatternsPool, true);
    return true;
}

void Runner::PatternToPool() {
    if (m_LastPattern.empty()) return;
    engine::Ref<PatternLevel> oldest = m_LastPattern.front();
    m_LastPattern.pop_front();
    if (!oldest) return;
    oldest->GetSceneObject().SetActive(false);
    oldest->ResetPatter();
    m_PatternsPool.push_back(oldest);
}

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
    if (m_Health != -1) m_OnHealthUpdate.Invoke(m_Health);
    StartRunner(true);
    m_InGame = true;
    if (!Timer::instance) return;
    engine::Ref<Runner> self(this);
    Timer::instance->Show().StartTimer(m_MaxTimeForGame, 0).OnComplete([self] {
        if (self && self->m_InGame) self->EndGame();
    });
}

void Runner::CollectStar(const EventsContainer::OnCollectItem&) {
    if (!m_InGame) return;
    ++m_CountPoints;
    m_OnScoreUpdate.Invoke(m_CountPoints, true);
}

void Runner::CollisionObstacle(const EventsContainer::OnCollisionObstacle&) {
    if (!m_InGame) return;
    if (m_Runner) m_Runner->CollisionWithObstacle();
    if (m_Health == -1) return;
    --m_Health;
    m_OnHealthUpdate.Invoke(m_Health);
    if (m_Health == 0) EndGame();
}

int Runner::SaveBestScore(int score) {
    auto& store = engine::Store();
    const std::string key = engine::SceneManager::ActiveScene().Name();
    const int best = store.GetInt(key, 0);
    if (score > best) {
        store.SetInt(key, score);
        // Saved now: a kill before the next save would lose the record.
        Zell::NextFrameCall::SavePrefs();
    }
    return best;
}

void Runner::ShowResult() {
    const int best = SaveBestScore(m_CountPoints);
    if (!ResultPanel::Instance) {
        engine::Log::Error("Runner '" + Name() + "': the scene has no result panel for the score " +
                           std::to_string(m_CountPoints));
        return;
    }
    ResultPanel::ShowPanel(m_CountPoints, best);
}

void Runner::EndGame() {
    StopBackdrops();
    if (Timer::instance) Timer::instance->StopTimer();
    if (m_Runner) m_Runner->StopGame();
    m_InGame = false;
    ShowResult();
    if (Timer::instance) Timer::instance->Hide();
}
