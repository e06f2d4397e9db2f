#pragma once
// Tween recipes the game shares: a jump of several arcs and a peek at hidden
// scroll content.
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
};
