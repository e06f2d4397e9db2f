#pragma once
// The trigger items of the runner chunks. Each reacts only to a collider
// whose object carries a Character and tells the runner step over the bus.
#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine::anim {
class Animator;
}

// Knocks the runner back and hides itself.
class Obstacle : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
};

// Bouncy: stays where it is; the dream decides between a top bounce and a hit.
class BalloonObstacle : public Obstacle {
public:
    void SetActiveBalloon(bool value);

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    engine::Ref<engine::anim::Animator> m_Animator;
};

// Walks left toward the runner once its chunk has been entered.
class MovableObstacle : public Obstacle {
public:
    MovableObstacle& SetMove(bool value) {
        m_IsMove = value;
        return *this;
    }
    MovableObstacle& SetStartPosition();
    bool IsMove() const { return m_IsMove; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    float m_Speed = 5;
    bool m_IsMove = false;
    engine::Vector2 m_StartPosition{};
};

class KitesurfObstacle : public Obstacle {};

// A pickup: one point, then hidden until its chunk is recycled.
class CollectedItem : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
};
