/*
 * Moves the group's alpha in a straight line to the clamped target, one step per frame, at a speed
 * fixed before the first step.
 */
#include "framework/core/fade_action.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/math/mathf.h"

namespace Zell::Utils {

engine::Routine FadeAction(engine::Ref<engine::ui::CanvasGroup> group, float target, float duration,
                           engine::Action<> callback, bool toggle_object) {
    if (!group) co_return;
    target = engine::math::Clamp01(target);
    if (target > 0.99f && toggle_object) group->GetSceneObject().SetActive(true);
    if (duration <= 0) {
        group->SetAlpha(target);
    } else {
        // From alpha 1 to 0.5 in 2 seconds the speed is 0.25 per second, so a frame of 0.1 seconds
        // moves 0.025.
        const float speed = std::fabs(target - group->Alpha()) / duration;
        while (group->Alpha() != target) {
            const float alpha = group->Alpha();
            const float step = speed * engine::Time::UnscaledDelta();
            // The last step lands exactly on the target, since the loop ends on float equality and
            // must not overshoot.
            if (std::fabs(target - alpha) <= step)
                group->SetAlpha(target);
            else
                group->SetAlpha(alpha + (target > alpha ? step : -step));
            if (group->Alpha() == target) break;
            co_yield engine::NextFrame;
            // A group lost during the wait also skips the callback.
            if (!group) co_return;
        }
    }
    if (toggle_object && target < 0.01f) group->GetSceneObject().SetActive(false);
    if (callback) callback();
}

}  // namespace Zell::Utils
