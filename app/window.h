#pragma once
// The game window: SDL2 shows the software-rendered screen and feeds the
// mouse and keyboard to the engine's platform input.
#include <functional>
#include <memory>

#include "app/window_events.h"

namespace engine {
class Runtime;
}

class GameWindow {
public:
    // None when no display can be opened (the caller runs headless).
    static std::unique_ptr<GameWindow> Open(int width, int height);
    ~GameWindow();

    // Hands this frame's input events to the engine and the window's own to `onSignal`.
    void PumpEvents(const std::function<void(WindowSignal)>& onSignal);
    // Waits up to `ms` milliseconds for the next event (while nothing is drawn).
    void WaitForEvent(int ms);
    // Shows the last composed screen; false when it was not shown because
    // nothing changed since the last present.
    bool Present();
    // The renderer waits for vertical sync at its present.
    bool VsyncOffered() const;
    // Seconds per refresh of the window's display (1/60 when unknown).
    double RefreshPeriod() const;
    // The desktop clipboard as the engine's App clipboard (until the runtime ends).
    void ConnectClipboard();

private:
    GameWindow() = default;
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
