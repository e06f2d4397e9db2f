#pragma once
// The screen the run shows. Size, dpi, safe area and orientation come from
// the runtime's options (tests change them between frames with
// Runtime::SetScreen / MutableOptions); rotation permissions and the sleep
// timeout are kept here and reset with each run.
#include "engine/math/rect.h"
#include "engine/runtime/runtime.h"

namespace engine {

class Screen {
public:
    static constexpr int SleepNever = -1;
    static constexpr int SleepDefault = -2;

    // Never 0: 1280 x 720 when no runtime is running.
    static int Width();
    static int Height();
    static float Dpi();
    // Pixels from the bottom-left; the full screen unless the options set one.
    static Rect SafeArea();
    // As configured, except that a screen taller than wide reports Portrait
    // (or PortraitUpsideDown when configured so) and a wider one a landscape value.
    static ScreenOrientation Orientation();

    // Automatic rotation: both landscapes allowed by default.
    static bool AllowsOrientation(ScreenOrientation orientation);
    static void SetAllowsOrientation(ScreenOrientation orientation, bool allowed);

    static int SleepTimeout();
    // SleepNever, SleepDefault or seconds >= 0; anything else is logged and ignored.
    static void SetSleepTimeout(int timeout);
};

}  // namespace engine
