#pragma once
// Level chunks of the scrolling dreams: ready-made stretches with a start and
// an end point, pooled by the dream and laid end to start ahead of the player.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class MovableObstacle;

class PatternLevel : public engine::Behaviour {
public:
    // Puts the start point on `point`: the root moves to point.x plus the
    // root-to-start distance, always along +x (chunks are authored with the
    // start level with the root and to its left).
    virtual void SetPosition(engine::Vector2 point);
    // Restores the chunk's items; called right after it was deactivated.
    virtual void ResetPatter() = 0;

    int Index() const { return m_Index; }
    engine::Vector2 StartPatternPosition() const;
    engine::Vector2 EndPatternPosition() const;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_StartPattern;
    engine::Ref<engine::Transform> m_EndPattern;
    int m_Index = 0;
};

// The runner chunk: pickups that hide themselves when used come back on
// recycling; moving obstacles wait until the runner enters the root trigger.
class RunnerPatternLevel : public PatternLevel {
public:
    void SetPosition(engine::Vector2 point) override;
    void ResetPatter() override;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    std::vector<engine::Ref<engine::SceneObject>> m_InteractiveElements;
    std::vector<engine::Ref<MovableObstacle>> m_MovableObstacles;
};
