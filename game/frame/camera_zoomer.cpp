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

namespace tw = engine::tween;

ENGINE_COMPONENT(CameraZoomer, "CameraZoomer");

engine::Ref<CameraZoomer> CameraZoomer::instance;
ENGINE_STATIC_RESET([] { CameraZoomer::instance.Reset(); });

namespace {
tw::Tweener<float> OrthoSize(engine::Camera& camera, float end, float duration) {
    engine::Ref<engine::Camera> ref(&camera);
    return tw::To<float>([ref] { return ref ? ref->OrthographicSize() : 0.0f; },
                         [ref](float size) {
                             if (ref) ref->SetOrthographicSize(size);
                         },
                         end, duration)
        .SetTarget(camera);
}
}  // namespace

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

tw::Sequence CameraZoomer::ZoomCameraToPosition(float OrthoSize_, engine::Vector2 Position, float Duration,
                                                bool MoveY, bool SaveStartValue) {
    auto sequence = tw::NewSequence();
    if (!m_Camera) {
        engine::Log::Error("CameraZoomer on '" + Name() + "' has no camera.");
        return sequence;
    }
    auto& cameraTransform = m_Camera->GetTransform();
    if (SaveStartValue) {
        m_StartPosition = cameraTransform.Position();
        m_StartOrthoSize = m_Camera->OrthographicSize();
    }
    engine::Vector3 end{Position.x, MoveY ? Position.y : cameraTransform.Position().y,
                        cameraTransform.Position().z};
    auto sprite = m_Background ? m_Background->Sprite() : engine::Ref<engine::Sprite>();
    if (sprite && CameraController::instance) {
        const engine::Bounds b = sprite->Bounds();
        const engine::Vector3 at = m_Background->GetTransform().Position();
        const engine::Vector2 min{b.Min().x + at.x, b.Min().y + at.y};
        const engine::Vector2 max{b.Max().x + at.x, b.Max().y + at.y};
        end = CameraController::instance->SetToBorder(Position, min, max, OrthoSize_, MoveY);
    }
    sequence.Append(tw::Move(cameraTransform, end, Duration));
    sequence.Join(OrthoSize(*m_Camera, OrthoSize_, Duration));
    return sequence;
}

tw::Sequence CameraZoomer::ResetCamera(float Duration) {
    auto sequence = tw::NewSequence();
    if (!m_Camera) {
        engine::Log::Error("CameraZoomer on '" + Name() + "' has no camera.");
        return sequence;
    }
    sequence.Append(OrthoSize(*m_Camera, m_StartOrthoSize, Duration));
    sequence.Join(tw::Move(m_Camera->GetTransform(), m_StartPosition, Duration));
    return sequence;
}
