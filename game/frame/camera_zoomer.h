#pragma once
// Zooms the scene camera onto a point of a room and back, keeping the view
// inside the room's background picture (through CameraController's clamp).
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class Camera;
class SpriteRenderer;
}  // namespace engine

class CameraZoomer : public engine::Behaviour {
public:
    static engine::Ref<CameraZoomer> instance;

    engine::tween::Sequence ZoomCameraToPosition(float OrthoSize, engine::Vector2 Position, float Duration = 1,
                                                 bool MoveY = false, bool SaveStartValue = false);
    engine::tween::Sequence ResetCamera(float Duration = 1);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::Camera> m_Camera;
    float m_StartOrthoSize = 5;
    engine::Vector3 m_StartPosition{};
    engine::Ref<engine::SpriteRenderer> m_Background;
};
