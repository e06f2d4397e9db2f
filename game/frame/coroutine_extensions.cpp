/*
 * Runs delayed, repeating and gradual work as coroutines on a host component. The public functions
 * check their arguments and start one of the private routines below, returning a handle that can
 * stop it; WaitAll instead returns a routine for the caller to yield.
 */
#include "game/frame/coroutine_extensions.h"

#include <utility>

#include "engine/time/time.h"

namespace {

// Parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first wait.
engine::Routine Delayed(float delay, std::function<void()> call) {
    co_yield engine::WaitForSeconds{delay};
    if (call) call();
}

engine::Routine Repeating(float delay, float interval, std::function<void()> call) {
    co_yield engine::WaitForSeconds{delay};
    while (true) {
        co_yield engine::WaitForSeconds{interval};
        if (call) call();
    }
}

engine::Routine EndOfFrames(int frames) {
    for (int i = 0; i < frames; ++i) co_yield engine::WaitForEndOfFrame{};
}

engine::Routine Lerp(float duration, std::function<void(float)> onUpdate, std::function<float(float)> ease,
                     std::function<void()> onComplete, bool fixed) {
    // The share of the duration that has passed, not seconds. With duration 1 and frames of 0.3 s,
    // onUpdate gets ease of 0, 0.3, 0.6 and 0.9; then t is 1.2 and the loop ends.
    float t = 0;
    do {
        if (onUpdate) onUpdate(ease(t));
        // A zero duration ends after the first value.
        t = duration > 0 ? t + (fixed ? engine::Time::FixedDelta() : engine::Time::Delta()) / duration : 1.0f;
        if (fixed)
            co_yield engine::WaitForFixedUpdate{};
        else
            co_yield engine::WaitForEndOfFrame{};
    } while (t < 1);
    // The last step usually passes 1, so the end value is sent separately and exactly. A routine
    // stopped earlier gets neither this nor onComplete.
    if (onUpdate) onUpdate(ease(1));
    if (onComplete) onComplete();
}

engine::Routine All(std::vector<engine::RoutineHandle> routines) {
    // Waiting in turn is enough, as the routines run side by side: 3 s and 1 s started together
    // take 3 s, in either order.
    for (auto handle : routines) co_yield handle;
}

}  // namespace

engine::RoutineHandle CoroutineExtensions::DelayedCall(engine::Behaviour& host, float delay,
                                                       std::function<void()> call) {
    return host.StartCoroutine(Delayed(delay, std::move(call)));
}

engine::RoutineHandle CoroutineExtensions::RepeatingCall(engine::Behaviour& host, float delay, float interval,
                                                         std::function<void()> call) {
    return host.StartCoroutine(Repeating(delay, interval, std::move(call)));
}

engine::RoutineHandle CoroutineExtensions::WaitForEndOfFrames(engine::Behaviour& host, int numberOfFrames) {
    return host.StartCoroutine(EndOfFrames(numberOfFrames));
}

engine::RoutineHandle CoroutineExtensions::LerpUpdate(engine::Behaviour& host, float duration,
                                                      std::function<void(float)> onUpdate,
                                                      std::function<float(float)> ease,
                                                      std::function<void()> onComplete) {
    // Checked before the start so the caller gets the exception directly. The other callbacks may
    // be empty, but ease is called without a test.
    if (!ease) throw engine::ArgumentNullException("ease");
    return host.StartCoroutine(Lerp(duration, std::move(onUpdate), std::move(ease), std::move(onComplete), false));
}

engine::RoutineHandle CoroutineExtensions::LerpFixedUpdate(engine::Behaviour& host, float duration,
                                                           std::function<void(float)> onUpdate,
                                                           std::function<float(float)> ease) {
    if (!ease) throw engine::ArgumentNullException("ease");
    return host.StartCoroutine(Lerp(duration, std::move(onUpdate), std::move(ease), {}, true));
}

engine::Routine CoroutineExtensions::WaitAll(engine::Behaviour&, std::vector<engine::RoutineHandle> routines) {
    return All(std::move(routines));
}

void CoroutineExtensions::StopCoroutineIfNotNull(engine::Behaviour& host, engine::RoutineHandle handle) {
    // Lets callers pass a handle that was never assigned.
    if (!handle.IsNone()) host.StopCoroutine(handle);
}
