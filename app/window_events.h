#pragma once
// What the window's events mean to the game: focus, pause and quit, and the
// input the engine's platform queue gets.
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL_touch.h>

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

// Hands the window's mouse, finger, key and text events to the engine's
// platform input, each with the position it carries (screen pixels from the
// bottom-left). The first finger down is touch 0; mouse events made from
// touches are left out. A pump that forwarded nothing ends no frame: frames
// queued empty (while minimised, say) would hold every later input back.
class InputEvents {
public:
    InputEvents(int width, int height) : m_Width(width), m_Height(height) {}
    // False when the event is no input.
    bool Forward(const SDL_Event& event);
    // Ends the engine's input frame when this pump forwarded anything.
    void EndPump();

private:
    int FingerDown(SDL_FingerID finger);
    int FingerId(SDL_FingerID finger) const;
    void FingerUp(SDL_FingerID finger);

    int m_Width, m_Height;
    bool m_Forwarded = false;
    // SDL finger ids -> touch ids: each new finger takes the lowest free id.
    std::vector<std::pair<SDL_FingerID, int>> m_Fingers;
};

// What a click can reach on the screen now: every enabled, interactable UI
// element with a click handler that a press at its centre reaches, with that
// centre in screen pixels (y from the bottom), in scene order. For --log-clicks.
struct ClickTarget {
    std::string path;
    int x = 0, y = 0;
};
std::vector<ClickTarget> ClickTargets();
// "path@x,y" joined by " | ".
std::string ClickTargetsText(const std::vector<ClickTarget>& targets);
// Other elements, or one moved by more than `pixels` on an axis.
bool ClickTargetsDiffer(const std::vector<ClickTarget>& a, const std::vector<ClickTarget>& b, int pixels);
