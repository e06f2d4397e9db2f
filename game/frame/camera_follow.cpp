/*
 * Eases this object's transform toward a target's x while following is on. A caller sets the
 * target and both borders through the chainable setters and then calls Follow, which has no effect
 * while one of them is empty, so the order matters. LateUpdate asks the CameraController instance
 * for a clamped position and blends toward it with _lerpCounter as the weight.
 */
#include "game/frame/camera_follow.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "game/frame/camera_controller.h"

ENGINE_COMPONENT(CameraFollow, "CameraFollow");
ENGINE_METHOD(CameraFollow, Follow);
ENGINE_METHOD(CameraFollow, StopFollow);

engine::Ref<CameraFollow> CameraFollow::instance;
ENGINE_STATIC_RESET([] { CameraFollow::instance.Reset(); });

void CameraFollow::Fields(engine::FieldVisitor& v) {
    v("_lerpDuration", _lerpDuration);
    v("m_target", m_target);
    v("m_leftBorder", m_leftBorder);
    v("m_rightBorder", m_rightBorder);
    v("m_Camera", m_Camera);
}

void CameraFollow::Awake() {
    instance = engine::Ref<CameraFollow>(this);
    if (!m_Camera) m_Camera = GetSceneObject().GetComponent<engine::Camera>();
}

CameraFollow& CameraFollow::SetTarget(engine::Transform* target) {
    m_target = engine::Ref<engine::Transform>(target);
    return *this;
}

CameraFollow& CameraFollow::SetSpeed(float speed) {
    MoveSpeed = speed;
    return *this;
}

CameraFollow& CameraFollow::SetBordersScreen(engine::Transform* leftBorder, engine::Transform* rightBorder) {
    m_leftBorder = engine::Ref<engine::Transform>(leftBorder);
    m_rightBorder = engine::Ref<engine::Transform>(rightBorder);
    return *this;
}

void CameraFollow::Follow() {
    if (m_target && m_leftBorder && m_rightBorder) IsFollow = true;
}

void CameraFollow::StopFollow() {
    // Clearing the weight makes the next Follow ease in again rather than carry on at the strength
    // reached before.
    _lerpCounter = 0;
    IsFollow = false;
}

void CameraFollow::LateUpdate() {
    if (!IsFollow) return;
    // Checked again because the setters can empty these after Follow has switched IsFollow on.
    if (!m_target || !m_leftBorder || !m_rightBorder) return;
    if (!CameraController::instance) {
        if (!m_ReportedNoController)
            engine::Log::Error("CameraFollow on '" + Name() + "': the scene has no CameraController to clamp to");
        // This branch is reached on every followed frame without a controller, so the flag keeps
        // the log to one error per component.
        m_ReportedNoController = true;
        return;
    }
    _lerpCounter = std::clamp((_lerpCounter + engine::Time::Delta()) / _lerpDuration, 0.0f, 1.0f);
    const engine::Vector3 target = m_target->Position();
    const engine::Vector3 left = m_leftBorder->Position();
    const engine::Vector3 right = m_rightBorder->Position();
    // With MoveY false, y comes back as the CameraController's own height, and z is its own too,
    // so this transform eases toward those and not the target's.
    const engine::Vector3 wanted =
        CameraController::instance->SetToBorder({target.x, target.y}, {left.x, left.y}, {right.x, right.y}, false, true);
    engine::Transform& t = GetTransform();
    t.SetPosition(engine::Vector3::Lerp(t.Position(), wanted, _lerpCounter));
}
