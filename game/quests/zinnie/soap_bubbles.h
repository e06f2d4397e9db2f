#pragma once
// Rising soap bubbles from a pool: released a few at a time along a line,
// drifting up, wobbling, popping at the end of their life or at a tap.
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "game/frame/items.h"

namespace engine {
class ParticleSystem;
class Template;
namespace physics2d {
class Body;
}
}  // namespace engine

class InteractiveBubble : public ActionItemBase {
public:
    void StartMove(float lifetime);
    // Pops once per flight; later calls of the same flight do nothing.
    void StopMove();
    void Action() override;
    float StartScale() const { return m_StartScale; }
    bool IsMoving() const { return m_Move; }
    engine::Vector2 Direction() const { return {m_DirectionX, m_DirectionY}; }

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;
    void FixedUpdate() override;

    engine::Ref<engine::ParticleSystem> m_ExplosionParticle;

protected:
    void Awake() override;

private:
    engine::Routine ChangeDirection();

    engine::Ref<engine::physics2d::Body> m_Rigidbody;
    float m_DirectionX = 0;
    float m_DirectionY = 0;
    bool m_Move = false;
    bool m_Popping = false;
    // Tells a lifetime's pop from a later flight's.
    int m_Flight = 0;
    engine::RoutineHandle m_ChangeDirection;
    float m_StartScale = 0.3f;
    engine::tween::Tween m_ScaleTween;
};

class InteractiveBubbleController : public engine::Behaviour {
public:
    static engine::Ref<InteractiveBubbleController> instance;

    // A second call runs a second cycle beside the first; StopSpawn stops the newest.
    void StartSpawn();
    void StopSpawn();
    void Add(InteractiveBubble& bubble);
    int PoolCount() const { return static_cast<int>(m_Bubbles.size()); }
    int OutCount() const { return m_CountBubbles - PoolCount(); }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<InteractiveBubble>> m_Bubbles;
    engine::Ref<engine::Template> m_InteractiveBubbleTemplate;
    int m_MaxCountSpawnBubblePerCycle = 3;
    float m_MaxTimeDelayForSpawnCycle = 3;
    float m_BubbleLifetime = 5;
    float m_RangeX = 2;
    int m_CountBubbles = 20;

protected:
    void Awake() override;

private:
    engine::Routine Spawn();
    void Release();

    engine::RoutineHandle m_Spawn;
};
