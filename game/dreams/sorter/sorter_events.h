#pragma once
// The score and timer-bonus events a sorting or tap game hands to the
// scene's displays; each scene wires them to its counters and clock effect.
#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"

namespace Dreams::Sorter {

class Events : public engine::Behaviour {
public:
    using IntEvent = engine::SceneEvent<int>;
    using Vector2Event = engine::SceneEvent<engine::Vector2>;
    using IntBoolEvent = engine::SceneEvent<int, bool>;

    void Fields(engine::FieldVisitor& v) override;

    IntEvent OnButtonPressed;
    // The new score after every point.
    IntEvent OnScoreUpdate;
    // A clock bonus leaves this world point...
    Vector2Event OnTimerRelease;
    // ...and its flight starts: (-1, true).
    IntBoolEvent OnTimerCallParticle;
};

}  // namespace Dreams::Sorter
