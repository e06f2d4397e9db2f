#pragma once
// GrandPa's space flight step: the rocket flies right through an endless chain
// of chunks; crystals score, fuel adds time, explosions take it away. The
// best is kept as an integer under the active scene's name.
//
// Chunk pool: at most one chunk is placed (rocket within 30 units of the
// current chunk's end) and one recycled (40 units past the oldest passed
// chunk's start) per frame. An empty pool places nothing; the next frame
// tries again.
#include <deque>
#include <vector>

#include "engine/events/scene_event.h"
#include "engine/routine/routine_handle.h"
#include "game/dreams/runner/chunk_chain.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"

namespace engine {
class Transform;
}

class CameraRepeatBackground;
class PatternLevel;
class Planet;
class Rocket;

class MissionCosmonaut : public MissionBase {
public:
    using CollectCrystalEvent = engine::SceneEvent<int, bool>;
    using CollectFuelEvent = engine::SceneEvent<int, bool>;

    static constexpr float kPlaceDistance = 30;
    static constexpr float kRecycleDistance = 40;
    static constexpr ChunkChain::Rules kChainRules{kPlaceDistance, kRecycleDistance, ChunkChain::Pick::First};

    void Mission() override;
    // True when a chunk was placed.
    bool GenerateLevel();
    void PatternToPool();
    // False when the pool had no planet.
    bool SpawnPlanet();
    void EndGame();
    void AddFuel();

    void CollectCrystal(const EventsContainer::OnCollectCrystal& record);
    void CollectFuel(const EventsContainer::OnCollectFuel& record);
    void TriggerObstacle(const EventsContainer::OnTriggerObstacle& record);

    int CountCollectedCrystal() const { return m_CountCollectedCrystal; }
    bool InGame() const { return m_InGame; }

    void Fields(engine::FieldVisitor& v) override;
    // The clean-up line.
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    float m_TimeForGame = 60;
    engine::Ref<Rocket> m_Rocket;
    std::vector<engine::Ref<PatternLevel>> m_Patterns;
    int m_CountPatternInPool = 2;
    engine::Ref<PatternLevel> m_CurrentPattern;
    std::deque<engine::Ref<PatternLevel>> m_LastPattern;
    std::vector<engine::Ref<PatternLevel>> m_PatternsPool;
    engine::Ref<engine::Transform> m_SpawnTransform;
    float m_ScatterSpawnPositionX = 2;
    float m_ScatterSpawnPositionY = 5.5f;
    std::vector<engine::Ref<Planet>> m_PlanetsPrefab;
    int m_CountPlanetInPool = 2;
    std::vector<engine::Ref<Planet>> m_PoolPlanet;
    float m_TimeToSpawnPlanet = 4;
    float m_TimePerFuel = 5;
    engine::Ref<CameraRepeatBackground> m_CameraRepeatBackground;
    int m_CountCollectedCrystal = 0;
    engine::RoutineHandle m_PlanetGenerator;
    bool m_InGame = true;
    CollectCrystalEvent m_OnScoreUpdate;
    CollectFuelEvent m_OnFuelUpdate;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Drops the voice line: its completion callback holds the step.
    void OnDestroy() override;

private:
    ChunkChain Chain();
};
