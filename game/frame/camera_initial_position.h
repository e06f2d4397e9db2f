#pragma once
// Fits the starting view into the background sideways when asked, then tells
// the scene the camera is placed.
#include "engine/core/component.h"
#include "engine/events/scene_event.h"

namespace engine {
class Camera;
class SpriteRenderer;
}  // namespace engine

class CameraInitialPosition : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Ref<engine::SpriteRenderer> m_BackgroundSprite;
    bool m_FitInBackground = false;
    engine::SceneEvent<> m_OnCameraPositionSet;
    engine::Ref<engine::Camera> m_Camera;
};
