#pragma once
// A small CPU rasteriser for RGBA8 targets: textured, tinted triangles and
// quads, lines, clears. Pixel space has its origin at the bottom-left corner
// of the target, y up; pixel (i, j) covers [i, i+1) x [j, j+1) and is drawn
// when its centre is inside a shape (edges at the low x / low y side count
// as inside), so shapes that share an edge never draw a pixel twice.
// Texture coordinates run 0..1 from the bottom-left texel corner.
#include <array>
#include <cstdint>

#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine::raster {

// Pixels are Color32; float colours (tints) are clamped to 0..1 when drawn.
static_assert(sizeof(Color32) == 4);

// Rows bottom first, tightly packed.
struct Surface {
    Color32* pixels = nullptr;
    int width = 0;
    int height = 0;
    Color32* Row(int y) const { return pixels + static_cast<long>(y) * width; }
};

enum class Sampling { Nearest, Bilinear };
enum class Wrap { Repeat, Clamp, Mirror };

struct TextureView;
// Level `level` (1: half size) of a texture's box-filtered chain, made on first use; a level past
// the chain's end gives its last one.
using MipLevelFn = TextureView (*)(const void* owner, int level);

struct TextureView {
    const Color32* pixels = nullptr;  // rows bottom first
    int width = 0;
    int height = 0;
    Sampling sampling = Sampling::Bilinear;
    Wrap wrap = Wrap::Repeat;
    // Changes whenever the pixels may have changed (0: unknown, never the same twice).
    std::uint64_t stamp = 0;
    // Shrunk draws sample a smaller level when the texture offers them.
    MipLevelFn mipLevel = nullptr;
    const void* mipOwner = nullptr;
    bool Valid() const { return pixels && width > 0 && height > 0; }
};

enum class Blend {
    SourceOver,  // out.rgb = s.rgb*s.a + d.rgb*(1-s.a), out.a = s.a + d.a*(1-s.a)
    Replace,     // out = s
};

// How a fragment colour is made from the texel t (white without a texture)
// and the tint c (the interpolated vertex colour).
enum class Shade {
    Tinted,      // t * c
    AlphaBrush,  // (1, 1, 1, t.a * c.a)
    Masked,      // t * c, alpha times m (or 1 - m when maskErase), m = mask.a at the same uv
};

struct Paint {
    TextureView texture;  // invalid: a white texel
    Shade shade = Shade::Tinted;
    TextureView mask;  // Masked: invalid means m = 1
    bool maskErase = false;
    Blend blend = Blend::SourceOver;
    // Optional screen-space stencil the size of the target, read at the
    // pixel itself: a pixel is drawn only where its alpha is above the cutoff
    // (or, with stencilOutside, not above it). Sprite masks use it.
    const Color32* stencil = nullptr;
    std::uint8_t stencilCutoff = 0;
    bool stencilOutside = false;
};

struct Vertex {
    float x = 0, y = 0;  // pixels
    float u = 0, v = 0;
    Color color = Color::White();
};

// u0,v0 at corner 0 ... see DrawTexturedQuad.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

void DrawTriangle(const Surface& target, const Vertex& a, const Vertex& b, const Vertex& c,
                  const Paint& paint);
// Corners in order around the quad; drawn as triangles (0,1,2) and (0,2,3).
void DrawQuad(const Surface& target, const std::array<Vertex, 4>& corners, const Paint& paint);
// corners: bottom-left, top-left, top-right, bottom-right of the image (any
// transform of them); the uv rect maps (u0,v0) to bottom-left, (u1,v1) to top-right.
void DrawTexturedQuad(const Surface& target, const std::array<Vector2, 4>& corners, UvRect uv, Color color,
                      const TextureView& texture, Blend blend = Blend::SourceOver);
// One pixel wide, both end pixels included.
void DrawLine(const Surface& target, const Vertex& a, const Vertex& b, const Paint& paint);
void Clear(const Surface& target, Color32 color);

// The exact per-pixel operations, shared with the pixel-level API.
Color32 BlendSourceOver(Color32 src, Color32 dst);
void BlendSourceOver(Color32* dst, const Color32* src, int count);
Color32 Sample(const TextureView& texture, float u, float v);
Color32 ToColor32(const Color& color);

// round(x / 255) for x in [0, 255*255].
constexpr int Div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

}  // namespace engine::raster
