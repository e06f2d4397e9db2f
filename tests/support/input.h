#pragma once
// Scripted input: each call queues the events of one frame, applied through
// the platform input queue in the input phase of the next frame stepped.
//
//   test::Input::Tap({640, 360});   // press in the next frame, release in the one after
//   StepFrames(2);
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/math/vector.h"

namespace engine {
class Camera;
class SceneObject;
}

namespace test {

class Input {
public:
    static void Press(engine::Vector2 screen);
    static void MoveTo(engine::Vector2 screen);
    // At the last pointer position.
    static void Release();
    static void Release(engine::Vector2 screen);
    // Press, then release a frame later.
    static void Tap(engine::Vector2 screen);
    // A tap at the screen point of a world point seen by the camera (null: the main camera).
    // False when there is no such camera.
    static bool TapWorld(engine::Vector2 world, engine::Camera* camera = nullptr);
    // A tap on the centre of a UI element as its root canvas shows it (through the canvas's
    // camera, or in pixels for an overlay). False when the object has no RectTransform.
    static bool TapUi(const engine::SceneObject& element);
    // The screen point TapUi taps; unset when the object has no RectTransform.
    static std::optional<engine::Vector2> UiPoint(const engine::SceneObject& element);
    // Press at the first point, one frame per further point, release at the last.
    static void Drag(const std::vector<engine::Vector2>& path);
    static void Touch(int fingerId, engine::TouchPhase phase, engine::Vector2 screen);
    static void KeyDown(engine::KeyCode key);
    static void KeyUp(engine::KeyCode key);
    // Escape down, then up a frame later.
    static void Back();
    static void Type(const std::string& utf8);
    static void SetTouchFromMouse(bool enabled) { engine::Input::SetTouchFromMouse(enabled); }
    // Taps the centre of the overlay button last drawn with that text; false when none was drawn.
    static bool ClickOverlay(const std::string& label);

private:
    static engine::Vector2& Last();
};

}  // namespace test
