#pragma once
// Frames wide screens: on a screen at least 1.78 times as wide as high the
// two tents stand at the middle of the view's side edges; on narrower
// screens (16:9 included) both are hidden.
#include "engine/core/component.h"
#include "engine/events/scene_event.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace Dreams::Sorter {

class TentInitializer : public engine::Behaviour {
public:
    static constexpr float kWideAspect = 1.78f;

    // Wired at the scene's start.
    void Initialize();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Camera> m_Camera;
    engine::Ref<engine::SceneObject> m_TentLeft;
    engine::Ref<engine::SceneObject> m_TentRight;
};

// Raises its wired event once, before the scene's first frame; the sorter
// scenes place their tents with it.
class StartEvent : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override { OnStart.Invoke(); }

    engine::SceneEvent<> OnStart;
};

}  // namespace Dreams::Sorter
