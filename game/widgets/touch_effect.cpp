/*
 * Plays one shared particle effect where the player presses the world outside the interface. Init
 * loads the prefab before the first scene and subscribes MakeObjects, which runs once to create
 * the holder and the effect, both kept across scene loads. The holder's Update then moves the
 * effect to new presses.
 */
#include "game/widgets/touch_effect.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "engine/ui/event_system.h"
#include "game/frame/extensions.h"

ENGINE_COMPONENT(TouchDetection, "TouchDetection");

// Static because Init and MakeObjects fill them from outside any instance.
engine::Ref<engine::ParticleSystem> TouchDetection::m_TouchParticlePrefab;
engine::Ref<engine::ParticleSystem> TouchDetection::m_TouchParticle;

namespace {
ENGINE_STATIC_RESET([] {
    TouchDetection::m_TouchParticlePrefab.Reset();
    TouchDetection::m_TouchParticle.Reset();
});
ENGINE_STARTUP(BeforeFirstScene, "TouchDetection", &TouchDetection::Init);
}  // namespace

namespace {
// Objects made before any scene exists would open a scene of their own, so
// the holder and the effect are made as the first scene arrives.
void MakeObjects(engine::Scene, engine::LoadMode) {
    // Unsubscribes first, so later scene loads don't make a second holder and effect.
    engine::SceneManager::SceneLoaded().Remove(engine::Action<engine::Scene, engine::LoadMode>(&MakeObjects));
    auto holder = engine::SceneObject::Create("[TouchDetection]");
    holder->AddComponent<TouchDetection>();
    engine::SceneManager::KeepAcrossLoads(*holder);
    auto tpl = engine::Resources::Load<engine::Template>("TouchParticle");
    // The holder already exists at this point; without an effect its Update simply returns.
    if (!TouchDetection::m_TouchParticlePrefab || !tpl) return;
    // From the template: a copy of the prototype's own object would stay inactive.
    TouchDetection::m_TouchParticle = engine::Instantiate(*tpl)->GetComponent<engine::ParticleSystem>();
    if (TouchDetection::m_TouchParticle)
        engine::SceneManager::KeepAcrossLoads(TouchDetection::m_TouchParticle->GetSceneObject());
}
}  // namespace

void TouchDetection::Init() {
    m_TouchParticlePrefab = engine::Resources::Load<engine::ParticleSystem>("TouchParticle");
    const engine::Action<engine::Scene, engine::LoadMode> make(&MakeObjects);
    // Removing before adding leaves a single subscription even if Init runs again.
    engine::SceneManager::SceneLoaded().Remove(make);
    engine::SceneManager::SceneLoaded().Add(make);
}

void TouchDetection::Update() {
    const auto& pointer = engine::Input::PrimaryPointer();
    if (!engine::ui::EventSystem::Current() || !pointer.down || Extensions::IsPointerOverUIObject() ||
        !m_TouchParticle)
        return;
    auto cam = engine::Camera::Main();
    if (!cam) return;
    engine::Vector3 at = cam->ScreenToWorldPoint({pointer.position.x, pointer.position.y, 0});
    // The converted point takes its depth from the camera, so it is moved to the plane at z = 0.
    at.z = 0;
    // The one effect is reused, so it is stopped before the move and restarted at the new place,
    // even if the previous press is still playing.
    m_TouchParticle->Stop();
    m_TouchParticle->GetTransform().SetPosition(at);
    m_TouchParticle->Play();
}
