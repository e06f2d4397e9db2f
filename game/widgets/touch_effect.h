#pragma once
// The small particle effect wherever the player touches the world (never
// over the interface), in every scene; it lives for the whole run.
#include "engine/core/component.h"
#include "engine/render/particles.h"

class TouchDetection : public engine::Behaviour {
public:
    // Start-up before the first scene.
    static void Init();

    static engine::Ref<engine::ParticleSystem> m_TouchParticlePrefab;
    static engine::Ref<engine::ParticleSystem> m_TouchParticle;

protected:
    void Update() override;
};
