#pragma once
// What every step of Dad's quest shares: his voice lines cut one another, and
// the hallway and living rooms slide the camera between the room's edges.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/frame/mission_base.h"

namespace engine {
class Transform;
}
namespace Characters {
class Dad;
}

class FatherStep : public MissionBase {
protected:
    // Stops the step's current line; the new one becomes the step's voice.
    void Say(const std::string& clip);
    // The main camera to the view of (x, 0) kept between the two edges, x only.
    engine::tween::Tween SlideCamera(float x, float duration, const engine::Ref<engine::Transform>& leftEdge,
                                     const engine::Ref<engine::Transform>& rightEdge);
    // A costume the scene does not hold is logged and Dad keeps his own.
    static void SetCostume(Characters::Dad& dad, int skin);
};

namespace engine::anim {
class Animator;
class RuntimeController;
}  // namespace engine::anim

// Puts Dad's quest animator (with the give, read and drink clips and their
// events) on the shared character when the scene builds him, and the bools
// the scene starts him with (sitting in his armchair).
class FatherQuestAnimator : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::anim::Animator> m_Animator;
    engine::Ref<engine::anim::RuntimeController> m_Controller;
    std::vector<std::string> m_StartBools;
};
