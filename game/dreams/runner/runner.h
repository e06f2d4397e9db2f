#pragma once
// The runner dreams' mission step: a chunk pool laid ahead of the runner, a
// 60 s round on the game timer, the score and an optional health count. The
// best score is kept as an integer under the active scene's name.
//
// Chunk pool: every frame at most one chunk is placed (the runner is within
// 30 units of the current chunk's end) and one recycled (60 units past the
// oldest passed chunk's start). A placed chunk never repeats the current
// chunk's Index; when no pooled chunk qualifies nothing is placed and the
// next frame tries again, except that a pool whose chunks all share one
// Index takes its first.
#include <deque>
#include <vector>

#include "engine/events/scene_event.h"
#include "game/dreams/runner/chunk_chain.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"

class CameraRepeatBackground;
class CharacterRunner;
class PatternLevel;

class Runner : public MissionBase {
public:
    using ScoreEvent = engine::SceneEvent<int, bool>;
    using IntEvent = engine::SceneEvent<int>;

    static constexpr float kPlaceDistance = 30;
    static constexpr float kRecycleDistance = 60;
    static constexpr ChunkChain::Rules kChainRules{kPlaceDistance, kRecycleDistance, ChunkChain::Pick::NewIndex};

    void Mission() override;
    virtual void EndGame();
    virtual void CollisionObstacle(const EventsContainer::OnCollisionObstacle& = {});
    void CollectStar(const EventsContainer::OnCollectItem& = {});

    // True when a chunk was placed.
    bool GenerateLevel();
    void PatternToPool();
    // Passed chunks (oldest first), then the pool, then the current chunk.
    std::vector<engine::Ref<PatternLevel>> Patterns() const;
    int CountPoints() const { return m_CountPoints; }
    bool InGame() const { return m_InGame; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<CharacterRunner> m_Runner;
    std::vector<engine::Ref<PatternLevel>> m_Patterns;
    int m_CountPatternInPool = 2;
    engine::Ref<PatternLevel> m_CurrentPattern;
    std::deque<engine::Ref<PatternLevel>> m_LastPattern;
    std::vector<engine::Ref<PatternLevel>> m_PatternsPool;
    float m_MaxTimeForGame = 60;
    engine::Ref<CameraRepeatBackground> m_CameraRepeatBackground;
    engine::Ref<CameraRepeatBackground> m_CameraRepeatEnvironment;
    int m_Health = -1;
    ScoreEvent m_OnScoreUpdate;
    IntEvent m_OnHealthUpdate;
    int m_CountPoints = 0;
    bool m_InGame = true;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Drops the voice line: its completion callback holds the step.
    void OnDestroy() override;

    // The chunk placement and recycling of one frame.
    void UpdatePatterns();
    ChunkChain Chain();
    void StartBackdrops();
    void StopBackdrops();
    // Camera on the runner and the runner's StartGame; `flip` turns it right first.
    void StartRunner(bool flip);
    // The round's m_MaxTimeForGame on the shown game timer; its end calls
    // EndGame unless the game is already over.
    void StartGameTimer();
    // The result panel with the score and the best before it; a higher score is kept.
    void ShowResult();
    void SubscribeRunner();
    void UnsubscribeRunner();
};
