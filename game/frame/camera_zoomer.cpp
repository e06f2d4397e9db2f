/*
 * Builds tween sequences that move and zoom the camera together, and others that bring it back.
 * ZoomCameraToPosition can save the present position and size, and ResetCamera returns to whatever
 * those fields hold, so a zoom that saves has to come first if the earlier view is wanted. Both
 * hand the sequence to the caller, and without a camera it is empty.
 */
#include "game/frame/camera_zoomer.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "game/frame/camera_controller.h"

ENGINE_COMPONENT(CameraZoomer, "CameraZoomer");

engine::Ref<CameraZoomer> CameraZoomer::instance;
ENGINE_STATIC_RESET([] { CameraZoomer::instance.Reset(); });

namespace tw = engine::tween;

void CameraZoomer::Fields(engine::FieldVisitor& v) {
    v("m_Camera", m_Camera);
    v("m_StartOrthoSize", m_StartOrthoSize);
    v("m_StartPosition", m_StartPosition);
    v("m_Background", m_Background);
}

void CameraZoomer::Awake() {
    instance = engine::Ref<CameraZoomer>(this);
    if (!m_Camera) m_Camera = GetSceneObject().GetComponent<engine::Camera>();
}

static tw::Tweener<float> OrthoSizeTo(engine::Camera& camera, float end, float duration) {
    engine::Ref<engine::Camera> ref(&camera);
    // Both lambdas keep their own Ref and test it on each call, so an empty one reads as 0 and is
    // not written to.
    return tw::To<float>([ref] { return ref ? ref->OrthographicSize() : 0.0f; },
                         [ref](float s) {
                             if (ref) ref->SetOrthographicSize(s);
                         },
                         end, duration)
        .SetTarget(camera);
}

tw::Sequence CameraZoomer::ZoomCameraToPosition(float OrthoSize, engine::Vector2 Position, float Duration, bool MoveY,
                                                bool SaveStartValue) {
    auto sequence = tw::NewSequence();
    if (!m_Camera) {
        engine::Log::Error("CameraZoomer: no camera");
        return sequence;
    }
    engine::Transform& cam = m_Camera->GetTransform();
    // A second zoom made before a reset should pass false, or the zoomed view replaces the saved
    // one.
    if (SaveStartValue) {
        m_StartPosition = cam.Position();
        m_StartOrthoSize = m_Camera->OrthographicSize();
    }
    engine::Vector3 end = cam.Position();
    if (CameraController::instance && m_Background && m_Background->Sprite()) {
        const engine::Bounds b = m_Background->Sprite()->Bounds();
        const engine::Vector3 at = m_Background->GetTransform().Position();
        // Only the position is added, so the corners hold for a background without scale or
        // rotation.
        const engine::Vector3 lo = b.Min() + at;
        const engine::Vector3 hi = b.Max() + at;
        // The float fourth argument selects the overload that clamps for the final size, not the
        // current one. With a background of -10 to 10, a 2:1 screen and size 3, the half width is
        // 6, so a wanted x of 7 becomes 4.
        end = CameraController::instance->SetToBorder(Position, {lo.x, lo.y}, {hi.x, hi.y}, OrthoSize, MoveY);
    } else {
        end.x = Position.x;
        if (MoveY) end.y = Position.y;
    }
    // Join runs the size change alongside the move, and the shared Duration ends them together.
    sequence.Append(tw::Move(cam, end, Duration)).Join(OrthoSizeTo(*m_Camera, OrthoSize, Duration));
    return sequence;
}

tw::Sequence CameraZoomer::ResetCamera(float Duration) {
    auto sequence = tw::NewSequence();
    if (!m_Camera) return sequence;
    sequence.Append(OrthoSizeTo(*m_Camera, m_StartOrthoSize, Duration))
        .Join(tw::Move(m_Camera->GetTransform(), m_StartPosition, Duration));
    return sequence;
}
