#pragma once
// What the steps of Mom's laundry share: her walks to a place, and the pop
// that carries a thing from one spot to another (hearts, a shrink, a jump to
// the target, a grow back).
#include <functional>

#include "engine/math/vector.h"
#include "game/quests/kitchen/kitchen_step.h"

namespace engine {
class Transform;
}

class LaundryStep : public KitchenStep {
protected:
    // Mom walks there at 3 units a second; `arrived` runs once she is there,
    // unless the step has ended meanwhile. Without Mom or a place it runs at once.
    void WalkMom(engine::Transform* place, std::function<void()> arrived);
};

namespace Laundry {

struct Pop {
    float particleDelay = 0.2f;
    // The local scale the thing shrinks to, as a share of its own.
    float shrink = 0.5f;
    // The action runs before the jump to the target instead of after the grow back.
    bool actionFirst = false;
};

// Hearts at the thing after the delay, 0.35 s shrinking, then it stands at
// the target and grows back in 0.35 s.
void PopTo(engine::Transform& thing, engine::Vector3 target, Pop how, std::function<void()> done = {});

}  // namespace Laundry
