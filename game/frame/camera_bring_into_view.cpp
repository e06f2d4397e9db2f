/*
 * Slides an orthographic camera sideways when a chosen target lies outside the x range measured in
 * Start. Awake publishes the instance that the static SetTarget works through, so a call made
 * before Awake only logs an error. SetTarget stores the target and at once runs BringIntoView,
 * which either starts a tween or, with the target in range or empty, does nothing.
 */
#include "game/frame/camera_bring_into_view.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"

ENGINE_COMPONENT(AspectCameraController, "AspectCameraController");

engine::Ref<AspectCameraController> AspectCameraController::aspectCamera;
ENGINE_STATIC_RESET([] { AspectCameraController::aspectCamera.Reset(); });

namespace {
constexpr float kSlideSeconds = 1.25f;
}

void AspectCameraController::Fields(engine::FieldVisitor& v) {
    v("m_camera", m_camera);
    v("m_currentTarget", m_currentTarget);
}

void AspectCameraController::Awake() {
    aspectCamera = engine::Ref<AspectCameraController>(this);
    if (!m_camera) m_camera = GetSceneObject().GetComponent<engine::Camera>();
}

void AspectCameraController::Start() {
    if (!m_camera) return;
    const float x = m_camera->GetTransform().Position().x;
    // The orthographic size is half the view's height, so size 5 at aspect 2 gives a half width of
    // 10.
    const float half = m_camera->OrthographicSize() * m_camera->Aspect();
    m_xMin = x - half;
    m_xMax = x + half;
}

void AspectCameraController::SetTarget(engine::Transform* target) {
    if (!aspectCamera) {
        engine::Log::Error("AspectCameraController.SetTarget: the scene has no AspectCameraController");
        return;
    }
    aspectCamera->m_currentTarget = engine::Ref<engine::Transform>(target);
    aspectCamera->BringIntoView();
}

void AspectCameraController::BringIntoView() {
    if (!m_currentTarget || !m_camera) return;
    const float x = m_currentTarget->Position().x;
    float by = 0;
    // With a range of -5 to 5 and the camera at 0, a target at 8 gives 8 - 5 + 1 = 4, and the view
    // becomes -1 to 9.
    if (x < m_xMin)
        by = x - m_xMin - 1;
    else if (x > m_xMax)
        by = x - m_xMax + 1;
    else
        return;
    engine::Transform& camera = m_camera->GetTransform();
    engine::tween::MoveX(camera, camera.Position().x + by, kSlideSeconds);
}
