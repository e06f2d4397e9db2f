#pragma once
// The scene camera: eases toward a followed transform after every frame's
// updates, zooms, and clamps a wanted position to a border rectangle (the
// other cameras use the clamp through the static instance).
#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class CameraController : public engine::Behaviour {
public:
    static engine::Ref<CameraController> instance;

    // Keeps the current view inside [borderMin, borderMax] on the axes asked
    // for; an axis not asked for, or already at the point, keeps the camera's value.
    engine::Vector3 SetToBorder(engine::Vector2 position, engine::Vector2 borderMin, engine::Vector2 borderMax,
                                bool MoveY = false, bool MoveX = true) const;
    // The same for the view an orthographic size of targetOrthoSize will give.
    engine::Vector3 SetToBorder(engine::Vector2 position, engine::Vector2 borderMin, engine::Vector2 borderMax,
                                float targetOrthoSize, bool MoveY = false) const;
    void SetTarget(engine::Transform* Target);
    // Starts ZoomCoroutine on this controller.
    engine::RoutineHandle Zoom(float orthographicSize, float duration = 2, engine::Action<> OnComplete = {});
    engine::Routine ZoomCoroutine(float orthographicSize, float duration = 2, engine::Action<> OnComplete = {});

    engine::Camera& Camera() const;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

    engine::Ref<engine::Camera> m_Camera;
    engine::Ref<engine::Transform> m_Target;
    bool m_NeedFollowY = true;
    float m_XOffset = 0;
    float m_YOffset = 0;
    float m_SpeedMoveX = 5;
};
