#pragma once
// Mom's flower dream: flowers jump across the sky one after another, a tapped
// one lands in her left hand, and every few catches the bouquet is handed
// over for the next level. A round timer starts with the first catch or when
// the intro ends; when it runs out Mom bows, and once she stands again the
// reached bouquet and the catches go to the result panel.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class Transform;
}  // namespace engine

namespace Dreams::Mother {

class Flower : public ActionItemBase {
public:
    // Busy: a template, in flight, landed or in the hand; only a free flower is thrown.
    bool Active() const { return m_Active; }
    // One arc from spawn to target, leaning into the flight; a landing makes it untappable.
    void Throw(engine::Vector3 spawn, engine::Vector3 target, float jumpPower, float duration);
    // Straight segments through the points.
    engine::tween::Tween Throw(const std::vector<engine::Vector3>& points, float duration);
    // Into the hand, shown there after `Delay` s: the k-th of a level leans 20 * k degrees.
    void Catch(engine::Transform& hand, int order, float RotZ, float Delay);
    // Back to the pool: free, hidden, unparented, tappable again.
    void Init();
    void SetActive() { m_Active = true; }

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

private:
    bool m_Active = false;
    engine::tween::Tween m_ThrowTween;
    engine::tween::Tween m_ShowTween;
};

class CatchingFlowers : public MissionBase {
public:
    static constexpr float kRoundSeconds = 30;

    struct FlySettings {
        float JumpPowerMin = 4;
        float JumpPowerMax = 6;
        float JumpDuration = 3;
        std::vector<engine::Ref<engine::Transform>> SpawnPoints;
        // Drawn anew at each read.
        float JumpPower() const;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    void OnItemClick(const EventsContainer::OnItemClick<ActionItemBase>& e);
    void OnProgressBarComplete(const EventsContainer::OnProgressBarComplete& e);
    void StateChanged();
    void TimerComplete();

    int Score() const { return m_Score; }
    bool TimerStarted() const { return m_IsSkipVoice; }
    const std::vector<engine::Ref<Flower>>& CatchedFlowers() const { return m_CatchedFlowers; }
    const std::vector<std::vector<engine::Ref<Flower>>>& Pools() const { return m_PoolFlowers; }
    engine::Ref<Flower> CurrentFlower() const { return m_CurrentFlower; }

    void Fields(engine::FieldVisitor& v) override;

    float m_StartDelay = 2;
    int m_UpgradeNumber = 5;
    float m_FlowerThrowRate = 1;
    std::vector<engine::Ref<engine::SceneObject>> m_Upgrades;
    std::vector<engine::Ref<engine::SceneObject>> m_FlowersProgressBar;
    FlySettings m_FlySettings;
    std::vector<engine::Ref<Flower>> m_Flowers;
    engine::Ref<engine::ParticleSystem> m_Particle;
    std::vector<engine::Ref<engine::Transform>> m_FlowersResult;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine ThrowFlowers();
    void Throw();
    void StartTimer();
    // Catches per level, never below one.
    int PerLevel() const;

    std::vector<std::vector<engine::Ref<Flower>>> m_PoolFlowers;
    engine::RoutineHandle m_ThrowFlowers;
    int m_Score = 0;
    std::vector<engine::Ref<Flower>> m_CatchedFlowers;
    engine::Ref<Flower> m_CurrentFlower;
    bool m_FirstFlowerCatch = false;
    bool m_IsSkipVoice = false;
    bool m_ListeningMom = false;
    engine::tween::Tween m_StartTween;
};

}  // namespace Dreams::Mother
