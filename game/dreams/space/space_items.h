#pragma once
// GrandPa's space flight: the rocket steered by the finger's height, and the
// things drifting past it (crystals, fuel cans, explosions, planets).
#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {
class ParticleSystem;
}

class Rocket : public engine::Behaviour {
public:
    // Knock-back: 2 units back in 1 s, touches ignored meanwhile.
    void CollisionWithObtacle();
    void StartGame() { m_InGame = true; }
    void StopGame() { m_InGame = false; }
    // One frame of steering toward `target` height over `dt` seconds.
    void Steer(float target, float dt);

    void Fields(engine::FieldVisitor& v) override;

    float m_SpeedX = 7;
    float m_SpeedY = 3;
    float m_SpeedRotation = 25;
    float m_MaxAngleRotation = 15;
    bool m_InGame = true;
    bool m_Collision = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

class MovingItem : public engine::Behaviour {
public:
    virtual void Initialize();
    void StopGame() { m_InGame = false; }

    void Fields(engine::FieldVisitor& v) override;

    float m_Speed = 10;
    bool m_InGame = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
};

class Crystal : public MovingItem {
public:
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
};

class Fuel : public MovingItem {
public:
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
};

// The space explosion.
class CosmounautObstacle : public MovingItem {
public:
    bool IsThrowAway() const { return m_IsThrowAway; }

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    engine::Ref<engine::ParticleSystem> m_ExplosionEffect;
    bool m_IsThrowAway = false;
    engine::Vector3 m_StartScale{1, 1, 1};

protected:
    void Awake() override;
    void OnEnable() override;
};

// Decoration: each reuse drifts its speed by a fresh draw, and a faster
// planet looks smaller.
class Planet : public MovingItem {
public:
    void Initialize() override;

    void Fields(engine::FieldVisitor& v) override;

    float m_ScatterSpeed = 1;
    float m_StartScale = 1;

protected:
    void Awake() override;
};
