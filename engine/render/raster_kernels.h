// Pieces the rasteriser's files share: fixed-point helpers, the per-span
// stages and the AVX2 kernels picked at run time. Not for use outside render/.
#pragma once

#include <cstdint>

#include "engine/render/raster.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TIBBY_RASTER_AVX2 1
#endif

namespace engine::raster::detail {

inline constexpr int kSubShift = 8;
inline constexpr std::int64_t kSub = 1 << kSubShift;
inline constexpr std::int64_t kHalf = kSub / 2;
inline constexpr int kChunk = 256;
inline constexpr float kMaxCoord = float(1 << 20);
inline constexpr float kFix = 65536.0f;  // texel coordinates in 16.16
inline constexpr std::int64_t kUnitStep = 1 << 16;

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// Nearest integer, halves away from zero; |v| well inside the int64 range.
inline std::int64_t RoundToInt64(double v) {
    return static_cast<std::int64_t>(v < 0 ? v - 0.5 : v + 0.5);
}

inline std::int64_t Snap(float v) {
    if (!(v > -kMaxCoord)) v = -kMaxCoord;  // NaN too
    if (v > kMaxCoord) v = kMaxCoord;
    return RoundToInt64(static_cast<double>(v) * kSub);
}

inline std::uint8_t ToByte(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

inline std::int64_t ToFixed(float texels) {
    double v = static_cast<double>(texels) * kFix;
    constexpr double kLimit = 4.0e15;
    if (!(v > -kLimit)) v = -kLimit;
    if (v > kLimit) v = kLimit;
    return RoundToInt64(v);
}

inline bool Usable(const Surface& target) {
    return target.pixels && target.width > 0 && target.height > 0;
}

// A span's walk through a texture in 16.16 texel units, and the pixels
// [a, b) whose texels all lie inside it.
struct Steps {
    std::int64_t U, V, dU, dV;
    int a, b;
};

// Attribute planes of one triangle: value(px, py) = base + dx*(px-x0) + dy*(py-y0).
struct Planes {
    float x0 = 0, y0 = 0;
    float base[6] = {}, dx[6] = {}, dy[6] = {};  // u, v, r, g, b, a
    bool flatColor = true;
    Color32 flat;
};

struct Scratch {
    Color32 src[kChunk];
    Color32 aux[kChunk];
    std::uint8_t alpha[kChunk];
};

// A texel index wrapped into [0, n).
int WrapIndex(std::int64_t i, int n, Wrap wrap);
// The pixels i in [0, n) for which lo <= (P + i*dP) >> 16 <= hi, as [*a, *b).
void InsideRange(std::int64_t P, std::int64_t dP, int lo, int hi, int n, int* a, int* b);
Steps StepsOf(const TextureView& t, float u, float v, float du, float dv, int n);
// The texels of a span when they are a plain run of one texture row, else null.
const Color32* DirectTexels(const TextureView& t, float u, float v, float du, float dv, int n);
// Fills out[0..n) with texels along a span's walk; Out is Color32 or std::uint8_t (alpha alone).
template <class Out>
void FetchSteps(const TextureView& t, const Steps& st, int n, Out* out);
template <class Out>
void Fetch(const TextureView& t, float u, float v, float du, float dv, int n, Out* out);
extern template void FetchSteps<Color32>(const TextureView&, const Steps&, int, Color32*);
extern template void FetchSteps<std::uint8_t>(const TextureView&, const Steps&, int, std::uint8_t*);
extern template void Fetch<Color32>(const TextureView&, float, float, float, float, int, Color32*);
extern template void Fetch<std::uint8_t>(const TextureView&, float, float, float, float, int, std::uint8_t*);

bool SetUpPlanes(const Vertex& a, const Vertex& b, const Vertex& c, Planes& p);
void Tint(Color32* p, int n, Color32 c);
void BlendOver(Color32* __restrict dst, const Color32* __restrict src, int n);
void BlendBrush(Color32* __restrict dst, std::uint8_t* __restrict alpha, int n, std::uint8_t tintAlpha);
void BlendBrushTexels(Color32* __restrict dst, const Color32* __restrict texels, int n,
                      std::uint8_t tintAlpha);
// Shades pixels [xs, xs+n) of row y and blends them into the target.
void ShadeSpan(const Surface& target, int y, int xs, int n, const Planes& pl, const Paint& paint);

#if defined(TIBBY_RASTER_AVX2)
// Each returns the first pixel it did not do; callers finish the rest.
bool HasAvx2();
__attribute__((target("avx2"))) int BilinearRunAvx2(const Color32* r0, const Color32* r1, int fx, int fy,
                                                    int run, Color32* out);
__attribute__((target("avx2"))) int BilinearStepsAvx2(const Color32* px, int w, std::int64_t U,
                                                      std::int64_t V, std::int64_t dU, std::int64_t dV,
                                                      int count, Color32* out);
__attribute__((target("avx2"))) int BilinearStepsOverAvx2(const Color32* px, int w, std::int64_t U,
                                                          std::int64_t V, std::int64_t dU, std::int64_t dV,
                                                          int count, Color32* dst);
// Pixels reading texel rows r0 and r1 only (unturned spans): columns span+1 from r0 and r1 exist;
// U is relative to them. mixed: room for 4 * (span + 8) values.
__attribute__((target("avx2"))) int BilinearRowAvx2(const Color32* r0, const Color32* r1, int fy, int span,
                                                    std::int64_t U, std::int64_t dU, int count,
                                                    std::uint16_t* mixed, Color32* out);
// quads: four texels per pixel ((x, y) (x+1, y) (x, y+1) (x+1, y+1)); fx, fy: its weights.
__attribute__((target("avx2"))) int MixQuadsAvx2(const Color32* quads, const int* fx, const int* fy, int count,
                                                 Color32* out);
// Separable mix of unturned scaled rectangles: per texel row the horizontal sums of each pixel
// (four 16-bit values), then per pixel row the vertical mix of two such rows.
__attribute__((target("avx2"))) int HorizontalRowAvx2(const Color32* row, const int* x,
                                                      const std::uint32_t* weights, int count,
                                                      std::uint16_t* sums);
// weights: 4 * count values (count a multiple of 4) from the pixels' fx.
void HorizontalWeights(const int* fx, int count, std::uint32_t* weights);
__attribute__((target("avx2"))) int VerticalMixAvx2(const std::uint16_t* h0, const std::uint16_t* h1, int fy,
                                                    int count, Color32* out, bool over);
__attribute__((target("avx2"))) int BilinearAlphaRunAvx2(const Color32* r0, const Color32* r1, int fx, int fy,
                                                         int i, int end, std::uint8_t* out);
__attribute__((target("avx2"))) int BlendBrushAvx2(Color32* __restrict dst,
                                                   const std::uint8_t* __restrict alpha, int n);
__attribute__((target("avx2"))) int BlendBrushTexelsAvx2(Color32* __restrict dst,
                                                         const Color32* __restrict texels, int n);
__attribute__((target("avx2"))) int BlendOverAvx2(Color32* __restrict dst, const Color32* __restrict src,
                                                  int n);
#endif

}  // namespace engine::raster::detail
