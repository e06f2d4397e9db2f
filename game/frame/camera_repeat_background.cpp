/*
 * Drifts a backdrop camera and wraps it between two markers. Start records this object's height
 * and looks up cameras that were not assigned. LateUpdate then advances along m_Direction and
 * wraps, or, while stopped, at most tracks the main camera's height. StartMove and StopMove only
 * flip the flag it reads, so motion resumes where it left off.
 */
#include "game/frame/camera_repeat_background.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/camera.h"

ENGINE_COMPONENT(CameraRepeatBackground, "CameraRepeatBackground");
ENGINE_METHOD(CameraRepeatBackground, StartMove);
ENGINE_METHOD(CameraRepeatBackground, StopMove);
ENGINE_METHOD(CameraRepeatBackground, SetMoveSpeed);

void CameraRepeatBackground::Fields(engine::FieldVisitor& v) {
    v("m_Speed", m_Speed);
    v("m_Target", m_Target);
    v("m_Repeat", m_Repeat);
    v("m_Camera", m_Camera);
    v("m_IsNeedMove", m_IsNeedMove);
    v("m_NeedMoveY", m_NeedMoveY);
    v("m_MainCamera", m_MainCamera);
    v("m_Direction", m_Direction);
}

void CameraRepeatBackground::Start() {
    if (!m_Camera) m_Camera = GetSceneObject().GetComponent<engine::Camera>();
    if (!m_MainCamera) m_MainCamera = engine::Camera::Main();
    m_StartYPosition = GetTransform().Position().y;
}

void CameraRepeatBackground::LateUpdate() {
    auto& t = GetTransform();
    engine::Vector3 p = t.Position();
    const float mainY = m_MainCamera ? m_MainCamera->GetTransform().Position().y : 0;
    if (!m_IsNeedMove) {
        if (m_NeedMoveY) t.SetPosition({p.x, m_StartYPosition + mainY, p.z});
        return;
    }
    // Limits the drift to one unit a frame; a negative speed gives no movement.
    const float step = std::clamp(engine::Time::Delta() * m_Speed, 0.0f, 1.0f);
    const float halfH = m_Camera ? m_Camera->OrthographicSize() : 0;
    const float halfW = m_Camera ? halfH * m_Camera->Aspect() : 0;
    if (m_Direction == MoveDirection::Horizontal) {
        p.x += step;
        // A main camera at height 10 raises this one by 9 while moving, but by the full 10 in the
        // stopped branch.
        if (m_NeedMoveY) p.y = m_StartYPosition + 0.9f * mainY;
        // With half width 5, m_Target at 30 and m_Repeat at 10, reaching x = 25 jumps to 5, which
        // puts the right edge on m_Repeat. That marker must lie left of m_Target, or the jump
        // would repeat every frame.
        if (m_Target && m_Repeat && p.x + halfW >= m_Target->Position().x) p.x = m_Repeat->Position().x - halfW;
    } else {
        p.y -= step;
        // Here the lower edge wraps, so m_Repeat has to be above m_Target.
        if (m_Target && m_Repeat && p.y - halfH <= m_Target->Position().y) p.y = m_Repeat->Position().y + halfH;
    }
    t.SetPosition(p);
}
