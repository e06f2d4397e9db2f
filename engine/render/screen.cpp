/*
 * Answers questions about the screen from the options of the current runtime, with fixed values
 * where there is no runtime or a size or dpi is not positive. Rotation permissions and the sleep
 * timeout sit in a static of their own, which the reset hook puts back to defaults.
 */
#include "engine/render/screen.h"

#include <string>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"

namespace engine {
namespace {

struct State {
    bool allows[4] = {false, false, true, true};  // by ScreenOrientation value
    int sleepTimeout = Screen::SleepDefault;
};

State& S() {
    static State s;
    return s;
}

ENGINE_STATIC_RESET([] { S() = State{}; });

const RuntimeOptions* OptionsOrNull() {
    Runtime* r = Runtime::CurrentOrNull();
    return r ? &r->Options() : nullptr;
}

// Maps an orientation to its slot in allows, or -1 for a value outside 0 to 3, which reads as not
// allowed and is ignored when set.
int Index(ScreenOrientation o) {
    const int i = static_cast<int>(o);
    return i >= 0 && i < 4 ? i : -1;
}

}  // namespace

int Screen::Width() {
    const RuntimeOptions* o = OptionsOrNull();
    return o && o->screen.width > 0 ? o->screen.width : 1280;
}

int Screen::Height() {
    const RuntimeOptions* o = OptionsOrNull();
    return o && o->screen.height > 0 ? o->screen.height : 720;
}

float Screen::Dpi() {
    const RuntimeOptions* o = OptionsOrNull();
    return o && o->screen.dpi > 0 ? o->screen.dpi : 160.0f;
}

Rect Screen::SafeArea() {
    const RuntimeOptions* o = OptionsOrNull();
    if (!o || !(o->safeArea.width > 0) || !(o->safeArea.height > 0))
        return Rect(0, 0, static_cast<float>(Width()), static_cast<float>(Height()));
    return Rect(o->safeArea.x, o->safeArea.y, o->safeArea.width, o->safeArea.height);
}

ScreenOrientation Screen::Orientation() {
    const RuntimeOptions* o = OptionsOrNull();
    const ScreenOrientation configured = o ? o->orientation : ScreenOrientation::LandscapeLeft;
    const bool portraitConfigured =
        configured == ScreenOrientation::Portrait || configured == ScreenOrientation::PortraitUpsideDown;
    // The shape of the screen outranks the configured value: 720x1280 set to LandscapeLeft reports
    // Portrait, and 1280x720 set to Portrait reports LandscapeLeft. A square counts as landscape.
    if (Height() > Width()) return portraitConfigured ? configured : ScreenOrientation::Portrait;
    return portraitConfigured ? ScreenOrientation::LandscapeLeft : configured;
}

bool Screen::AllowsOrientation(ScreenOrientation orientation) {
    const int i = Index(orientation);
    return i >= 0 && S().allows[i];
}

void Screen::SetAllowsOrientation(ScreenOrientation orientation, bool allowed) {
    const int i = Index(orientation);
    if (i >= 0) S().allows[i] = allowed;
}

int Screen::SleepTimeout() {
    return S().sleepTimeout;
}

void Screen::SetSleepTimeout(int timeout) {
    // SleepDefault, -2, is the lowest accepted value; -3 is logged and the old timeout stays.
    if (timeout < SleepDefault) {
        Log::Error("Screen.SetSleepTimeout: " + std::to_string(timeout) + " is not a timeout");
        return;
    }
    S().sleepTimeout = timeout;
}

}  // namespace engine
