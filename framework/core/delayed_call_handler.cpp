/*
 * Turns delay requests into routines on CoroutineHandler, or into a next-frame call when Invoke
 * gets a very short time. The undestroyable flag is passed on inverted as bindOnScene, so it
 * chooses between the persistent agent and the scene's host.
 */
#include "framework/core/delayed_call_handler.h"

#include <memory>

#include "engine/base/exceptions.h"
#include "engine/time/time.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/next_frame_call.h"

namespace Zell {
namespace {

engine::Yield DelayOf(float time, bool realtime) {
    // WaitRealtime starts counting when it is built here and can be reset, which repeating calls
    // depend on.
    if (realtime) return engine::Yield(std::make_shared<CoroutineHandler::WaitRealtime>(time));
    return engine::Yield(engine::WaitForSeconds{time});
}

}  // namespace

engine::RoutineHandle DelayedCallHandler::Invoke(const engine::Action<>& callback, float time, bool realtime,
                                                 bool undestroyable) {
    if (!callback) throw engine::ArgumentNullException("callback");
    // With a frame delta of 0.016, a time of 0.01 is queued while 0.02 starts a routine. On the
    // queued path realtime and undestroyable have no effect.
    if (time < engine::Time::Delta()) {
        NextFrameCall::Add(callback);
        return {};
    }
    return CoroutineHandler::Start(DelayOf(time, realtime), callback, !undestroyable, false);
}

engine::RoutineHandle DelayedCallHandler::InvokeRepeating(const engine::Action<>& callback, float repeat_rate,
                                                          bool realtime, bool undestroyable) {
    if (!callback) throw engine::ArgumentNullException("callback");
    if (repeat_rate <= 0) throw engine::ArgumentException("cannot be zero (Parameter 'repeat_rate')");
    // The rate is a period in seconds, and the first call comes after one full period, not
    // immediately.
    return CoroutineHandler::Start(DelayOf(repeat_rate, realtime), callback, !undestroyable, true);
}

engine::RoutineHandle DelayedCallHandler::DelayedCall(const engine::Action<>& callback, float t,
                                                      bool undestroyable) {
    // Unlike Invoke, an empty callback is accepted: the wait runs out and nothing is called.
    return CoroutineHandler::Start(engine::Yield(engine::WaitForSecondsRealtime{t}), callback, !undestroyable,
                                   false);
}

engine::RoutineHandle DelayedCallHandler::DelayedCallScaled(const engine::Action<>& callback, float t,
                                                            bool undestroyable) {
    return CoroutineHandler::Start(engine::Yield(engine::WaitForSeconds{t}), callback, !undestroyable, false);
}

void DelayedCallHandler::StopDelayedCall(engine::RoutineHandle call) {
    CoroutineHandler::Stop(call);
}

}  // namespace Zell
