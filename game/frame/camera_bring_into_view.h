#pragma once
// Brings an object into the camera's horizontal view: the view's x range is
// taken when the camera starts, and a target outside it slides the camera so
// the target ends one unit inside the edge.
#include "engine/core/component.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class AspectCameraController : public engine::Behaviour {
public:
    static engine::Ref<AspectCameraController> aspectCamera;

    // On the static instance; an error without one.
    static void SetTarget(engine::Transform* target);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    engine::Ref<engine::Camera> m_camera;
    engine::Ref<engine::Transform> m_currentTarget;
    float m_xMin = 0;
    float m_xMax = 0;

private:
    void BringIntoView();
};
