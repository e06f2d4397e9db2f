/*
 * Prepares a draw-and-erase set and leaves it unarmed. SetUp starts the room, then gives the
 * controller its two materials, its render texture and the template mask. A test adds sprites,
 * sets thresholds and calls EnableAction itself, since the masks are made for the sprites listed
 * by then. Hold, MoveTo and Lift change the pointer and then run one frame, so the masks see each
 * change on its own. Alpha and Painted read the outcome back from a mask's render texture.
 */
#pragma once
// A draw-and-erase set over sprites made in code: a masked sprite material,
// a 16 x 16 white brush, a mask template texture and a template mask camera
// that draws nothing and never clears.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/widgets/draw_erase_mask.h"
#include "tests/game/components/fixture.h"
#include "tests/support/input.h"

namespace masktest {

using engine::Ref;

inline Ref<engine::Texture2D> Filled(int w, int h, engine::Color32 c) {
    auto t = Ref<engine::Texture2D>(std::make_shared<engine::Texture2D>(w, h));
    // Widening w first makes the product a size_t instead of an int.
    std::vector<engine::Color32> px(static_cast<std::size_t>(w) * h, c);
    t->SetPixels32(px);
    t->Apply();
    return t;
}

class MaskTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        StartIn();
        auto brush = Ref<engine::Material>(std::make_shared<engine::Material>(std::string(engine::shaders::kSpritesBrush)));
        brush->SetMainTexture(Filled(16, 16, {255, 255, 255, 255}));
        auto maskCam = engine::SceneObject::Create("CameraMask");
        auto cam = maskCam->AddComponent<engine::Camera>();
        cam->SetCullingMask(engine::LayerMask::Nothing());
        cam->SetClearMode(engine::CameraClearMode::None);
        auto templ = maskCam->AddComponent<DrawAndErase::CameraMask>();
        templ->camera = cam;
        auto o = engine::SceneObject::Create("Controller");
        controller = o->AddComponent<DrawAndErase::ControllerMask>();
        controller->spriteMaterial =
            Ref<engine::Material>(std::make_shared<engine::Material>(std::string(engine::shaders::kSpritesMasked)));
        controller->eraseMaterial = brush;
        controller->renderTexture = Ref<engine::RenderTexture>(std::make_shared<engine::RenderTexture>(maskW, maskH, 0));
        controller->cameraMask = templ;
        // Tests that need a single stamp to complete a mask lower percentToRdy and leave this size
        // alone.
        controller->m_BrushSize = 1;
    }

    // A sprite of w x h pixels at 100 pixels a unit.
    Ref<engine::SceneObject> AddSprite(const std::string& name, engine::Vector3 at, int w = 200, int h = 100) {
        auto o = engine::SceneObject::Create(name);
        o->GetTransform().SetPosition(at);
        auto tex = Filled(w, h, {200, 40, 40, 255});
        // The pivot is the middle, so the default 200 x 100 sprite reaches 1 unit left and right
        // and 0.5 up and down. The default mask has the same size, so the sprite's centre is mask
        // pixel (100, 50) and 0.01 units is one mask pixel.
        o->AddComponent<engine::SpriteRenderer>()->SetSprite(
            engine::Sprite::Create(tex, engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), {0.5f, 0.5f}));
        // Appends to the list directly, so call this before EnableAction for the sprite to get a
        // mask.
        controller->sprites.push_back(o);
        return o;
    }

    engine::Vector2 Screen(engine::Vector2 world) const {
        // The sprites the tests add lie at z 0, so the point is projected from that plane.
        auto p = camera->WorldToScreenPoint({world.x, world.y, 0});
        return {p.x, p.y};
    }
    void Hold(engine::Vector2 world) {
        test::Input::Press(Screen(world));
        Step();
    }
    void MoveTo(engine::Vector2 world) {
        test::Input::MoveTo(Screen(world));
        Step();
    }
    void Lift() {
        test::Input::Release();
        Step();
    }
    static int Alpha(const DrawAndErase::CameraMask& m, int x, int y) {
        auto v = m.renderTexture->View();
        // Pixels are stored row by row: (20, 50) on a 200 wide mask is index 50 * 200 + 20 =
        // 10020.
        return v.pixels[static_cast<std::size_t>(y) * v.width + x].a;
    }
    static int Painted(const DrawAndErase::CameraMask& m) {
        auto v = m.renderTexture->View();
        int n = 0;
        // The comparison adds 0 or 1, so faint paint counts as much as full paint.
        for (int i = 0; i < v.width * v.height; ++i) n += v.pixels[i].a != 0;
        return n;
    }

    // SetUp reads both sizes once, so a derived fixture has to change them before calling it.
    int maskW = 200;
    int maskH = 100;
    Ref<DrawAndErase::ControllerMask> controller;
};

}  // namespace masktest
