#pragma once
// Pooled sprite-particle bursts: copies of a few templates fly out at random
// angles and speeds, shrink away and go back to their pool once their
// burst's lifetime is over. A tapped particle raises OnTapPatricles. A burst
// asked for when its kind has too few idle copies flies the ones there are.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"

namespace engine {
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine

class Particles : public engine::Behaviour {
public:
    void Activate(float LifeTime);
    void Deactivate();
    const std::string& SoundFX() const { return m_SoundFX; }
    bool IsActive() const { return m_IsActive; }

    void Fields(engine::FieldVisitor& v) override;
    void OnColliderPointerDown() override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    std::vector<engine::Ref<engine::Sprite>> m_Sprites;
    std::string m_SoundFX;
    float m_Speed = 1;
    float m_Lifetime = 1.5f;
    engine::Vector3 m_TargetMove{};
    engine::Ref<engine::Transform> m_Parent;

protected:
    void Awake() override;
    void Update() override;

private:
    static engine::Routine Lifetime(Particles* self);
    bool m_IsActive = false;
    engine::RoutineHandle m_Deactivate;
    engine::tween::Tween m_ScaleTween;
};

class CustomParticleSystem : public engine::Behaviour {
public:
    static engine::Ref<CustomParticleSystem> instance;

    void Play();

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<Particles>> m_Particles;
    float m_MinimumAngle = 0;
    float m_MaximumAngle = 180;
    int m_CountParticles = 20;
    int m_CountParticlesSystem = 2;
    float m_LifeTimeParticles = 1.5f;
    int m_SortedOrder = 0;
    std::vector<std::vector<engine::Ref<Particles>>> m_ParticlesPool;
    std::vector<std::vector<engine::Ref<Particles>>> m_ActiveParticles;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
