#pragma once
// A scene component for trying the finger kit: one long chain of every
// gesture. A right click (or two touches) hides or shows it; a left click
// (or a touch) moves to the next gesture.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "game/tutorials/finger_tutorial.h"

namespace engine {
class Transform;
}

class EXAMPLE : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<engine::Transform>> array;
    std::vector<engine::Ref<engine::Transform>> array2;
    std::vector<engine::Ref<engine::Transform>> array3;
    std::shared_ptr<Zell_Tutorials::FingerTutorial> finger;

protected:
    void Awake() override;

private:
    void Check();
};
