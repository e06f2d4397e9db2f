#pragma once
// Tween recipes the game shares: a jump of several arcs, a peek at hidden
// scroll content, and the pulsing hint on a tappable thing.
#include <optional>

#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class Transform;
}
namespace engine::ui {
class ScrollView;
}

class TweenExtensions {
public:
    // x and z straight to the end; y makes numJumps arcs (at least one) of
    // jumpPower and drifts to the end height.
    static engine::tween::Sequence DOJump(engine::Transform& target, engine::Vector3 endValue, float jumpPower,
                                          int numJumps, float duration, bool snapping = false);
    // Slides the content to the target (a quarter of its height up when none)
    // and back to (0, 0).
    static engine::tween::Sequence DoShowContent(engine::ui::ScrollView& view,
                                                 std::optional<engine::Vector2> anchoredContentTarget = std::nullopt,
                                                 float duration = 1);
    // Scales the target to multiplier times its x scale and back, forever.
    static engine::tween::Tween Pulse(engine::Transform& target, float multiplier, float duration);
    // A running pulse ends when it is back at rest (its next even loop end).
    static void StopPulseAtRest(engine::tween::Tween pulse);
    // Now: killed with the target back at its rest scale; else at rest.
    static void StopPulse(engine::tween::Tween pulse, engine::Transform& target, engine::Vector3 restScale,
                          bool now);
};
