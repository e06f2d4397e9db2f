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

engine::Ref<engine::ParticleSystem> TouchDetection::m_TouchParticlePrefab;
engine::Ref<engine::ParticleSystem> TouchDetection::m_TouchParticle;

namespace {
ENGINE_STATIC_RESET([] {
    TouchDetection::m_TouchParticlePrefab.Reset();
    TouchDetection::m_TouchParticle.Reset();
});
ENGINE_STARTUP(BeforeFirstScene, "TouchDetection", &TouchDetection::Init);
}  // namespace

void TouchDetection::Init() {
    auto holder = engine::SceneObject::Create("[TouchDetection]");
    holder->AddComponent<TouchDetection>();
    engine::SceneManager::KeepAcrossLoads(*holder);
    m_TouchParticlePrefab = engine::Resources::Load<engine::ParticleSystem>("TouchParticle");
    auto tpl = engine::Resources::Load<engine::Template>("TouchParticle");
    if (!m_TouchParticlePrefab || !tpl) return;
    // From the template: a copy of the prototype's own object would stay inactive.
    m_TouchParticle = engine::Instantiate(*tpl)->GetComponent<engine::ParticleSystem>();
    if (m_TouchParticle) engine::SceneManager::KeepAcrossLoads(m_TouchParticle->GetSceneObject());
}

void TouchDetection::Update() {
    const auto& pointer = engine::Input::PrimaryPointer();
    if (!engine::ui::EventSystem::Current() || !pointer.down || Extensions::IsPointerOverUIObject() ||
        !m_TouchParticle)
        return;
    auto cam = engine::Camera::Main();
    if (!cam) return;
    engine::Vector3 at = cam->ScreenToWorldPoint({pointer.position.x, pointer.position.y, 0});
    at.z = 0;
    m_TouchParticle->Stop();
    m_TouchParticle->GetTransform().SetPosition(at);
    m_TouchParticle->Play();
}
