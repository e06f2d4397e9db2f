#pragma once
// The heart burst that rewards a correct action. Copies of the template are
// pooled per scene: a copy is reserved by Play until its effect has run its
// configured duration and stopped; every scene load empties the pool (its
// copies died with their scene). It also plays the bursts of the item
// hand-over recipes (TransformUtils).
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/particles.h"

class PopUpParticle {
public:
    static constexpr const char* TEMPLATE_PATH = "PopUp/HeartParticle000";

    struct ParticleSystemX {
        engine::Ref<engine::ParticleSystem> particle;
        bool ReadyToPlay = false;
        bool CanPlay() const { return particle && !particle->IsPlaying() && !ReadyToPlay; }
    };

    // Start-up after the first scene.
    static void Initialize();
    // Returns the reserved copy at once; it moves and plays after `delay` s.
    // None (and a logged error) without a template.
    static engine::Ref<engine::ParticleSystem> Play(engine::Vector3 position, float delay,
                                                    bool ignoreTimeScale);

    static std::vector<ParticleSystemX>& m_PopUpPool();
};
