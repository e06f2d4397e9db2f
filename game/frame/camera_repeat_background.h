#pragma once
// A second camera that scrolls an endlessly repeating backdrop: it drifts on
// by itself while moving, and jumps back to its restart marker when its view
// edge passes the turn-back marker. Optionally it follows the main camera's
// height for a little parallax.
#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class CameraRepeatBackground : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(MoveDirection, (Horizontal, 0), (Vertical, 1))

    void StartMove() { m_IsNeedMove = true; }
    void StopMove() { m_IsNeedMove = false; }
    void SetMoveSpeed(float Speed) { m_Speed = Speed; }
    bool IsMoving() const { return m_IsNeedMove; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    float m_Speed = 1;
    engine::Ref<engine::Transform> m_Target;
    engine::Ref<engine::Transform> m_Repeat;
    engine::Ref<engine::Camera> m_Camera;
    bool m_IsNeedMove = false;
    bool m_NeedMoveY = false;
    engine::Ref<engine::Camera> m_MainCamera;
    MoveDirection m_Direction = MoveDirection::Horizontal;
    float m_StartYPosition = 0;
};
