/*
 * Turns a camera's position, orthographic size and aspect into world-space edges and sizes. The
 * static getters look the camera up afresh on each call and keep nothing, so they follow a moved,
 * resized or replaced camera. MinWorld and MaxWorld do the same sums for a camera the caller
 * already holds, while GetAspectDelta asks for the main camera alone, without the fallbacks.
 */
#include "framework/core/get_screen.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace Zell {
namespace {

// The camera for the edge values; logs once per call when there is none.
engine::Ref<engine::Camera> CameraOrLog() {
    auto cam = GetScreen::FindCamera();
    if (!cam) engine::Log::Error("GetScreen: no camera in the scene");
    return cam;
}

engine::Vector3 PositionOf(const engine::Camera& cam) {
    return cam.GetTransform().Position();
}

}  // namespace

engine::Ref<engine::Camera> GetScreen::FindCamera() {
    if (auto main = engine::Camera::Main()) return main;
    auto all = engine::Camera::AllCameras();
    for (auto& cam : all)
        if (cam && cam->GetSceneObject().Name() == "Main Camera") return cam;
    if (!all.empty()) return all.front();
    return {};
}

float GetScreen::left() {
    auto cam = CameraOrLog();
    // The orthographic size is half the view height, and times the aspect it is half the width.
    // With the camera at x 0, size 5 and aspect 1.6, left is -8, right is 8 and width is 16.
    return cam ? PositionOf(*cam).x - cam->OrthographicSize() * cam->Aspect() : 0.0f;
}

float GetScreen::right() {
    auto cam = CameraOrLog();
    return cam ? PositionOf(*cam).x + cam->OrthographicSize() * cam->Aspect() : 0.0f;
}

float GetScreen::bottom() {
    auto cam = CameraOrLog();
    return cam ? PositionOf(*cam).y - cam->OrthographicSize() : 0.0f;
}

float GetScreen::top() {
    auto cam = CameraOrLog();
    return cam ? PositionOf(*cam).y + cam->OrthographicSize() : 0.0f;
}

float GetScreen::width() {
    auto cam = CameraOrLog();
    return cam ? 2.0f * cam->OrthographicSize() * cam->Aspect() : 0.0f;
}

float GetScreen::height() {
    auto cam = CameraOrLog();
    return cam ? 2.0f * cam->OrthographicSize() : 0.0f;
}

engine::Vector3 GetScreen::MinWorld(const engine::Camera& cam) {
    auto p = PositionOf(cam);
    // The z is the camera's own, so both corners lie in the camera's plane.
    return {p.x - cam.OrthographicSize() * cam.Aspect(), p.y - cam.OrthographicSize(), p.z};
}

engine::Vector3 GetScreen::MaxWorld(const engine::Camera& cam) {
    auto p = PositionOf(cam);
    return {p.x + cam.OrthographicSize() * cam.Aspect(), p.y + cam.OrthographicSize(), p.z};
}

engine::Vector3 GetScreen::ScreenToWorldPoint(const engine::Vector3& point) {
    auto cam = CameraOrLog();
    return cam ? cam->ScreenToWorldPoint(point) : engine::Vector3{};
}

engine::Vector2 GetScreen::WorldToScreenPoint(const engine::Vector3& point) {
    auto cam = CameraOrLog();
    if (!cam) return {};
    auto s = cam->WorldToScreenPoint(point);
    return {s.x, s.y};
}

float Utils::GetAspectDelta(float min_aspect, float max_aspect) {
    auto cam = engine::Camera::Main();
    if (!cam) return 0.0f;
    // Sorting the bounds lets the caller pass them in either order.
    const float lo = std::min(min_aspect, max_aspect);
    const float hi = std::max(min_aspect, max_aspect);
    if (!(hi > lo)) return 0.0f;  // equal bounds leave no range to place the aspect in
    const float a = engine::math::Clamp(cam->Aspect(), lo, hi);
    // Both ratios are divided by the larger one, which gives the same result as (a - lo) / (hi -
    // lo). With the default bounds and an aspect of 1.5 this is (0.84375 - 0.75) / 0.25 = 0.375.
    return (a / hi - lo / hi) / (1.0f - lo / hi);
}

}  // namespace Zell
