/*
 * Turns test gestures into platform input events, closing a frame after each event so that a press
 * and its release are never seen in the same frame. Taps on world points, UI elements and overlay
 * buttons first work out a screen point and then go through Tap. The last pointer position is
 * shared by the mouse calls, so Release without a point lets go where the pointer was left.
 */
#include "tests/support/input.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/overlay/overlay.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"

namespace test {

using engine::PlatformInput;
using engine::Vector2;

Vector2& Input::Last() {
    // Lives as long as the process, so a position from an earlier test remains until the next
    // pointer call.
    static Vector2 last;
    return last;
}

void Input::Press(Vector2 p) {
    Last() = p;
    PlatformInput::MouseButton(0, true, p);
    PlatformInput::EndFrame();
}

void Input::MoveTo(Vector2 p) {
    Last() = p;
    PlatformInput::MouseMove(p);
    PlatformInput::EndFrame();
}

void Input::Release() {
    Release(Last());
}

void Input::Release(Vector2 p) {
    Last() = p;
    PlatformInput::MouseButton(0, false, p);
    PlatformInput::EndFrame();
}

void Input::Tap(Vector2 p) {
    Press(p);
    Release(p);
}

bool Input::TapWorld(Vector2 world, engine::Camera* camera) {
    engine::Ref<engine::Camera> cam = camera ? engine::Ref<engine::Camera>(camera) : engine::Camera::Main();
    if (!cam) return false;
    Tap(Vector2(cam->WorldToScreenPoint(engine::Vector3(world))));
    return true;
}

bool Input::TapUi(const engine::SceneObject& element) {
    const auto screen = UiPoint(element);
    if (!screen) return false;
    Tap(*screen);
    return true;
}

std::optional<Vector2> Input::UiPoint(const engine::SceneObject& element) {
    auto* rect = dynamic_cast<const engine::RectTransform*>(&element.GetTransform());
    if (!rect) return std::nullopt;
    const engine::Vector3 centre = rect->Position();
    const engine::ui::Canvas* root = nullptr;
    for (auto* t = &element.GetTransform(); t; t = t->Parent())
        if (auto canvas = t->GetSceneObject().GetComponent<engine::ui::Canvas>()) root = canvas.Get();
    // Without a usable canvas camera, the element's world x and y are taken as pixels.
    Vector2 screen{centre.x, centre.y};
    if (root && root->RenderMode() == engine::ui::RenderMode::ScreenSpaceCamera && root->WorldCamera())
        if (auto* camera = dynamic_cast<engine::Camera*>(root->WorldCamera().Get()))
            screen = Vector2(camera->WorldToScreenPoint(centre));
    return screen;
}

void Input::Drag(const std::vector<Vector2>& path) {
    if (path.empty()) return;
    Press(path.front());
    // Three points take four frames: a press, two moves and a release at the last point. A single
    // point acts as a tap.
    for (size_t i = 1; i < path.size(); ++i) MoveTo(path[i]);
    Release(path.back());
}

void Input::Touch(int fingerId, engine::TouchPhase phase, Vector2 p) {
    PlatformInput::TouchEvent(fingerId, phase, p);
    PlatformInput::EndFrame();
}

void Input::KeyDown(engine::KeyCode key) {
    PlatformInput::Key(key, true);
    PlatformInput::EndFrame();
}

void Input::KeyUp(engine::KeyCode key) {
    PlatformInput::Key(key, false);
    PlatformInput::EndFrame();
}

void Input::Back() {
    KeyDown(engine::KeyCode::Escape);
    KeyUp(engine::KeyCode::Escape);
}

void Input::Type(const std::string& utf8) {
    PlatformInput::Text(utf8);
    PlatformInput::EndFrame();
}

bool Input::ClickOverlay(const std::string& label) {
    for (const auto& c : engine::overlay::LastFrame()) {
        // The first button with the label wins when several share it.
        if (c.kind != engine::overlay::CommandKind::Button || c.text != label) continue;
        float screenHeight = engine::ui::CanvasSpace::ScreenSize().y;
        // Overlay rectangles measure y from the top, pointer input from the bottom. With height
        // 720, y 10 and rectangle height 20, the centre is at 720 - 20 = 700.
        Vector2 centre{c.rect.x + c.rect.width * 0.5f, screenHeight - (c.rect.y + c.rect.height * 0.5f)};
        Tap(centre);
        return true;
    }
    return false;
}

}  // namespace test
