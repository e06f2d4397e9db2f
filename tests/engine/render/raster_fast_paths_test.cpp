// The scaled-rectangle and turned-quad paths against the general span path they stand in for.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/render/raster.h"

namespace {

using engine::Color;
using engine::Color32;
namespace raster = engine::raster;

// A target of w x h with a backdrop of every alpha.
std::vector<Color32> Backdrop(int w, int h) {
    std::vector<Color32> pixels(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Color32(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i / 3), 128, static_cast<uint8_t>(i * 13));
    return pixels;
}

// Clear columns with colour left in them (what a blend must ignore and a copy must keep), solid
// ones, and mixed alpha.
std::vector<Color32> Texels(int w, int h) {
    std::vector<Color32> texels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int band = (x / 7) % 3;
            const uint8_t a = band == 0 ? 0 : (band == 1 ? 255 : static_cast<uint8_t>(x * 11 + y * 5));
            texels[static_cast<size_t>(y) * w + x] = Color32(static_cast<uint8_t>(x * 4 + y), static_cast<uint8_t>(255 - y * 3),
                                                   static_cast<uint8_t>((x * y * 7) & 255), a);
        }
    return texels;
}

// A texture's quad centred at (cx, cy), scaled and turned.
std::array<raster::Vertex, 4> Quad(int w, int h, float cx, float cy, float scale, float degrees, Color tint) {
    const double rad = degrees * 3.14159265358979 / 180, cs = std::cos(rad), sn = std::sin(rad);
    auto corner = [&](double lx, double ly, float u, float v) {
        lx = (lx - 0.5) * w * scale, ly = (ly - 0.5) * h * scale;
        return raster::Vertex{static_cast<float>(cx + lx * cs - ly * sn), static_cast<float>(cy + lx * sn + ly * cs), u,
                              v, tint};
    };
    return {corner(0, 0, 0, 0), corner(0, 1, 0, 1), corner(1, 1, 1, 1), corner(1, 0, 1, 0)};
}

int WorstChannel(const std::vector<Color32>& a, const std::vector<Color32>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max({worst, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b),
                          std::abs(a[i].a - b[i].a)});
    return worst;
}

// An all-passing stencil turns the fast paths off: the per-span fetch and blend are the reference,
// and the fast paths give its pixels exactly (wide rectangles too, whose spans go in chunks).
TEST(RasterFastPaths, ScaledAndTurnedDrawsMatchTheGeneralSpanPath) {
    struct Case {
        int w, h;
        float scale, degrees, cx, cy;
    };
    const Case cases[] = {{41, 23, 1.5f, 0, 150.3f, 80.6f},   {41, 23, 0.6f, 0, 20.2f, 15.1f},
                          {41, 23, 2.3f, 0, 140.7f, 60.2f},   {41, 23, 0.51f, 0, 100, 100}, {41, 23, 0.85f, 0, 60.6f, 50.3f},
                          {37, 29, 1.5f, 180, 150.3f, 80.6f}, {300, 9, 1.5f, 0, 240.4f, 40.3f},
                          {41, 23, 1, 17, 150.3f, 80.6f},     {41, 23, 1.5f, 33, 150.3f, 80.6f},
                          {41, 23, 0.7f, -140, 150.3f, 80.6f}, {41, 23, 3, 200, 150.3f, 90.6f},
                          {41, 23, 1.3f, 90, 150.3f, 80.6f},  {41, 23, 1.5f, 10, 2, 3}};
    struct Look {
        Color tint;
        raster::Blend blend;
    };
    const Look looks[] = {{Color::White(), raster::Blend::SourceOver},
                          {Color(0.8f, 0.5f, 1, 0.7f), raster::Blend::SourceOver},
                          {Color::White(), raster::Blend::Replace}};
    constexpr int kW = 480, kH = 180;
    const std::vector<Color32> open(kW * kH, Color32(0, 0, 0, 255));
    for (raster::Wrap wrap : {raster::Wrap::Clamp, raster::Wrap::Repeat, raster::Wrap::Mirror}) {
        for (const Case& k : cases) {
            const std::vector<Color32> texels = Texels(k.w, k.h);
            for (const Look& look : looks) {
                const std::vector<Color32> backdrop = Backdrop(kW, kH);
                std::vector<Color32> fast = backdrop, reference = backdrop;
                raster::Paint paint;
                paint.texture = raster::TextureView{texels.data(), k.w, k.h, raster::Sampling::Bilinear, wrap};
                paint.blend = look.blend;
                const auto quad = Quad(k.w, k.h, k.cx, k.cy, k.scale, k.degrees, look.tint);
                raster::DrawQuad({fast.data(), kW, kH}, quad, paint);
                paint.stencil = open.data();
                raster::DrawQuad({reference.data(), kW, kH}, quad, paint);
                EXPECT_EQ(WorstChannel(fast, reference), 0)
                    << "wrap " << int(wrap) << " size " << k.w << " scale " << k.scale << " turned " << k.degrees
                    << " blend " << int(look.blend) << " tint " << look.tint.a;
                EXPECT_NE(fast, backdrop);
            }
        }
    }
}

// A turned quad is walked whole, one span a row: the pixels it covers are those of its two
// triangles, each once, and their colours differ by rounding alone.
TEST(RasterFastPaths, TurnedQuadsCoverWhatTheirTwoTrianglesCover) {
    constexpr int kTw = 29, kTh = 19;
    std::vector<Color32> texels = Texels(kTw, kTh);
    for (Color32& t : texels) t.a = 255;  // every covered pixel shows
    const Color32 mark(1, 2, 3, 4);
    for (float degrees : {5.0f, 30.0f, 45.0f, 89.0f, 135.0f, 222.2f, -60.0f}) {
        for (float scale : {0.8f, 1.0f, 2.2f}) {
            constexpr int kW = 120, kH = 100;
            std::vector<Color32> whole(kW * kH, mark), halves = whole;
            raster::Paint paint;
            paint.texture = raster::TextureView{texels.data(), kTw, kTh, raster::Sampling::Bilinear, raster::Wrap::Clamp};
            const auto q = Quad(kTw, kTh, 60.3f, 49.8f, scale, degrees, Color::White());
            raster::DrawQuad({whole.data(), kW, kH}, q, paint);
            raster::DrawTriangle({halves.data(), kW, kH}, q[0], q[1], q[2], paint);
            raster::DrawTriangle({halves.data(), kW, kH}, q[0], q[2], q[3], paint);
            int covered = 0, differ = 0;
            for (size_t i = 0; i < whole.size(); ++i) {
                covered += whole[i] != mark;
                differ += (whole[i] == mark) != (halves[i] == mark);
            }
            EXPECT_NEAR(covered, kTw * kTh * scale * scale, (kTw + kTh) * 2 * scale) << degrees;
            EXPECT_EQ(differ, 0) << "turned " << degrees << " scale " << scale;
            EXPECT_LE(WorstChannel(whole, halves), 1) << "turned " << degrees << " scale " << scale;
        }
    }
}

}  // namespace
