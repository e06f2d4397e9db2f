// A finger drag erasing with a 64-pixel brush over a 1024 x 1024 mask, with
// the coverage check every frame (one frame per iteration); and a 1280 x 720
// off-screen picture turned into a Base64 picture record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/formats/base64.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/runtime.h"
#include "game/widgets/draw_erase_mask.h"
#include "game/widgets/screenshots.h"

namespace {

using engine::Ref;

// Makes a w by h texture of one colour. The cast comes before the multiplication, so the pixel
// count is worked out in size_t and not in int.
Ref<engine::Texture2D> Filled(int w, int h, engine::Color32 c) {
    auto t = Ref<engine::Texture2D>(std::make_shared<engine::Texture2D>(w, h));
    t->SetPixels32(std::vector<engine::Color32>(static_cast<std::size_t>(w) * h, c));
    t->Apply();
    return t;
}

// A runtime with an empty build list and a main camera, the least both benchmarks need. The
// runtime is made before any object is created, and as the first member it is destroyed last,
// after the camera handle.
struct Room {
    std::unique_ptr<engine::Runtime> runtime;
    Ref<engine::Camera> camera;
    Room() {
        engine::RuntimeOptions options;
        options.buildList = std::vector<std::string>{};
        runtime = std::make_unique<engine::Runtime>(options);
        auto cam = engine::SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<engine::Camera>();
    }
    void Step() { runtime->Step(1.0f / 60.0f); }
};

// Builds the page, the mask camera, the brush and the controller by hand, then holds the button
// down and moves it once per iteration. Setup and the press happen before the loop, so just the
// move and the frame it causes are timed.
void BM_EraseDragFrame(benchmark::State& state) {
    Room room;
    auto page = engine::SceneObject::Create("Foam");
    page->AddComponent<engine::SpriteRenderer>()->SetSprite(
        engine::Sprite::Create(Filled(1024, 1024, {230, 230, 255, 255}), engine::Rect(0, 0, 1024, 1024), {0.5f, 0.5f}));
    auto maskObject = engine::SceneObject::Create("CameraMask");
    auto maskCamera = maskObject->AddComponent<engine::Camera>();
    // The mask camera draws no scene layer and does not clear, so strokes from earlier frames stay
    // in the mask and the painted share can build up.
    maskCamera->SetCullingMask(engine::LayerMask::Nothing());
    maskCamera->SetClearMode(engine::CameraClearMode::None);
    auto templ = maskObject->AddComponent<DrawAndErase::CameraMask>();
    templ->camera = maskCamera;
    auto brush = Ref<engine::Material>(std::make_shared<engine::Material>(std::string(engine::shaders::kSpritesBrush)));
    brush->SetMainTexture(Filled(64, 64, {255, 255, 255, 255}));
    auto controller = engine::SceneObject::Create("Controller")->AddComponent<DrawAndErase::ControllerMask>();
    controller->spriteTarget = DrawAndErase::SpriteTarget::Erase;
    controller->percentToRdy = 2;  // never completes: the coverage check runs every frame
    controller->m_BrushSize = 10.24f;  // 64 brush pixels over a 10.24-unit sprite: 64 mask pixels
    controller->spriteMaterial =
        Ref<engine::Material>(std::make_shared<engine::Material>(std::string(engine::shaders::kSpritesMasked)));
    controller->eraseMaterial = brush;
    // Same size as the page's texture, so one mask pixel stands for one page pixel.
    controller->renderTexture = Ref<engine::RenderTexture>(std::make_shared<engine::RenderTexture>(1024, 1024, 0));
    controller->cameraMask = templ;
    controller->sprites.push_back(page);
    // Called once every field above is filled in; the frame after it runs before the button goes
    // down.
    controller->EnableAction();
    room.Step();

    // Pressed once and not released, so every move in the loop is part of one long drag.
    engine::PlatformInput::MouseButton(0, true, {640, 360});
    engine::PlatformInput::EndFrame();
    room.Step();
    float t = 0;
    for (auto _ : state) {
        t += 0.05f;
        // Stays within x 340 to 940 and y 60 to 660. The first pass has t = 0.05, which gives
        // about (939.6, 379.5), a long jump from the press at (640, 360). The curve closes after t
        // grows by 20 pi, about 1,257 frames, and from then on it mostly crosses ground already
        // erased.
        const engine::Vector2 p{640 + 300 * std::cos(t), 360 + 300 * std::sin(t * 1.3f)};
        engine::PlatformInput::MouseMove(p);
        engine::PlatformInput::EndFrame();
        room.Step();
    }
    // Index 0 is the mask of the single page pushed into sprites.
    benchmark::DoNotOptimize(controller->cameraMasks[0]->PaintedShare());
    state.counters["painted"] = controller->cameraMasks[0]->PaintedShare();
}
BENCHMARK(BM_EraseDragFrame)->Unit(benchmark::kMicrosecond);

// Each iteration asks for a picture and runs one frame. The callback does the Base64 encoding and
// the record write, so their cost is counted along with the drawing.
void BM_PictureToRecord(benchmark::State& state) {
    Room room;
    auto scene = engine::SceneObject::Create("Picture");
    scene->AddComponent<engine::SpriteRenderer>()->SetSprite(
        engine::Sprite::Create(Filled(512, 512, {40, 160, 90, 255}), engine::Rect(0, 0, 512, 512), {0.5f, 0.5f}));
    auto shot = engine::SceneObject::Create("Photo Camera");
    shot->GetTransform().SetPosition({0, 0, -10});
    auto cam = shot->AddComponent<engine::Camera>();
    shot->AddComponent<ScreenshotHandler>()->m_Camera = cam;
    shot->SetActive(false);
    int n = 0;
    ScreenshotHandler::OnScreenshot += engine::Action<const std::vector<std::uint8_t>&>(
        [&n](const std::vector<std::uint8_t>& png) {
            // The names cycle through Picture0 to Picture3, so a long run rewrites four records
            // instead of adding one per picture.
            ScreenshotImage(engine::base64::Encode(png)).JSONWrite("Picture" + std::to_string(n++ % 4));
        });
    room.Step();
    for (auto _ : state) {
        ScreenshotHandler::MakeScreenshot(1280, 720);
        room.Step();
    }
    state.counters["pictures"] = n;
}
BENCHMARK(BM_PictureToRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
