/*
 * Plays a one-shot particle effect at a point after a delay, reusing copies from a pool shared by
 * all callers. Play takes a free entry or makes a new copy, marks it as taken, and chains two
 * delayed calls: one starts the effect, the next frees the entry once its duration has passed.
 * Initialize empties the pool on scene loads and also hands Play to TransformUtils as its particle
 * player.
 */
#include "game/widgets/popup_particle.h"

#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/frame/layer_controller.h"
#include "game/frame/transform_utils.h"

namespace {

// Grows to the largest number of effects that overlap within one scene and shrinks only when
// cleared.
std::vector<PopUpParticle::ParticleSystemX> s_Pool;
// Counts pool clears, so a late release never touches a later scene's entry.
uint64_t s_Generation = 0;

ENGINE_STATIC_RESET([] {
    s_Pool.clear();
    s_Generation = 0;
});
ENGINE_STARTUP(AfterFirstScene, "PopUpParticle", &PopUpParticle::Initialize);

// Entries must not outlive the scene that holds their copies, so the next Play starts with new
// ones.
void ClearPool(engine::Scene, engine::LoadMode) {
    s_Pool.clear();
    ++s_Generation;
}

}  // namespace

std::vector<PopUpParticle::ParticleSystemX>& PopUpParticle::m_PopUpPool() {
    return s_Pool;
}

void PopUpParticle::Initialize() {
    auto& loaded = engine::SceneManager::SceneLoaded();
    const engine::Action<engine::Scene, engine::LoadMode> handler(&ClearPool);
    // Removing first leaves one subscription even if Initialize runs again.
    loaded.Remove(handler);
    loaded.Add(handler);
    TransformUtils::SetParticlePlayer([](engine::Vector3 at, float delay, std::optional<int> order) {
        auto p = Play(at, delay, false);
        // Applied at once, while the effect may still be waiting for its delay.
        if (p && order) LayerController::SetOrderInLayer(p->GetSceneObject(), *order);
    });
}

engine::Ref<engine::ParticleSystem> PopUpParticle::Play(engine::Vector3 position, float delay,
                                                        bool ignoreTimeScale) {
    // An index equal to the pool size means that no free entry was found.
    size_t index = s_Pool.size();
    for (size_t i = 0; i < s_Pool.size(); ++i)
        if (s_Pool[i].CanPlay()) {
            index = i;
            break;
        }
    if (index == s_Pool.size()) {
        // The template itself, not its root's component: a copy of the prototype's object stays inactive.
        auto tpl = engine::Resources::Load<engine::Template>(TEMPLATE_PATH);
        engine::Ref<engine::ParticleSystem> copy;
        if (tpl) copy = engine::Instantiate(*tpl)->GetComponent<engine::ParticleSystem>();
        if (!copy) {
            engine::Log::Error(std::string("PopUpParticle: no particle template ") + TEMPLATE_PATH);
            return {};
        }
        s_Pool.push_back({copy, false});
    }
    // Taken from now on, not from when the effect starts: a delay of 0.5 s and a duration of 2 s
    // hold the entry for 2.5 s.
    s_Pool[index].ReadyToPlay = true;
    engine::Ref<engine::ParticleSystem> particle = s_Pool[index].particle;
    const uint64_t generation = s_Generation;
    // The entry is found again by its copy: indexes shift only when the pool empties.
    auto release = [particle, generation] {
        if (generation != s_Generation) return;
        for (auto& e : s_Pool)
            if (e.particle == particle) e.ReadyToPlay = false;
    };
    engine::tween::DelayedCall(
        delay,
        [particle, position, ignoreTimeScale, release] {
            // The copy may have been destroyed with its scene during the delay.
            if (!particle) return;
            particle->GetTransform().SetPosition(position);
            particle->Play();
            // Uses the same clock as the delay, so both waits treat the time scale alike.
            engine::tween::DelayedCall(particle->Duration(), release, ignoreTimeScale);
        },
        ignoreTimeScale);
    // Returned before the effect has started, so the caller can still adjust it.
    return particle;
}
