// The CPU rasteriser: blending arithmetic, coverage rules and sampling.
#include "engine/render/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

using engine::Color;
using engine::Color32;
using engine::Vector2;
namespace raster = engine::raster;

// A small target that owns its pixels row by row, with row 0 at the lowest y, the order in which
// the rasteriser addresses a surface. The fill left at its default has alpha 0, and Covered relies
// on that to tell drawn pixels from untouched ones.
struct Canvas {
    int width, height;
    std::vector<Color32> pixels;
    Canvas(int w, int h, Color32 fill = {}) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    // The view borrows the vector's storage, so it is built afresh for each draw. Replacing pixels
    // between two calls is fine, as the shortcut test does, but a view kept across such a
    // replacement could point at freed memory.
    raster::Surface Surface() { return {pixels.data(), width, height}; }
    // Indexes straight into the vector, so x and y must lie inside the canvas.
    Color32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Corners go round the box from the low one: (x0, y0), (x0, y1), (x1, y1), (x1, y0), with texture
// coordinates running 0 to 1 the same way. The tests that split a quad into triangles 0-1-2 and
// 0-2-3 rely on this order, since it makes corner 0 to corner 2 the shared diagonal.
std::array<raster::Vertex, 4> Rect(float x0, float y0, float x1, float y1, Color color = Color::White()) {
    return {raster::Vertex{x0, y0, 0, 0, color}, raster::Vertex{x0, y1, 0, 1, color},
            raster::Vertex{x1, y1, 1, 1, color}, raster::Vertex{x1, y0, 1, 0, color}};
}

TEST(RasterBlend, SourceOverMatchesTheFloatFormulaForEveryByte) {
    // Whole spans (the vector path) and single pixels (the scalar path).
    int mismatches = 0;
    std::vector<Color32> src(256), dst(256);
    for (int sa = 0; sa < 256; ++sa) {
        for (int s = 0; s < 256; ++s) {
            for (int d = 0; d < 256; ++d) {
                // Red carries s and green 255 - s, so one span tests two source levels. Blue is 0,
                // which leaves just the destination's share, d * (1 - a), to compare.
                src[d] = Color32(static_cast<uint8_t>(s), static_cast<uint8_t>(255 - s), 0,
                                 static_cast<uint8_t>(sa));
                // Destination alpha runs against the colour, 255 - d, so a blend that mixed up the
                // two would not pass by having equal values in both.
                dst[d] = Color32(static_cast<uint8_t>(d), static_cast<uint8_t>(d), static_cast<uint8_t>(d),
                                 static_cast<uint8_t>(255 - d));
            }
            // Taken before the span call, which overwrites dst in place. Element 7 is one sample
            // from inside the span; the scalar result must equal what the span path leaves there.
            const Color32 single = raster::BlendSourceOver(src[7], dst[7]);
            raster::BlendSourceOver(dst.data(), src.data(), 256);
            mismatches += !(single == dst[7]);
            const double a = sa / 255.0;
            for (int d = 0; d < 256; ++d) {
                // Reference for straight colour: the source is weighted by its alpha, the
                // destination by the rest, and the sum is rounded to nearest. With sa = 128, s =
                // 255 and d = 0 this is 255 * 128 / 255 = 128.
                const long r = std::lround(255.0 * (s / 255.0 * a + d / 255.0 * (1 - a)));
                const long g = std::lround(255.0 * ((255 - s) / 255.0 * a + d / 255.0 * (1 - a)));
                // Alpha adds up as coverage does: the source's own alpha plus the destination's
                // share of what is left. An opaque destination (d = 0) therefore stays at 255
                // whatever sa is.
                const long alpha = std::lround(255.0 * (a + (255 - d) / 255.0 * (1 - a)));
                mismatches += dst[d].r != r || dst[d].g != g || dst[d].b != std::lround(d * (1 - a)) ||
                              dst[d].a != alpha;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(RasterBlend, NamedCases) {
    struct Case {
        const char* what;
        Color32 src, dst, out;
    };
    // Aggregates of source, destination and result. For half white over opaque black, colour is
    // 255 * 128 / 255 = 128, while alpha is 128 + 255 * 127 / 255 = 255.
    const Case cases[] = {
        {"opaque source replaces", {10, 20, 30, 255}, {200, 200, 200, 77}, {10, 20, 30, 255}},
        {"transparent source keeps", {10, 20, 30, 0}, {200, 100, 50, 77}, {200, 100, 50, 77}},
        {"half white over opaque black", {255, 255, 255, 128}, {0, 0, 0, 255}, {128, 128, 128, 255}},
        // Straight colour is not divided by the result alpha.
        {"half red over transparent", {255, 0, 0, 128}, {0, 0, 0, 0}, {128, 0, 0, 128}},
    };
    for (const Case& c : cases) EXPECT_EQ(raster::BlendSourceOver(c.src, c.dst), c.out) << c.what;
}

// Collects the pixels whose alpha is not 0. This tells what was drawn just when the canvas began
// clear and the paint leaves some alpha behind.
std::set<std::pair<int, int>> Covered(const Canvas& c) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.At(x, y).a != 0) out.insert({x, y});
    return out;
}

TEST(RasterCoverage, PixelCentresOnTheLowEdgesAreInside) {
    Canvas c(8, 8);
    // Columns 1, 2 and 3 have centres at 1.5, 2.5 and 3.5, and the high edge 4.5 leaves out column
    // 4. Rows 1 and 2 are in by the same rule, and row 3, whose centre lies on 3.5, is out, which
    // gives 3 x 2 pixels.
    raster::DrawQuad(c.Surface(), Rect(1.5f, 1.5f, 4.5f, 3.5f), {});
    const std::set<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
    EXPECT_EQ(Covered(c), expected);
}

TEST(RasterCoverage, RectanglesAndTrianglesAgree) {
    // The boxes are, in order: fractional edges, one hanging off the target, one with its edges
    // exactly on pixel centres, and a sliver from x = 1 to 1.4 that holds no centre (the nearest
    // is 1.5), so both canvases must stay blank there.
    const float boxes[][4] = {
        {0.3f, 0.7f, 5.2f, 6.9f}, {-3, -3, 2.5f, 9}, {2.5f, 2.5f, 3.5f, 3.5f}, {1, 1, 1.4f, 9}};
    for (const auto& b : boxes) {
        Canvas quad(8, 8), tris(8, 8);
        const auto q = Rect(b[0], b[1], b[2], b[3]);
        raster::DrawQuad(quad.Surface(), q, {});
        // The two halves meet along the diagonal from corner 0 to corner 2. Pixel centres on that
        // diagonal must go to one half, or the result would differ from the rectangle's.
        raster::DrawTriangle(tris.Surface(), q[0], q[1], q[2], {});
        raster::DrawTriangle(tris.Surface(), q[0], q[2], q[3], {});
        EXPECT_EQ(quad.pixels, tris.pixels) << b[0] << "," << b[1] << "," << b[2] << "," << b[3];
    }
}

TEST(RasterCoverage, ShapesSharingEdgesDrawEachPixelOnce) {
    // Half-transparent white over opaque black: a pixel drawn twice comes out brighter.
    const Color half(1, 1, 1, 0.5f);
    // The black is opaque so that red alone tells how often a pixel was drawn: once gives 128,
    // twice gives 128 + 128 * 127 / 255, about 192.
    Canvas c(32, 32, Color32(0, 0, 0, 255));
    // The cut at 13.5 runs straight through the centres of column 13, where both neighbours could
    // claim the pixel; by the low-edge rule it belongs to the box that starts there. The other
    // cuts fall between centres.
    const float cuts[] = {0.0f, 7.25f, 13.5f, 21.0f, 32.0f};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            raster::DrawQuad(c.Surface(), Rect(cuts[i], cuts[j], cuts[i + 1], cuts[j + 1], half), {});
    // A rotated square as a fan of four triangles around its centre.
    Canvas fan(32, 32, Color32(0, 0, 0, 255));
    const Vector2 centre{16.3f, 15.8f};
    raster::Vertex ring[4];
    for (int k = 0; k < 4; ++k) {
        // Quarter turns from a start of 0.4 radians, so neither the rim nor the spokes lie along
        // the pixel grid. With radius 12 around (16.3, 15.8) the square stays within the 32 x 32
        // target.
        const float angle = 0.4f + k * 1.5707963f;
        ring[k] =
            raster::Vertex{centre.x + 12 * std::cos(angle), centre.y + 12 * std::sin(angle), 0, 0, half};
    }
    const raster::Vertex mid{centre.x, centre.y, 0, 0, half};
    // The remainder closes the ring: triangle 3 uses ring[3] and ring[0]. Each spoke is shared by
    // two neighbours and the middle by all four, the places where a loose edge rule would draw
    // twice.
    for (int k = 0; k < 4; ++k) raster::DrawTriangle(fan.Surface(), mid, ring[k], ring[(k + 1) % 4], {});
    for (const Canvas* canvas : {&c, &fan}) {
        int drawn = 0;
        for (const Color32& p : canvas->pixels) {
            // A fatal check, so the first wrong pixel ends the test instead of printing up to 1024
            // failures.
            ASSERT_TRUE(p.r == 0 || p.r == 128) << int(p.r);
            drawn += p.r == 128;
        }
        EXPECT_GT(drawn, 0);
    }
    EXPECT_EQ(Covered(c).size(), 32u * 32u);
}

TEST(RasterCoverage, OffTargetAndDegenerateShapesAreSafe) {
    Canvas c(4, 4);
    // Coordinates far beyond the range of int must be clipped before they become pixel indices;
    // the 4 x 4 target ends up fully covered.
    raster::DrawQuad(c.Surface(), Rect(-1e9f, -1e9f, 1e9f, 1e9f), {});
    EXPECT_EQ(Covered(c).size(), 16u);
    Canvas d(4, 4);
    raster::DrawQuad(d.Surface(), Rect(10, 10, 20, 20), {});
    // The three points lie on one line, so the area is zero and there is no slope to divide by.
    raster::DrawTriangle(d.Surface(), {1, 1}, {2, 2}, {3, 3}, {});
    // Comparisons with NaN are false, so a bounds check written the wrong way round would let this
    // vertex through to the pixel loop.
    raster::DrawTriangle(d.Surface(), {NAN, 1}, {2, 2}, {3, 1}, {});
    raster::DrawLine(d.Surface(), {-100, 2}, {100, 2}, {});
    // The expected total is the line's alone: clipped from 200 pixels long to the target's width,
    // it leaves one row of 4.
    EXPECT_EQ(Covered(d).size(), 4u);
}

TEST(RasterSampling, NearestAndBilinearAcrossATwoTexelRow) {
    const Color32 texels[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    struct Case {
        raster::Sampling sampling;
        raster::Wrap wrap;
        int expected[4];
    };
    // Pixel centres fall at 0.25, 0.75, 1.25 and 1.75 texels. Bilinear measures from texel
    // centres, half a texel in, which gives -0.25, 0.25, 0.75 and 1.25. Pixel 1 is then 0.25 * 255
    // = 64. Pixel 0 lies beyond the first centre: Clamp repeats the black texel and gives 0, while
    // Repeat takes a quarter of the white one from the far end and gives 64.
    const Case cases[] = {
        {raster::Sampling::Nearest, raster::Wrap::Clamp, {0, 0, 255, 255}},
        {raster::Sampling::Nearest, raster::Wrap::Repeat, {0, 0, 255, 255}},
        {raster::Sampling::Bilinear, raster::Wrap::Clamp, {0, 64, 191, 255}},
        {raster::Sampling::Bilinear, raster::Wrap::Repeat, {64, 64, 191, 191}},
    };
    for (const Case& k : cases) {
        Canvas c(4, 1);
        const raster::TextureView view{texels, 2, 1, k.sampling, k.wrap};
        // Replace writes the sampled colour as it is, so the canvas can be compared with the
        // sampler's numbers without any blending in between.
        raster::DrawTexturedQuad(c.Surface(), {Vector2{0, 0}, Vector2{0, 1}, Vector2{4, 1}, Vector2{4, 0}},
                                 {}, Color::White(), view, raster::Blend::Replace);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.At(x, 0).r, k.expected[x]) << int(k.sampling) << "/" << int(k.wrap) << " x=" << x;
    }
}

// Reference sampling in double precision, texel centres at half-texel positions.
int WrapRef(int i, int n, raster::Wrap wrap) {
    if (wrap == raster::Wrap::Clamp) return std::clamp(i, 0, n - 1);
    // The remainder of a negative number is negative or zero in C++, so n is added before the
    // second one. With n = 4, i = -1 gives -1, then 3.
    if (wrap == raster::Wrap::Repeat) return ((i % n) + n) % n;
    // Mirror has a period of 2n: the first n indices run forwards, the next n backwards. With n =
    // 4, i = 4 gives 3 and i = -1 becomes 7, which gives 0, so the edge texel appears twice in a
    // row.
    const int m = ((i % (2 * n)) + 2 * n) % (2 * n);
    return m < n ? m : 2 * n - 1 - m;
}

TEST(RasterSampling, SpansMatchAReferenceSamplerAtEveryScaleAndWrap) {
    constexpr int kW = 8, kH = 4;
    std::vector<Color32> texels(kW * kH);
    // Each texel gets its own red (steps of 8) and green (steps of 5), both beyond the tolerance
    // of 2, so fetching a wrong texel shows up. Alpha varies too, to check that it is filtered
    // like a colour.
    for (int i = 0; i < kW * kH; ++i)
        texels[i] = Color32(static_cast<uint8_t>(i * 8), static_cast<uint8_t>(255 - i * 5),
                            static_cast<uint8_t>(i * 37), static_cast<uint8_t>(100 + i));
    struct Case {
        float x0, y0, scale;  // quad origin in pixels, pixels per texel
        float u0, u1;         // uv range across the quad (v the same)
    };
    // The fourth case runs from -0.5 to 1.5, so half a texture of wrapped texels shows on each
    // side. The last has u0 above u1 and is drawn reversed in both directions.
    const Case cases[] = {{0.3f, 0.6f, 1, 0, 1},
                          {2.5f, 1.25f, 1.5f, 0, 1},
                          {0.1f, 0.1f, 0.75f, 0, 1},
                          {0.4f, 0.2f, 2, -0.5f, 1.5f},
                          {5.7f, 3.1f, 1, 1, 0}};
    for (raster::Wrap wrap : {raster::Wrap::Clamp, raster::Wrap::Repeat, raster::Wrap::Mirror}) {
        for (raster::Sampling sampling : {raster::Sampling::Nearest, raster::Sampling::Bilinear}) {
            for (const Case& k : cases) {
                // The quad's size follows from the uv range, which keeps the stated pixels per
                // texel. For scale 2 and a range of -0.5 to 1.5 it is 8 * 2 * 2 = 32 wide and 16
                // high, still inside the 40 x 24 canvas.
                const float w = kW * k.scale * (std::fabs(k.u1 - k.u0)),
                            h = kH * k.scale * std::fabs(k.u1 - k.u0);
                Canvas c(40, 24);
                const raster::TextureView view{texels.data(), kW, kH, sampling, wrap};
                raster::DrawTexturedQuad(c.Surface(),
                                         {Vector2{k.x0, k.y0}, Vector2{k.x0, k.y0 + h},
                                          Vector2{k.x0 + w, k.y0 + h}, Vector2{k.x0 + w, k.y0}},
                                         {k.u0, k.u0, k.u1, k.u1}, Color::White(), view,
                                         raster::Blend::Replace);
                int bad = 0, checked = 0;
                for (int y = 0; y < c.height; ++y) {
                    for (int x = 0; x < c.width; ++x) {
                        const double cx = x + 0.5, cy = y + 0.5;
                        // The same half-open test the rasteriser keeps: centres on the low edges
                        // count, those on the high edges do not. Pixels outside still hold the
                        // clear fill and would be counted as bad.
                        if (cx < k.x0 || cx >= k.x0 + w || cy < k.y0 || cy >= k.y0 + h) continue;
                        // Maps the pixel centre to uv, then to texels. In the first case pixel 0
                        // has its centre 0.2 pixels into the quad and lands at 0.2 texels; in the
                        // reversed one pixel 6 is 0.8 in and lands at 7.2.
                        const double tu = (k.u0 + (k.u1 - k.u0) * (cx - k.x0) / w) * kW;
                        const double tv = (k.u0 + (k.u1 - k.u0) * (cy - k.y0) / h) * kH;
                        Color32 expected;
                        if (sampling == raster::Sampling::Nearest) {
                            // Within a thousandth of a texel boundary, rounding in float or double
                            // may pick either neighbour, and nearest sampling would then differ by
                            // a whole texel. Those pixels are left out.
                            if (std::fabs(tu - std::round(tu)) < 1e-3 ||
                                std::fabs(tv - std::round(tv)) < 1e-3)
                                continue;
                            expected = texels[WrapRef(static_cast<int>(std::floor(tv)), kH, wrap) * kW +
                                              WrapRef(static_cast<int>(std::floor(tu)), kW, wrap)];
                        } else {
                            // Texel i has its centre at i + 0.5, so taking off half a texel makes
                            // the whole part the left neighbour and the fraction the weight of the
                            // right one.
                            const double bx = tu - 0.5, by = tv - 0.5;
                            // A floor and not a plain cast, which would round towards zero. At tu
                            // = 0.2, bx is -0.3 and must give texel -1 with weight 0.7, not texel
                            // 0 with a negative weight.
                            const int ix = static_cast<int>(std::floor(bx)),
                                      iy = static_cast<int>(std::floor(by));
                            const double fx = bx - ix, fy = by - iy;
                            auto t = [&](int i, int j) {
                                return texels[WrapRef(iy + j, kH, wrap) * kW + WrapRef(ix + i, kW, wrap)];
                            };
                            // The pointer to member lets one formula serve the four channels. Each
                            // is mixed on its own, so colour is not weighted by alpha.
                            auto mix = [&](uint8_t Color32::*ch) {
                                const double v = (t(0, 0).*ch * (1 - fx) + t(1, 0).*ch * fx) * (1 - fy) +
                                                 (t(0, 1).*ch * (1 - fx) + t(1, 1).*ch * fx) * fy;
                                return static_cast<uint8_t>(std::lround(v));
                            };
                            expected = Color32(mix(&Color32::r), mix(&Color32::g), mix(&Color32::b),
                                               mix(&Color32::a));
                        }
                        const Color32 got = c.At(x, y);
                        ++checked;
                        // Nearest copies a texel and must match exactly. Bilinear may differ by
                        // the rounding of its weights and sums.
                        const int tolerance = sampling == raster::Sampling::Nearest ? 0 : 2;
                        bad += std::abs(got.r - expected.r) > tolerance ||
                               std::abs(got.g - expected.g) > tolerance ||
                               std::abs(got.b - expected.b) > tolerance ||
                               std::abs(got.a - expected.a) > tolerance;
                    }
                }
                // Without this a quad that missed the canvas would pass with nothing compared.
                EXPECT_GT(checked, 0);
                EXPECT_EQ(bad, 0) << "wrap " << int(wrap) << " sampling " << int(sampling)
                                  << " case x0=" << k.x0 << " scale=" << k.scale << " u0=" << k.u0;
            }
        }
    }
}

TEST(RasterSampling, TextureCoordinatesRunFromTheBottomLeft) {
    const Color32 texels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    const raster::TextureView view{texels, 2, 2, raster::Sampling::Nearest, raster::Wrap::Clamp};
    const std::array<Vector2, 4> corners = {Vector2{0, 0}, Vector2{0, 2}, Vector2{2, 2}, Vector2{2, 0}};
    Canvas upright(2, 2), flipped(2, 2), part(2, 2);
    raster::DrawTexturedQuad(upright.Surface(), corners, {0, 0, 1, 1}, Color::White(), view);
    // Swapping the low and high uv reverses both axes, so pixel (0, 0) shows texel 3. The texels
    // are opaque, so source-over writes them unchanged.
    raster::DrawTexturedQuad(flipped.Surface(), corners, {1, 1, 0, 0}, Color::White(), view);
    // The uv range 0.5 to 1 holds the top right texel alone, stretched over the four pixels: the
    // first centre is at u = 0.625, or 1.25 texels.
    raster::DrawTexturedQuad(part.Surface(), corners, {0.5f, 0.5f, 1, 1}, Color(1, 1, 1, 1), view);
    EXPECT_EQ(upright.pixels, std::vector<Color32>(texels, texels + 4));
    EXPECT_EQ(flipped.pixels, (std::vector<Color32>{texels[3], texels[2], texels[1], texels[0]}));
    for (const Color32& p : part.pixels) EXPECT_EQ(p, texels[3]);
}

TEST(RasterSampling, VertexColoursTintAndInterpolate) {
    Canvas c(3, 1);
    std::array<raster::Vertex, 4> q = Rect(0, 0, 3, 1);
    // Corners 0 and 1 are the left edge and 2 and 3 the right one, so the colour changes along x
    // alone.
    q[0].color = q[1].color = Color(0, 0, 0, 1);
    q[2].color = q[3].color = Color(1, 0.5f, 0, 1);
    raster::DrawQuad(c.Surface(), q, {});
    // Colours are taken at pixel centres, 1/6, 1/2 and 5/6 of the way across. Red is 42.5, 127.5
    // and 212.5 before rounding up; green is half of that, 21.25, 63.75 and 106.25.
    EXPECT_EQ(c.At(0, 0), Color32(43, 21, 0, 255));
    EXPECT_EQ(c.At(1, 0), Color32(128, 64, 0, 255));
    EXPECT_EQ(c.At(2, 0), Color32(213, 106, 0, 255));
}

TEST(RasterStencil, DrawsOnlyInsideOrOutsideTheMask) {
    // Stencil alpha per pixel of a 4x1 target; cutoff 0.2 of 255 = 51.
    const std::vector<Color32> stencil = {{0, 0, 0, 0}, {0, 0, 0, 51}, {0, 0, 0, 52}, {0, 0, 0, 255}};
    const Color32 old(9, 9, 9, 9), red(255, 0, 0, 255);
    struct Case {
        bool outside;
        raster::Blend blend;
        std::vector<Color32> expected;
    };
    // The third case shows that the mask also holds for Replace: masked pixels keep the old colour
    // instead of being cleared.
    const Case cases[] = {{false, raster::Blend::SourceOver, {old, old, red, red}},
                          {true, raster::Blend::SourceOver, {red, red, old, old}},
                          {false, raster::Blend::Replace, {old, old, red, red}}};
    for (const Case& k : cases) {
        Canvas c(4, 1, old);
        raster::Paint paint;
        paint.stencil = stencil.data();
        paint.stencilCutoff = 51;
        paint.stencilOutside = k.outside;
        paint.blend = k.blend;
        raster::DrawQuad(c.Surface(), Rect(0, 0, 4, 1, Color(1, 0, 0, 1)), paint);
        EXPECT_EQ(c.pixels, k.expected) << k.outside << int(k.blend);
    }
}

TEST(RasterShortcuts, OneToOneRunsMatchTheGeneralPath) {
    // An all-passing stencil turns the one-to-one and brush shortcuts off, giving the reference.
    constexpr int kW = 24, kH = 20;
    // The stencil needs one entry per target pixel, so open has the canvas's size and not the
    // texture's. Its alpha of 255 lets each pixel through.
    std::vector<Color32> texels(16 * 12), backdrop(kW * kH), open(kW * kH, Color32(0, 0, 0, 255));
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = Color32(static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i),
                            static_cast<uint8_t>((i * 13) % 256));
    for (size_t i = 0; i < backdrop.size(); ++i)
        backdrop[i] = Color32(static_cast<uint8_t>(i), 90, static_cast<uint8_t>(255 - i % 256),
                              static_cast<uint8_t>(i * 5));
    struct Case {
        raster::Shade shade;
        raster::Blend blend;
        raster::Sampling sampling;
        float alpha;
        float x0, y0;
    };
    const auto nearest = raster::Sampling::Nearest, bilinear = raster::Sampling::Bilinear;
    // Origins decide the bilinear weights, which stay the same along a one-to-one run: at 3.3 the
    // centre of pixel 3 is 0.2 texels in, so the right neighbour weighs 0.7. Negative origins make
    // a run start inside the texture, and (8, 8) ends exactly at the target's far edges, 24 and
    // 20.
    const Case cases[] = {{raster::Shade::AlphaBrush, raster::Blend::SourceOver, nearest, 1, 3.3f, 2.7f},
                          {raster::Shade::AlphaBrush, raster::Blend::SourceOver, nearest, 0.5f, 0, 0},
                          {raster::Shade::AlphaBrush, raster::Blend::SourceOver, bilinear, 1, 3.3f, 2.7f},
                          {raster::Shade::AlphaBrush, raster::Blend::SourceOver, bilinear, 1, 2.0f, 1.5f},
                          {raster::Shade::Tinted, raster::Blend::SourceOver, nearest, 1, 5.5f, 6.25f},
                          {raster::Shade::Tinted, raster::Blend::Replace, nearest, 1, -4.2f, 1.9f},
                          {raster::Shade::Tinted, raster::Blend::SourceOver, bilinear, 1, 3.3f, 2.7f},
                          {raster::Shade::Tinted, raster::Blend::SourceOver, bilinear, 0.5f, 2.0f, 1.5f},
                          {raster::Shade::Tinted, raster::Blend::Replace, bilinear, 1, -4.2f, 1.9f},
                          // Whole-pixel origins: both bilinear weights are zero.
                          {raster::Shade::Tinted, raster::Blend::SourceOver, bilinear, 1, 3, 2},
                          {raster::Shade::Tinted, raster::Blend::Replace, bilinear, 1, -4, 1},
                          {raster::Shade::Tinted, raster::Blend::SourceOver, bilinear, 1, 8, 8},
                          {raster::Shade::Tinted, raster::Blend::SourceOver, bilinear, 0.5f, 3, 2},
                          {raster::Shade::Tinted, raster::Blend::Replace, bilinear, 0.5f, 5, 7},
                          {raster::Shade::AlphaBrush, raster::Blend::SourceOver, bilinear, 1, 3, 2}};
    for (const Case& k : cases) {
        Canvas fast(kW, kH), reference(kW, kH);
        // Both start from the same varied backdrop, since source-over results depend on what lies
        // below.
        fast.pixels = reference.pixels = backdrop;
        raster::Paint paint;
        paint.texture = raster::TextureView{texels.data(), 16, 12, k.sampling, raster::Wrap::Clamp};
        paint.shade = k.shade;
        paint.blend = k.blend;
        // The quad is exactly 16 x 12 pixels for a 16 x 12 texture. Another size would no longer
        // be one texel per pixel, and the shortcut would go untested.
        const auto quad = Rect(k.x0, k.y0, k.x0 + 16, k.y0 + 12, Color(1, 1, 1, k.alpha));
        raster::DrawQuad(fast.Surface(), quad, paint);
        // Set after the first draw and before the second. Earlier, both would take the general
        // path and the comparison would prove nothing.
        paint.stencil = open.data();
        raster::DrawQuad(reference.Surface(), quad, paint);
        EXPECT_EQ(fast.pixels, reference.pixels)
            << int(k.shade) << "/" << int(k.blend) << "/" << int(k.sampling) << " at " << k.x0;
        // Two draws that both did nothing would be equal as well, so the fast one must have
        // changed something.
        EXPECT_NE(fast.pixels, backdrop);
    }
}

}  // namespace

namespace {

// Wide textures exercise the vector paths (runs of 4 and 8 pixels with ragged
// ends, transparent and opaque blocks); the reference is the bilinear formula
// in doubles, blended pixel by pixel.
TEST(RasterSampling, WideBilinearDrawsMatchTheFormula) {
    // 41 is 5 * 8 + 1, so a full row cannot be split evenly into runs of 4 or 8.
    constexpr int kW = 41, kH = 9;
    std::vector<Color32> texels(kW * kH);
    for (int i = 0; i < kW * kH; ++i) {
        const int x = i % kW;
        // The clear and solid bands are 9 texels wide, enough for a whole block of 8 inside each
        // at scale 1. Clear texels keep their colour, which still enters the mix where the bands
        // meet.
        const uint8_t a = x < 9 ? 0 : (x < 18 ? 255 : static_cast<uint8_t>(i * 29));  // clear, solid, mixed
        texels[i] = Color32(static_cast<uint8_t>(i * 11), static_cast<uint8_t>(255 - i * 3),
                            static_cast<uint8_t>(i * 53), a);
    }
    struct Case {
        float x0, y0, degrees, scale;
    };
    const Case cases[] = {{3.3f, 2.6f, 0, 1},  {2, 1.5f, 0, 1},          {4.5f, 3, 0, 1},
                          {8.1f, 2.2f, 30, 1}, {10.4f, 6.7f, -75, 1.3f}, {1.7f, 2.9f, 0, 0.6f}};
    for (raster::Wrap wrap : {raster::Wrap::Clamp, raster::Wrap::Repeat}) {
        for (const Case& k : cases) {
            Canvas c(64, 40);
            for (size_t i = 0; i < c.pixels.size(); ++i)
                c.pixels[i] = Color32(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i), 128,
                                      static_cast<uint8_t>(i * 13));
            // Source-over changes the canvas in place, so the pixels below are copied first for
            // the reference to blend with.
            const std::vector<Color32> backdrop = c.pixels;
            const double rad = k.degrees * 3.14159265358979 / 180, cs = std::cos(rad), sn = std::sin(rad);
            const double w = kW * k.scale, h = kH * k.scale;
            // Turns a point of the quad's frame, in pixels, about its low corner and then moves
            // it. The extra 20 and 8 leave room for the parts that turn to the left or downwards.
            auto corner = [&](double lx, double ly) {
                return Vector2{static_cast<float>(k.x0 + 20 + lx * cs - ly * sn),
                               static_cast<float>(k.y0 + 8 + lx * sn + ly * cs)};
            };
            const raster::TextureView view{texels.data(), kW, kH, raster::Sampling::Bilinear, wrap};
            raster::DrawTexturedQuad(c.Surface(), {corner(0, 0), corner(0, h), corner(w, h), corner(w, 0)},
                                     {}, Color::White(), view);
            int bad = 0, checked = 0;
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    // The pixel centre in the quad's own frame, then in texels.
                    const double dx = x + 0.5 - (k.x0 + 20), dy = y + 0.5 - (k.y0 + 8);
                    // The inverse of corner's turn, which for a rotation is the same matrix with
                    // the signs of the sines swapped. At 90 degrees a pixel 2 above the origin
                    // gives lx = 2 and ly = 0.
                    const double lx = dx * cs + dy * sn, ly = -dx * sn + dy * cs;
                    // At the rim a slanted edge may gain or lose a pixel by rounding, which is a
                    // matter of coverage. Wrapped texels still come into play when the scale is
                    // above 1: at 1.3, lx = 0.5 gives bx = -0.115.
                    if (lx < 0.5 || ly < 0.5 || lx > w - 0.5 || ly > h - 0.5) continue;  // skip the rim
                    const double bx = lx / k.scale - 0.5, by = ly / k.scale - 0.5;
                    const int ix = static_cast<int>(std::floor(bx)), iy = static_cast<int>(std::floor(by));
                    const double fx = bx - ix, fy = by - iy;
                    auto t = [&](int i, int j) {
                        return texels[WrapRef(iy + j, kH, wrap) * kW + WrapRef(ix + i, kW, wrap)];
                    };
                    auto mix = [&](uint8_t Color32::*ch) {
                        const double v = (t(0, 0).*ch * (1 - fx) + t(1, 0).*ch * fx) * (1 - fy) +
                                         (t(0, 1).*ch * (1 - fx) + t(1, 1).*ch * fx) * fy;
                        return static_cast<uint8_t>(std::lround(v));
                    };
                    const Color32 src(mix(&Color32::r), mix(&Color32::g), mix(&Color32::b), mix(&Color32::a));
                    // The rasteriser's own blend is used here because the RasterBlend tests check
                    // it against the float formula; what remains under test is the sampling.
                    const Color32 expected = raster::BlendSourceOver(src, backdrop[y * c.width + x]);
                    const Color32 got = c.At(x, y);
                    ++checked;
                    bad += std::abs(got.r - expected.r) > 2 || std::abs(got.g - expected.g) > 2 ||
                           std::abs(got.b - expected.b) > 2 || std::abs(got.a - expected.a) > 2;
                }
            }
            // The smallest draw, at scale 0.6, leaves 24 x 5 = 120 pixels inside the rim, so a
            // wider margin or a smaller scale needs a lower bound here.
            EXPECT_GT(checked, 100);
            EXPECT_EQ(bad, 0) << "wrap " << int(wrap) << " at " << k.x0 << "," << k.y0 << " turned "
                              << k.degrees;
        }
    }
}

}  // namespace

namespace {

// The span walker against the one-pixel sampler, pixel by pixel, over scales and turns that
// take every path: whole vector blocks, ragged ends and the wrapped texels at a span's ends.
TEST(RasterSampling, ScaledAndTurnedSpansMatchTheSamplerWithinOne) {
    constexpr int kW = 53, kH = 37;
    std::vector<Color32> texels(kW * kH);
    // Red climbs by 4 per column and green falls by 6 per row without overflowing, so a slip of
    // one texel either way exceeds the tolerance of 1. Blue wraps round and gives sharp jumps.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            texels[y * kW + x] = Color32(static_cast<uint8_t>(x * 4 + y), static_cast<uint8_t>(255 - y * 6),
                                         static_cast<uint8_t>((x * y * 7) & 255),
                                         x < 6 ? 0 : static_cast<uint8_t>(60 + x * 3));
    struct Case {
        float scale, degrees;
    };
    // Scales below and above 1 and turns in several quadrants make the texture steps along a span
    // small, large, negative and, at 90 degrees, almost purely vertical.
    const Case cases[] = {{1.5f, 0}, {0.6f, 0}, {2.3f, 0}, {1, 17}, {1.5f, 33}, {0.7f, -140}, {1.2f, 90}, {3, 200}};
    for (raster::Wrap wrap : {raster::Wrap::Clamp, raster::Wrap::Repeat, raster::Wrap::Mirror}) {
        for (const Case& k : cases) {
            Canvas c(200, 200);
            const raster::TextureView view{texels.data(), kW, kH, raster::Sampling::Bilinear, wrap};
            const double rad = k.degrees * 3.14159265358979 / 180, cs = std::cos(rad), sn = std::sin(rad);
            // Puts the quad's centre at (100.3, 99.6) at each scale. The largest, 159 x 111
            // pixels, still fits the 200 x 200 canvas when turned by 200 degrees.
            const double w = kW * k.scale, h = kH * k.scale, ox = 100.3 - w / 2, oy = 99.6 - h / 2;
            auto corner = [&](double lx, double ly) {
                // The turn is about the centre, so the offset from it is rotated and the centre,
                // ox + w / 2, added back.
                const double dx = lx - w / 2, dy = ly - h / 2;
                return Vector2{static_cast<float>(ox + w / 2 + dx * cs - dy * sn),
                               static_cast<float>(oy + h / 2 + dx * sn + dy * cs)};
            };
            raster::DrawTexturedQuad(c.Surface(), {corner(0, 0), corner(0, h), corner(w, h), corner(w, 0)}, {},
                                     Color::White(), view, raster::Blend::Replace);
            int bad = 0, checked = 0;
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    const double dx = x + 0.5 - (ox + w / 2), dy = y + 0.5 - (oy + h / 2);
                    // Undoes the turn about the centre and then shifts back to the low corner, so
                    // lx and ly run from 0 to w and h.
                    const double lx = dx * cs + dy * sn + w / 2, ly = -dx * sn + dy * cs + h / 2;
                    // One pixel in from the edge still reaches wrapped texels at scales above 2:
                    // at 3, lx = 1 is a third of a texel in, short of the first texel centre.
                    if (lx < 1 || ly < 1 || lx > w - 1 || ly > h - 1) continue;  // coverage is not the question
                    // The reference is the library's own single sample, so this test shows that
                    // spans agree with it; the tests against the double formula judge the values
                    // themselves.
                    const Color32 expected =
                        raster::Sample(view, static_cast<float>(lx / w), static_cast<float>(ly / h));
                    const Color32 got = c.At(x, y);
                    ++checked;
                    bad += std::abs(got.r - expected.r) > 1 || std::abs(got.g - expected.g) > 1 ||
                           std::abs(got.b - expected.b) > 1 || std::abs(got.a - expected.a) > 1;
                }
            }
            // At scale 0.6 the quad is about 31.8 x 22.2 pixels, and roughly 600 remain after the
            // margin.
            EXPECT_GT(checked, 500);
            EXPECT_EQ(bad, 0) << "wrap " << int(wrap) << " scale " << k.scale << " turned " << k.degrees;
        }
    }
}

}  // namespace
