#pragma once
// Touches, mouse and keys of the current frame. The platform (the window
// program, or scripted test input) queues raw events with PlatformInput; the
// frame's input phase applies them, so "down" and "up" hold for one frame.
#include <string>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/vector.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;

    int FingerId() const { return fingerId; }
    Vector2 Position() const { return position; }
    Vector2 DeltaPosition() const { return deltaPosition; }
    TouchPhase Phase() const { return phase; }
    int TapCount() const { return tapCount; }
};

class Input {
public:
    static int TouchCount();
    // Throws ArgumentOutOfRangeException outside [0, TouchCount()).
    static Touch GetTouch(int index);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Screen pixels from the bottom-left; kept after release.
    static Vector3 MousePosition();
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKeyDown();
    // Characters typed this frame (UTF-8); '\b' for a backspace.
    static const std::string& InputString();
    // Mouse and touch emulate each other: the left button drives touch 0.
    static bool TouchFromMouse();
    static void SetTouchFromMouse(bool enabled);

    // The primary pointer of this frame: touch 0, or the left mouse button.
    struct Pointer {
        bool present = false;    // a touch exists or the mouse has a position
        bool down = false;       // pressed this frame
        bool held = false;       // pressed now (false in the release frame)
        bool up = false;         // released this frame
        bool fromTouch = false;  // a real touch (hovers only while pressed)
        Vector2 position;
        Vector2 delta;
    };
    static const Pointer& PrimaryPointer();

    // Applies the queued platform events of one frame (the runtime's input phase).
    static void ApplyFrame();
    static void Reset();
};

// Raw events from the platform, applied in the next frame's input phase, in
// order. EndFrame() separates the events of consecutive frames.
class PlatformInput {
public:
    static void MouseMove(Vector2 position);
    static void MouseButton(int button, bool down, Vector2 position);
    static void TouchEvent(int fingerId, TouchPhase phase, Vector2 position);
    static void Key(KeyCode key, bool down);
    static void Text(const std::string& utf8);
    static void EndFrame();
    // Events still waiting (tests).
    static bool Pending();
    static void Clear();
};

}  // namespace engine
