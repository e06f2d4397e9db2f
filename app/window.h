#pragma once
// The game window: SDL2 shows the software-rendered screen and feeds the
// mouse and keyboard to the engine's platform input.
#include <memory>

namespace engine {
class Runtime;
}

class GameWindow {
public:
    // None when no display can be opened (the caller runs headless).
    static std::unique_ptr<GameWindow> Open(int width, int height);
    ~GameWindow();

    // Hands this frame's window events to the engine; false once the window was closed.
    bool PumpEvents();
    // Shows the last composed screen.
    void Present();

private:
    GameWindow() = default;
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
