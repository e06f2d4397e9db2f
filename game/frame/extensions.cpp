/*
 * Collects stateless helpers for touch and pointer queries, angles, keeping a sprite in view, and
 * random choices. The camera helpers use the main camera and have a fallback for when there is
 * none.
 */
#include "game/frame/extensions.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_system.h"

// On false, with no touch or no main camera, out is left as it was, so test the result first.
bool Extensions::TouchWorldPoint(engine::Vector3& out) {
    if (engine::Input::TouchCount() == 0) return false;
    auto camera = engine::Camera::Main();
    if (!camera) return false;
    const engine::Vector2 screen = engine::Input::GetTouch(0).Position();
    out = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    return true;
}

bool Extensions::IsPointerOverUIObject() {
    auto system = engine::ui::EventSystem::Current();
    const engine::Vector3 pointer = engine::Input::MousePosition();
    const engine::Vector2 at{pointer.x, pointer.y};
    const auto hits = system ? system->RaycastAll(at) : engine::ui::EventSystem::RaycastGraphics(at);
    return !hits.empty();
}

// The direction from second to first in degrees, between -180 and 180: first at (1, 1) and second
// at (0, 0) give 45.
float Extensions::GetAngle(const engine::Transform& first, const engine::Transform& second) {
    const engine::Vector3 a = first.Position(), b = second.Position();
    return std::atan2(a.y - b.y, a.x - b.x) * 57.29578f;
}

// Returns the corrected position and does not move the sprite. With a half width of 1 and the
// view's left edge at -5, a sprite at -4.5 would reach -5.5, so x becomes -4.
engine::Vector3 Extensions::CheckBorders(const engine::SpriteRenderer& sprite) {
    engine::Vector3 pos = sprite.GetTransform().Position();
    auto camera = engine::Camera::Main();
    if (!camera) return pos;
    const engine::Vector3 half = sprite.Bounds().Extents();
    const engine::Vector3 low = camera->ViewportToWorldPoint({0, 0, 0});
    const engine::Vector3 high = camera->ViewportToWorldPoint({1, 1, 0});
    if (pos.x - half.x < low.x)
        pos.x = low.x + half.x;
    else if (pos.x + half.x > high.x)
        pos.x = high.x - half.x;
    if (pos.y - half.y < low.y)
        pos.y = low.y + half.y;
    else if (pos.y + half.y > high.y)
        pos.y = high.y - half.y;
    return pos;
}

bool CustomExtensions::RandomBool() {
    return engine::Random::Value() > 0.5f;
}

// The value weighs the draw: a draw of 0.3 gives -1 for value 1 but 1 for value 2, as 0.6 passes
// the threshold. Zero gives -1.
int CustomExtensions::SetRandomSign(int value) {
    return engine::Random::Value() * static_cast<float>(value) > 0.5f ? 1 : -1;
}
