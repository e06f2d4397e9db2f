#pragma once
// Screen edges of an orthographic camera in world units.
#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"

namespace Zell {

class GetScreen {
public:
    // The main camera; else the first camera named "Main Camera"; else the first camera; else unset.
    static engine::Ref<engine::Camera> FindCamera();

    // Without a camera these log an error and give 0.
    static float left();
    static float right();
    static float bottom();
    static float top();
    static float width();
    static float height();

    static engine::Vector3 MinWorld(const engine::Camera& cam);
    static engine::Vector3 MaxWorld(const engine::Camera& cam);
    static engine::Vector3 ScreenToWorldPoint(const engine::Vector3& point);
    static engine::Vector2 WorldToScreenPoint(const engine::Vector3& point);
};

namespace Utils {
// Where the main camera's aspect lies between the two ratios: 0 at the smaller, 1 at
// the larger and beyond; 0 without a main camera.
float GetAspectDelta(float min_aspect = 4.0f / 3.0f, float max_aspect = 16.0f / 9.0f);
}  // namespace Utils

}  // namespace Zell
