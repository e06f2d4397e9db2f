// One 1280 x 720 frame of 300 sprites of 128 x 128 pixels through the
// software renderer: a screen camera, sorted, blended, single-threaded.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/software_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/runtime.h"

namespace {

using namespace engine;

Ref<Sprite> SoftDisc(FilterMode filter) {
    auto tex = std::make_shared<Texture2D>(128, 128);
    std::vector<Color32> pixels(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float d = std::hypot(x - 63.5f, y - 63.5f) / 64.0f;
            pixels[y * 128 + x] = Color32(static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), 200,
                                          d >= 1 ? 0 : static_cast<uint8_t>(255 * (1 - d * d)));
        }
    tex->SetPixels32(pixels);
    tex->SetFilterMode(filter);
    return Sprite::Create(Ref<Texture2D>(tex), Rect(0, 0, 128, 128), {0.5f, 0.5f}, 100);
}

// shift: an offset in pixels; a fraction puts every pixel centre between texel centres.
void Frame(benchmark::State& state, FilterMode filter, bool rotated, float shift = 0) {
    RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    Runtime runtime(options);
    runtime.Start();
    auto cam = SceneObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->SetOrthographicSize(3.6f);  // 100 pixels per unit
    const Ref<Sprite> sprite = SoftDisc(filter);
    for (int i = 0; i < 300; ++i) {
        auto o = SceneObject::Create("S");
        o->GetTransform().SetPosition(
            {-5.8f + (i % 20) * 0.61f + shift / 100, -3.0f + (i / 20) * 0.4f + shift / 100, 0.0f});
        if (rotated) o->GetTransform().SetEulerAngles({0, 0, float(i * 7 % 360)});
        auto r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(sprite);
        r->SetSortingOrder(i % 5);
    }
    SoftwareRenderer::SetScreenWanted(true);
    runtime.Step();
    for (auto _ : state) {
        runtime.Step();
        benchmark::DoNotOptimize(SoftwareRenderer::ScreenImage()->View().pixels);
    }
}

void BM_Sprites300Point(benchmark::State& state) {
    Frame(state, FilterMode::Point, false);
}
void BM_Sprites300Bilinear(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, false);
}
void BM_Sprites300BilinearRotated(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, true);
}
void BM_Sprites300BilinearBetweenPixels(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, false, 0.37f);
}

BENCHMARK(BM_Sprites300Point)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300Bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearRotated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearBetweenPixels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
