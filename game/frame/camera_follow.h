#pragma once
// A camera that eases after a target between two border markers, through
// the scene CameraController's clamp; it steps after every frame's updates.
#include "engine/core/component.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class CameraFollow : public engine::Behaviour {
public:
    static engine::Ref<CameraFollow> instance;

    CameraFollow& SetTarget(engine::Transform* target);
    // Kept for callers; the follow step does not read it.
    CameraFollow& SetSpeed(float speed);
    CameraFollow& SetBordersScreen(engine::Transform* leftBorder, engine::Transform* rightBorder);
    // Starts only when the target and both borders are set.
    void Follow();
    void StopFollow();

    engine::Camera* Camera() const { return m_Camera.Get(); }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

    float _lerpDuration = 1;
    engine::Ref<engine::Transform> m_target;
    engine::Ref<engine::Transform> m_leftBorder;
    engine::Ref<engine::Transform> m_rightBorder;
    engine::Ref<engine::Camera> m_Camera;
    float _lerpCounter = 0;
    // Read by callers; set through SetSpeed, Follow and StopFollow.
    float MoveSpeed = 1;
    bool IsFollow = false;

private:
    bool m_ReportedNoController = false;
};
