#pragma once
// Timed routines hosted by a scene component: each stops when its host's
// object is disabled or destroyed.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"

class CoroutineExtensions {
public:
    // After `delay` seconds of game time (held while the time scale is 0).
    static engine::RoutineHandle DelayedCall(engine::Behaviour& host, float delay, std::function<void()> call);
    // The first call comes after delay + interval, then every interval.
    static engine::RoutineHandle RepeatingCall(engine::Behaviour& host, float delay, float interval,
                                               std::function<void()> call);
    // Ends after the end of `numberOfFrames` frames; at once for 0 or less.
    static engine::RoutineHandle WaitForEndOfFrames(engine::Behaviour& host, int numberOfFrames);
    // onUpdate(ease(t)) at once and after each frame until t reaches 1, then
    // onUpdate(ease(1)) and onComplete.
    static engine::RoutineHandle LerpUpdate(engine::Behaviour& host, float duration,
                                            std::function<void(float)> onUpdate, std::function<float(float)> ease,
                                            std::function<void()> onComplete = {});
    // As LerpUpdate on the fixed steps, without a completion.
    static engine::RoutineHandle LerpFixedUpdate(engine::Behaviour& host, float duration,
                                                 std::function<void(float)> onUpdate,
                                                 std::function<float(float)> ease);
    // Yield it: resumes once every routine has finished.
    static engine::Routine WaitAll(engine::Behaviour& host, std::vector<engine::RoutineHandle> routines);
    static void StopCoroutineIfNotNull(engine::Behaviour& host, engine::RoutineHandle handle);
};
