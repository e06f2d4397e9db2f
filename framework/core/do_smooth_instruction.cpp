/*
 * Moves a float or a vector towards a target at constant speed, one step per MoveNext, and reports
 * the value after each step. A float travels in the x component of a vector, so both kinds share
 * the same arrival test. Arrival either runs the completion actions and ends, or begins another
 * pass.
 */
#include "framework/core/do_smooth_instruction.h"

#include <cmath>
#include <limits>

#include "engine/time/time.h"
#include "framework/core/utils.h"

namespace Zell {

DoSmoothInstruction::DoSmoothInstruction(float current_, float target_, float duration,
                                         engine::Action<float> onChange)
    : startValue(current_, 0, 0),
      current(current_, 0, 0),
      target(target_, 0, 0),
      changeFloat(std::move(onChange)) {
    // Without a positive duration the value starts on its target, leaving the first MoveNext no
    // distance to cover.
    if (duration > 0)
        multiplier = Utils::CalcMultiplier(current_, target_, duration);
    else
        current = target;
}

DoSmoothInstruction::DoSmoothInstruction(engine::Vector3 current_, engine::Vector3 target_, float duration,
                                         engine::Action<engine::Vector3> onChange)
    : startValue(current_),
      current(current_),
      target(target_),
      likeVector(true),
      changeVector(std::move(onChange)) {
    if (duration > 0)
        multiplier = Utils::CalcMultiplier(current_, target_, duration);
    else
        current = target;
}

DoSmoothInstruction& DoSmoothInstruction::OnComplete(engine::Action<> action) {
    if (action) complete.push_back(std::move(action));
    return *this;
}

DoSmoothInstruction& DoSmoothInstruction::SetUnscaleTime(bool unscale) {
    unscaledTime = unscale;
    return *this;
}

DoSmoothInstruction& DoSmoothInstruction::SetLoop(int loopCount_, bool likeYoyo_) {
    // The count is stored as passes still to come after the current one: 3 becomes 2, while a
    // negative count is never lowered and loops without end.
    loopCount = loopCount_ > 0 ? loopCount_ - 1 : loopCount_;
    likeYoyo = likeYoyo_;
    return *this;
}

DoSmoothInstruction& DoSmoothInstruction::From() {
    std::swap(current, target);
    return *this;
}

bool DoSmoothInstruction::MoveNext() {
    if (multiplier != 0) {
        const float step =
            multiplier * (unscaledTime ? engine::Time::UnscaledDelta() : engine::Time::Delta());
        if (likeVector) {
            const engine::Vector3 delta = target - current;
            const float d = delta.Magnitude();
            // Landing exactly on the target prevents overshoot and a division by zero distance.
            // Otherwise a delta of (3, 4, 0) with step 1 moves by (0.6, 0.8, 0).
            if (step >= d || d < std::numeric_limits<float>::denorm_min())
                current = target;
            else
                current = current + delta * (step / d);
        } else {
            const float diff = target.x - current.x;
            if (step >= std::fabs(diff))
                current.x = target.x;
            else
                current.x += diff >= 0 ? step : -step;
        }
    }
    if (changeFloat) changeFloat(current.x);
    if (changeVector) changeVector(current);

    // The distance is squared, so arrival means being closer than 0.00001.
    if ((target - current).SqrMagnitude() >= 1e-10f) return true;

    if (loopCount == 0) {
        for (auto& action : complete) action();
        return false;
    }
    if (likeYoyo) {
        // The ends trade places and current stays put: after 0 to 10, the next pass runs from 10
        // to 0.
        engine::Vector3 oldStart = startValue;
        startValue = current;
        target = oldStart;
    } else {
        current = startValue;
    }
    if (loopCount > 0) --loopCount;
    return true;
}

}  // namespace Zell
