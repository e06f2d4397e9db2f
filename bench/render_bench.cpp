// One 1280 x 720 frame of 300 sprites of 128 x 128 pixels through the
// software renderer: a screen camera, sorted, blended, on one thread and in
// bands on four; and the same sprites side by side with SDL2's software
// renderer.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/pair_timer.h"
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

std::vector<Color32> DiscPixels() {
    std::vector<Color32> pixels(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float d = std::hypot(x - 63.5f, y - 63.5f) / 64.0f;
            pixels[y * 128 + x] = Color32(static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), 200,
                                          d >= 1 ? 0 : static_cast<uint8_t>(255 * (1 - d * d)));
        }
    return pixels;
}

Ref<Sprite> SoftDisc(FilterMode filter) {
    auto tex = std::make_shared<Texture2D>(128, 128);
    tex->SetPixels32(DiscPixels());
    tex->SetFilterMode(filter);
    return Sprite::Create(Ref<Texture2D>(tex), Rect(0, 0, 128, 128), {0.5f, 0.5f}, 100);
}

// shift: an offset in pixels; a fraction puts every pixel centre between texel centres.
// The sprites' places, shared by the engine scene and the SDL2 frame.
Vector3 PlaceOf(int i, float shift) {
    return {-5.8f + (i % 20) * 0.61f + shift / 100, -3.0f + (i / 20) * 0.4f + shift / 100, 0.0f};
}
float AngleOf(int i) {
    return float(i * 7 % 360);
}

// 300 sprites through SDL2's software renderer into a 1280 x 720 surface, drawn in the engine's
// order (sorting order, then creation).
struct SdlFrame {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<int> order;
    bool rotated;
    float shift;
    float size;

    SdlFrame(FilterMode filter, bool turned, float offset, float scale = 1)
        : rotated(turned), shift(offset), size(128 * scale) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ABGR8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        std::vector<Color32> pixels = DiscPixels();
        // SDL rows run top first; the engine's bottom first.
        std::vector<Color32> flipped(pixels.size());
        for (int y = 0; y < 128; ++y)
            std::copy_n(pixels.begin() + (127 - y) * 128, 128, flipped.begin() + y * 128);
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(flipped.data(), 128, 128, 32, 128 * 4,
                                                                SDL_PIXELFORMAT_ABGR8888);
        texture = SDL_CreateTextureFromSurface(renderer, image);
        SDL_FreeSurface(image);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture,
                                filter == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < 300; ++i)
                if (i % 5 == k) order.push_back(i);
    }
    ~SdlFrame() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Draw() {
        SDL_SetRenderDrawColor(renderer, 49, 77, 121, 255);
        SDL_RenderClear(renderer);
        for (int i : order) {
            const Vector3 p = PlaceOf(i, shift);
            const SDL_FRect dst{640 + p.x * 100 - size / 2, 360 - p.y * 100 - size / 2, size, size};
            SDL_RenderCopyExF(renderer, texture, nullptr, &dst, rotated ? -AngleOf(i) : 0.0, nullptr,
                              SDL_FLIP_NONE);
        }
        SDL_RenderFlush(renderer);
    }
};

enum class Against { Nothing, Sdl, Nearest, OneToOne, Moving };

void Frame(benchmark::State& state, FilterMode filter, bool rotated, float shift = 0,
           Against against = Against::Nothing, int threads = 1, float scale = 1) {
    SoftwareRenderer::SetThreadCount(threads);
    RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    Runtime runtime(options);
    runtime.Start();
    auto cam = SceneObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->SetOrthographicSize(3.6f);  // 100 pixels per unit
    const Ref<Sprite> sprite = SoftDisc(filter);
    std::vector<Transform*> transforms;
    for (int i = 0; i < 300; ++i) {
        auto o = SceneObject::Create("S");
        o->GetTransform().SetPosition(PlaceOf(i, shift));
        o->GetTransform().SetLocalScale({scale, scale, 1});
        transforms.push_back(&o->GetTransform());
        if (rotated) o->GetTransform().SetEulerAngles({0, 0, AngleOf(i)});
        auto r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(sprite);
        r->SetSortingOrder(i % 5);
    }
    SoftwareRenderer::SetScreenWanted(true);
    runtime.Step();
    // Every frame composed, though nothing moves (a still screen would not be).
    auto compose = [&] {
        SoftwareRenderer::RequestScreen();
        runtime.Step();
    };
    long allocations = 0;
    if (against == Against::Nothing) {
        for (auto _ : state) {
            const long before = g_Allocations.load(std::memory_order_relaxed);
            compose();
            allocations += g_Allocations.load(std::memory_order_relaxed) - before;
            benchmark::DoNotOptimize(SoftwareRenderer::ScreenImage()->View().pixels);
        }
    } else if (against == Against::Nearest) {
        // The same scene drawn alternately with the texture's filter at bilinear and at nearest.
        Texture2D& texture = *sprite->GetTexture().Get();
        PairTimer timer(4096);
        for (auto _ : state) {
            texture.SetFilterMode(FilterMode::Bilinear);
            timer.TimeA([&] { compose(); });
            texture.SetFilterMode(FilterMode::Point);
            timer.TimeB([&] { compose(); });
        }
        timer.Report(state, "bilinear", "nearest");
    } else if (against == Against::OneToOne) {
        // The same sprites drawn alternately at `scale` and at 1:1.
        auto setScale = [&](float k) {
            for (Transform* t : transforms) t->SetLocalScale({k, k, 1});
        };
        PairTimer timer(4096);
        for (auto _ : state) {
            setScale(scale);
            timer.TimeA([&] { compose(); });
            setScale(1);
            timer.TimeB([&] { compose(); });
        }
        timer.Report(state, "scaled", "one_to_one");
    } else if (against == Against::Moving) {
        // A still screen against the same screen with one sprite moving: frames, and how many
        // of the still ones were composed.
        PairTimer timer(4096);
        long still = 0, stillComposed = 0;
        float nudge = 0;
        for (auto _ : state) {
            const long before = SoftwareRenderer::ComposeCount();
            timer.TimeA([&] { runtime.Step(); });
            stillComposed += SoftwareRenderer::ComposeCount() - before;
            ++still;
            nudge = nudge == 0 ? 0.01f : 0;
            transforms[0]->SetPosition(PlaceOf(0, shift) + Vector3{nudge, 0, 0});
            timer.TimeB([&] { runtime.Step(); });
            transforms[0]->SetPosition(PlaceOf(0, shift));
            runtime.Step();  // back at rest: composed once, so the next still frame is still
        }
        timer.Report(state, "still", "moving");
        state.counters["still_composes_per_frame"] = static_cast<double>(stillComposed) / std::max(1L, still);
    } else {
        SdlFrame sdl(filter, rotated, shift, scale);
        PairTimer timer(4096);
        for (auto _ : state) {
            const long before = g_Allocations.load(std::memory_order_relaxed);
            timer.TimeA([&] { compose(); });
            allocations += g_Allocations.load(std::memory_order_relaxed) - before;
            timer.TimeB([&] { sdl.Draw(); });
            benchmark::DoNotOptimize(sdl.surface->pixels);
        }
        timer.Report(state, "engine", "sdl");
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    SoftwareRenderer::SetThreadCount(1);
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

// Ratios against SDL2's software renderer drawing the same sprites.
void BM_Sprites300PointVsSdl(benchmark::State& state) {
    Frame(state, FilterMode::Point, false, 0, Against::Sdl);
}
void BM_Sprites300BilinearVsSdl(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, false, 0, Against::Sdl);
}
void BM_Sprites300BilinearRotatedVsSdl(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, true, 0, Against::Sdl);
}
// Nearly every sprite of the game is drawn scaled: x1.5 against the same sprites at 1:1, and
// against SDL2.
void BM_Sprites300BilinearScaled(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, false, 0, Against::OneToOne, 1, 1.5f);
}
void BM_Sprites300BilinearScaledVsSdl(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, false, 0, Against::Sdl, 1, 1.5f);
}
// Shrunk to a third: the mip level's frame.
void BM_Sprites300BilinearShrunk(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, false, 0, Against::OneToOne, 1, 0.33f);
}
// A still screen is not composed again.
void BM_Sprites300StillScreen(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, false, 0, Against::Moving);
}
// The same frames with the renderers drawn in bands on four threads.
void BM_Sprites300BilinearRotated4Threads(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, true, 0, Against::Nothing, 4);
}
void BM_Sprites300Bilinear4Threads(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, false, 0, Against::Nothing, 4);
}
// Ratio: bilinear at scale 1 / nearest, in one run.
void BM_Sprites300BilinearVsPoint(benchmark::State& state) {
    Frame(state, FilterMode::Bilinear, false, 0, Against::Nearest);
}

BENCHMARK(BM_Sprites300Point)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300Bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearRotated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearBetweenPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearVsPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearRotated4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sprites300Bilinear4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sprites300BilinearScaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearScaledVsSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearShrunk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300StillScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300PointVsSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearVsSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites300BilinearRotatedVsSdl)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
