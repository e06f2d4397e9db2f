#pragma once
// Calls an action after a delay in real (unscaled) or scaled game time, once or repeatedly.
#include "engine/events/action.h"
#include "engine/routine/routine_handle.h"

namespace Zell {

class DelayedCallHandler {
public:
    // A time below the last frame's scaled delta goes to the next-frame queue and gives no handle.
    template <class Any>
    static engine::RoutineHandle Invoke(const Any&, const engine::Action<>& callback, float time,
                                        bool realtime = false, bool undestroyable = false) {
        return Invoke(callback, time, realtime, undestroyable);
    }
    template <class Any>
    static engine::RoutineHandle InvokeRepeating(const Any&, const engine::Action<>& callback,
                                                 float repeat_rate, bool realtime = false,
                                                 bool undestroyable = false) {
        return InvokeRepeating(callback, repeat_rate, realtime, undestroyable);
    }
    static engine::RoutineHandle Invoke(const engine::Action<>& callback, float time, bool realtime = false,
                                        bool undestroyable = false);
    static engine::RoutineHandle InvokeRepeating(const engine::Action<>& callback, float repeat_rate,
                                                 bool realtime = false, bool undestroyable = false);

    static engine::RoutineHandle DelayedCall(const engine::Action<>& callback, float t,
                                             bool undestroyable = true);
    static engine::RoutineHandle DelayedCallScaled(const engine::Action<>& callback, float t,
                                                   bool undestroyable = true);
    static void StopDelayedCall(engine::RoutineHandle call);
};

}  // namespace Zell
