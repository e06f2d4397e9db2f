/*
 * Runs once in Start: finds the camera, shifts it sideways over the background if asked, and then
 * raises m_OnCameraPositionSet. The event is raised even when no shift was needed or the camera or
 * background is missing, so listeners must not take it as proof of a fit.
 */
#include "game/frame/camera_initial_position.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

ENGINE_COMPONENT(CameraInitialPosition, "CameraInitialPosition");

void CameraInitialPosition::Fields(engine::FieldVisitor& v) {
    v("m_BackgroundSprite", m_BackgroundSprite);
    v("m_FitInBackground", m_FitInBackground);
    v("m_OnCameraPositionSet", m_OnCameraPositionSet);
    v("m_Camera", m_Camera);
}

void CameraInitialPosition::Start() {
    if (!m_Camera) m_Camera = GetSceneObject().GetComponent<engine::Camera>();
    if (m_FitInBackground && m_Camera && m_BackgroundSprite) {
        engine::Transform& t = m_Camera->GetTransform();
        engine::Vector3 p = t.Position();
        const float halfView = m_Camera->OrthographicSize() * m_Camera->Aspect();
        const float background = m_BackgroundSprite->GetTransform().Position().x;
        const float halfBackground = m_BackgroundSprite->Bounds().Size().x * 0.5f;
        // A positive value is how far the view sticks out on that side. A view of -5 to 5 over a
        // background of -3 to 9 gives overRight -4 and overLeft 2, so the camera moves from 0 to
        // 2.
        const float overRight = p.x + halfView - (background + halfBackground);
        const float overLeft = (background - halfBackground) - (p.x - halfView);
        // When both sides stick out, only the right one is aligned.
        if (overRight > 0)
            p.x -= overRight;
        else if (overLeft > 0)
            p.x += overLeft;
        t.SetPosition(p);
    }
    m_OnCameraPositionSet.Invoke();
}
