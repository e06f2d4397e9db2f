#pragma once
// What the window's events mean to the game: focus, pause and quit.
#include <string>

union SDL_Event;

namespace engine {
class Runtime;
}

enum class WindowSignal { None, FocusGained, FocusLost, Minimised, Restored, Closed };

WindowSignal ToWindowSignal(const SDL_Event& event);

// Hands window signals to the runtime as application events, each change
// once: a window shown, restored from maximised or focused twice sends nothing.
class ApplicationEvents {
public:
    explicit ApplicationEvents(engine::Runtime& runtime) : m_Runtime(runtime) {}
    void Apply(WindowSignal signal);
    bool Paused() const { return m_Paused; }

private:
    engine::Runtime& m_Runtime;
    bool m_Paused = false;
    bool m_Focused = true;
};
