#pragma once
// Scene pieces of the rendering tests: a camera over a 100 x 100 target at
// 10 pixels per unit, and solid square sprites.
#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace rendertest {

inline engine::Ref<engine::Camera> MakeCamera(int size = 100, const std::string& tag = "MainCamera") {
    auto o = engine::SceneObject::Create("Camera");
    o->SetTag(tag);
    o->GetTransform().SetPosition({0, 0, -10});
    auto cam = o->AddComponent<engine::Camera>();
    cam->SetOrthographicSize(size / 20.0f);  // 10 pixels per unit
    cam->SetBackgroundColor(engine::Color::Black());
    cam->SetTargetTexture(
        engine::Ref<engine::RenderTexture>(std::make_shared<engine::RenderTexture>(size, size, 0)));
    return cam;
}

// A size x size world-unit square of one colour, centred on its object.
inline engine::Ref<engine::Sprite> SolidSprite(const engine::Color& color, float size = 1,
                                               const std::string& name = "solid") {
    const int px = static_cast<int>(size * 10);
    auto tex = std::make_shared<engine::Texture2D>(px, px);
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) tex->SetPixel(x, y, color);
    tex->SetFilterMode(engine::FilterMode::Point);
    auto sprite = engine::Sprite::Create(engine::Ref<engine::Texture2D>(tex),
                                         engine::Rect(0, 0, float(px), float(px)), {0.5f, 0.5f}, 10.0f);
    sprite->SetName(name);
    return sprite;
}

inline engine::Ref<engine::SpriteRenderer> MakeSprite(const std::string& name, const engine::Color& color,
                                                      engine::Vector3 position = {}, float size = 1) {
    auto o = engine::SceneObject::Create(name);
    o->GetTransform().SetPosition(position);
    auto r = o->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(SolidSprite(color, size, name));
    return r;
}

// Pixel of a camera's target, (0, 0) bottom-left.
inline engine::Color32 PixelAt(const engine::Camera& cam, int x, int y) {
    const auto view = cam.TargetTexture()->View();
    return view.pixels[static_cast<std::size_t>(y) * view.width + x];
}

}  // namespace rendertest
