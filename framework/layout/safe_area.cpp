/*
 * Keeps a rectangle's anchors on the safe area by turning its pixels into fractions of the screen.
 * Awake stores the RectTransform, and Update then polls through Refresh, which touches the anchors
 * only when the area has changed. The world point helpers are independent of any instance and
 * convert afresh on each call.
 */
#include "framework/layout/safe_area.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "framework/core/get_screen.h"
#include "framework/core/next_frame_call.h"

namespace Zell::Utility {
namespace {

// The fractions run across the safe area: (0, 0) is its lower left corner, (1, 1) its upper right.
// Without a camera a default vector comes back.
engine::Vector3 SafeWorld(float fx, float fy) {
    auto camera = GetScreen::FindCamera();
    if (!camera) return {};
    const engine::Rect s = engine::Screen::SafeArea();
    return camera->ScreenToWorldPoint(engine::Vector3(s.x + s.width * fx, s.y + s.height * fy, 0));
}

bool Same(const engine::Rect& a, const engine::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

void SafeAreaContainer::Fields(engine::FieldVisitor& v) {
    v("ignoreX", ignoreX);
    v("ignoreY", ignoreY);
}

void SafeAreaContainer::Awake() {
    auto* rect = GetSceneObject().GetRectTransform();
    if (!rect) {
        engine::Log::Error("SafeAreaContainer on '" + GetSceneObject().Name() +
                           "' has no RectTransform: the safe area cannot be applied");
        return;
    }
    // Until this is set, Refresh returns at once, so an object without a RectTransform is reported
    // once and then left alone.
    container = engine::Ref<engine::RectTransform>(rect);
    Refresh();
}

void SafeAreaContainer::Update() {
    Refresh();
}

void SafeAreaContainer::Refresh() {
    if (!container) return;
    const engine::Rect safe = SafeArea();
    if (Same(safe, lastSafeArea)) return;
    // Stored before the anchors are set; if the screen has no size yet, the static overload
    // arranges its own retry.
    lastSafeArea = safe;
    Refresh(container, ignoreX, ignoreY);
}

void SafeAreaContainer::Refresh(const engine::Ref<engine::RectTransform>& rect, bool IgnoreX, bool IgnoreY) {
    if (!rect) return;
    const engine::Rect s = SafeArea();
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    // Width and height are divisors below.
    if (w < 1 || h < 1) {
        // The retry captures the Ref, so the test at the top runs again before the rectangle is
        // used.
        NextFrameCall::Add(engine::Action<>(engine::ActionKey(rect.Get(), "SafeAreaContainer.Refresh"),
                                            [rect, IgnoreX, IgnoreY] { Refresh(rect, IgnoreX, IgnoreY); }));
        return;
    }
    // An ignored axis spans the whole screen, giving anchors 0 and 1.
    const float x0 = IgnoreX ? 0 : s.x;
    const float y0 = IgnoreY ? 0 : s.y;
    const float width = IgnoreX ? w : s.width;
    const float height = IgnoreY ? h : s.height;
    // On a screen 2400 wide, a safe area with x = 100 and width 2200 gives anchors 100 / 2400 =
    // 0.042 and 2300 / 2400 = 0.958.
    rect->SetAnchorMin(engine::Vector2(x0 / w, y0 / h));
    rect->SetAnchorMax(engine::Vector2((x0 + width) / w, (y0 + height) / h));
}

engine::Rect SafeAreaContainer::SafeArea() {
    return engine::Screen::SafeArea();
}
engine::Vector3 SafeAreaContainer::MinSafeAreaWorld() {
    return SafeWorld(0, 0);
}
engine::Vector3 SafeAreaContainer::MaxSafeAreaWorld() {
    return SafeWorld(1, 1);
}
engine::Vector3 SafeAreaContainer::CenterSafeAreaWorld() {
    return SafeWorld(0.5f, 0.5f);
}
float SafeAreaContainer::left() {
    return MinSafeAreaWorld().x;
}
float SafeAreaContainer::right() {
    return MaxSafeAreaWorld().x;
}
float SafeAreaContainer::bottom() {
    return MinSafeAreaWorld().y;
}
float SafeAreaContainer::top() {
    return MaxSafeAreaWorld().y;
}

ENGINE_COMPONENT(SafeAreaContainer, "Zell::Utility::SafeAreaContainer");

}  // namespace Zell::Utility
