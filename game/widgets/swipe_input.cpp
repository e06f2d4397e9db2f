/*
 * Runs a small state machine on the pointer. A press stores its start point and arms the detector;
 * while the pointer is held, its offset from that point is classified, and the first clear
 * direction fires one event and disarms the detector until the next press. A release is judged
 * separately, by the world distance from the press, and the time since the last accepted click
 * decides between a click and a double click.
 */
#include "game/widgets/swipe_input.h"

#include <cmath>
#include <numbers>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/time/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace Varnel {

engine::Event<> Swipe::OnSwipeUp;
engine::Event<> Swipe::OnSwipeDown;
engine::Event<> Swipe::OnSwipeLeft;
engine::Event<> Swipe::OnSwipeRight;
engine::Event<engine::Vector3> Swipe::OnSwipeMouseDown;
engine::Event<engine::Vector3> Swipe::OnSwipeMouseUP;
engine::Event<engine::Vector3> Swipe::OnMouseClickUp;
engine::Event<engine::Vector3> Swipe::OnMouseDoubleClick;

namespace {
// The units differ: kMinMove is compared with screen coordinates, kClickDistance with world units
// and kDoubleClickTime with seconds.
constexpr float kMinMove = 10;
constexpr float kClickDistance = 0.1f;
constexpr float kDoubleClickTime = 0.3f;

enum class Dir { None, Up, Down, Left, Right };

// First row of the direction table that applies.
Dir Classify(float dx, float dy, float a) {
    // The angle alone can't tell a direction from its opposite, so the sign of dx picks the row
    // first. A move of (20, 30) has an angle of about 56 and is Up; (-20, 20) has -45 and is also
    // Up.
    if (dx > kMinMove) {
        if (a > -45 && a < 45) return Dir::Right;
        if (a >= 45) return Dir::Up;
        if (a <= -45) return Dir::Down;
        return Dir::None;
    }
    if (dx < -kMinMove) {
        if (a > -45 && a < 45) return Dir::Left;
        if (a >= 45) return Dir::Down;
        if (a <= -45) return Dir::Up;
        return Dir::None;
    }
    // Here dx lies within 10 either way, so the sign of dy decides. Moves of (-4, 20) and (4, -20)
    // share an angle of about -79, yet the first is Up and the second Down.
    if (dy > kMinMove) {
        if (dx > 0) {
            if (a > 45 && a <= 90) return Dir::Up;
            if (a >= -45 && a <= 45) return Dir::Right;
        } else if (dx < 0) {
            if (a >= -89 && a < -45) return Dir::Up;
            if (a >= -45) return Dir::Left;
        }
    } else if (dy < -kMinMove) {
        if (dx > 0) {
            if (a > -89 && a < -45) return Dir::Down;
            if (a >= -45) return Dir::Right;
        } else if (dx < 0) {
            if (a > 45 && a < 89) return Dir::Down;
            if (a <= 45) return Dir::Left;
        }
    }
    return Dir::None;
}
}  // namespace

float Swipe::GetAngle(engine::Vector3 from, engine::Vector3 to) {
    // The slope folds opposite moves together: (10, 10) and (-10, -10) both give 45 degrees.
    return RadToDegree(std::atan((to.y - from.y) / (to.x - from.x)));
}

float Swipe::RadToDegree(float radius) { return radius * 180.0f / std::numbers::pi_v<float>; }

void Swipe::Right() { OnSwipeRight.Invoke(); }
void Swipe::Up() { OnSwipeUp.Invoke(); }
void Swipe::Down() { OnSwipeDown.Invoke(); }
void Swipe::Left() { OnSwipeLeft.Invoke(); }

void Swipe::Update() {
    clickTimer += engine::Time::Delta();
    const auto& p = engine::Input::PrimaryPointer();
    if (p.down) {
        currentPos = p.position;
        activeInput = true;
        OnSwipeMouseDown.Invoke({p.position.x, p.position.y, 0});
    }
    if (p.held && activeInput) ReadHold(p.position);
    if (p.up) ReadRelease(p.position);
}

void Swipe::ReadHold(engine::Vector2 pointer) {
    // Measured from the press, not from the last frame, so a slow drag still adds up to a swipe.
    const float dx = pointer.x - currentPos.x;
    const float dy = pointer.y - currentPos.y;
    const float a = GetAngle({currentPos.x, currentPos.y, 0}, {pointer.x, pointer.y, 0});
    const Dir d = Classify(dx, dy, a);
    if (d == Dir::None) return;
    // Cleared before the event goes out, so the rest of this press can't raise a second swipe.
    activeInput = false;
    switch (d) {
        case Dir::Up: Up(); break;
        case Dir::Down: Down(); break;
        case Dir::Left: Left(); break;
        case Dir::Right: Right(); break;
        case Dir::None: break;
    }
}

void Swipe::ReadRelease(engine::Vector2 pointer) {
    activeInput = false;
    const engine::Vector3 screen{pointer.x, pointer.y, 0};
    // Sent for any release, including one that ends a swipe, before the click test.
    OnSwipeMouseUP.Invoke(screen);
    auto cam = engine::Camera::Main();
    if (!cam) return;
    const engine::Vector3 from = cam->ScreenToWorldPoint({currentPos.x, currentPos.y, 0});
    const engine::Vector3 to = cam->ScreenToWorldPoint(screen);
    const float ddx = to.x - from.x;
    const float ddy = to.y - from.y;
    // Leaves clickTimer running, so a drag neither counts as a click nor restarts the double-click
    // window.
    if (std::sqrt(ddx * ddx + ddy * ddy) >= kClickDistance) return;
    const float t = clickTimer;
    clickTimer = 0;
    // A second click 0.2 s after the first is a double click, but the first has already gone out
    // as a single one.
    if (t < kDoubleClickTime)
        OnMouseDoubleClick.Invoke(screen);
    else
        OnMouseClickUp.Invoke(screen);
}

}  // namespace Varnel

ENGINE_COMPONENT(Varnel::Swipe, "Varnel::Swipe");
ENGINE_STATIC_RESET([] {
    for (auto* e : {&Varnel::Swipe::OnSwipeUp, &Varnel::Swipe::OnSwipeDown, &Varnel::Swipe::OnSwipeLeft, &Varnel::Swipe::OnSwipeRight}) e->Clear();
    for (auto* e : {&Varnel::Swipe::OnSwipeMouseDown, &Varnel::Swipe::OnSwipeMouseUP, &Varnel::Swipe::OnMouseClickUp,
                    &Varnel::Swipe::OnMouseDoubleClick})
        e->Clear();
});
