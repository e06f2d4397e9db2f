// Painting: 1,000 brush stamps of 64 x 64 pixels into a 1024 x 1024 render
// texture through gl:: with the brush pass, as a scratch or colouring mask is drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/gl.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"

namespace {

using namespace engine;

std::shared_ptr<Texture2D> SoftBrush(FilterMode filter) {
    auto brush = std::make_shared<Texture2D>(64, 64);
    std::vector<Color32> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The middle of pixels 0..63 is 31.5, so the brush is symmetric. Dividing by 32 puts
            // the rim of the circle at d = 1.
            const float d = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
            // Alpha falls off with the square of the distance. Pixel (31, 31) has d of about 0.022
            // and gets alpha 254; the corner (0, 0) has d of about 1.39 and gets 0.
            const float a = d >= 1.0f ? 0.0f : 1.0f - d * d;
            pixels[y * 64 + x] = Color32(255, 255, 255, static_cast<uint8_t>(a * 255.0f));
        }
    brush->SetPixels32(pixels);
    brush->SetFilterMode(filter);
    // Clamping keeps bilinear samples at the rim from blending in the opposite edge.
    brush->SetWrapMode(TextureWrapMode::Clamp);
    return brush;
}

void Stamps(benchmark::State& state, FilterMode filter) {
    auto target = std::make_shared<RenderTexture>(1024, 1024, 0);
    target->Create();
    Material brush("Sprites/Brush");
    brush.SetMainTexture(Ref<Texture>(SoftBrush(filter)));
    // Fixed stamp positions (0..1), fractional pixel offsets included.
    std::vector<float> xs(1000), ys(1000);
    // A fixed seed gives both filters and every run the same positions, so their times compare.
    std::uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) / 4294967296.0f; };
    // The left edge is at most 960/1024 and a stamp is 64/1024 wide, so each stamp ends within 1
    // and none is clipped.
    for (int i = 0; i < 1000; ++i) xs[i] = next() * (960.0f / 1024.0f), ys[i] = next() * (960.0f / 1024.0f);
    const float size = 64.0f / 1024.0f;
    for (auto _ : state) {
        RenderTexture::SetActive(target);
        gl::PushMatrix();
        // Makes 0..1 span the whole target, the units of xs, ys and size. The push and pop around
        // it restore the caller's matrix.
        gl::LoadOrtho();
        brush.SetPass(0);
        for (int i = 0; i < 1000; ++i) {
            // Each stamp is its own Begin/End pair, so the cost of submitting a quad is measured
            // 1,000 times per iteration. The target is not cleared between iterations, so stamps
            // keep blending over earlier ones.
            gl::Begin(gl::Quads);
            gl::TexCoord2(0, 0);
            gl::Vertex3(xs[i], ys[i], 0);
            gl::TexCoord2(0, 1);
            gl::Vertex3(xs[i], ys[i] + size, 0);
            gl::TexCoord2(1, 1);
            gl::Vertex3(xs[i] + size, ys[i] + size, 0);
            gl::TexCoord2(1, 0);
            gl::Vertex3(xs[i] + size, ys[i], 0);
            gl::End();
        }
        gl::PopMatrix();
        RenderTexture::SetActive(nullptr);
        benchmark::DoNotOptimize(target->Surface().pixels[0]);
    }
    // Items are brush pixels: 1000 * 64 * 64 = 4,096,000 per iteration, so the reported rate is
    // pixels per second.
    state.SetItemsProcessed(state.iterations() * 1000 * 64 * 64);
}

void BM_BrushStampsPoint(benchmark::State& state) {
    Stamps(state, FilterMode::Point);
}
void BM_BrushStampsBilinear(benchmark::State& state) {
    Stamps(state, FilterMode::Bilinear);
}

BENCHMARK(BM_BrushStampsPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrushStampsBilinear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
