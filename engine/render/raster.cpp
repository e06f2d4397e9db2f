// Spans are shaded in chunks through small stage loops (fetch, tint, shade,
// blend) over per-thread buffers, so the inner loops stay branch-light and
// free of allocation; runs of texels drawn one-to-one skip the buffers. Vertex positions are snapped to 1/256
// pixel and edges are evaluated in exact integer arithmetic; that is what makes shared edges draw each pixel
// once.
#include "engine/render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/render/raster_bands.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TIBBY_RASTER_AVX2 1
#endif

namespace engine::raster {
namespace {

constexpr int kSubShift = 8;
constexpr std::int64_t kSub = 1 << kSubShift;
constexpr std::int64_t kHalf = kSub / 2;
constexpr int kChunk = 256;
constexpr float kMaxCoord = float(1 << 20);
constexpr float kFix = 65536.0f;  // texel coordinates in 16.16
constexpr std::int64_t kUnitStep = 1 << 16;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// Nearest integer, halves away from zero; |v| well inside the int64 range.
std::int64_t RoundToInt64(double v) {
    return static_cast<std::int64_t>(v < 0 ? v - 0.5 : v + 0.5);
}

std::int64_t Snap(float v) {
    if (!(v > -kMaxCoord)) v = -kMaxCoord;  // NaN too
    if (v > kMaxCoord) v = kMaxCoord;
    return RoundToInt64(static_cast<double>(v) * kSub);
}

std::uint8_t ToByte(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

int WrapIndex(std::int64_t i, int n, Wrap wrap) {
    switch (wrap) {
        case Wrap::Clamp:
            return i < 0 ? 0 : (i >= n ? n - 1 : static_cast<int>(i));
        case Wrap::Mirror: {
            std::int64_t p = 2 * static_cast<std::int64_t>(n);
            std::int64_t m = i % p;
            if (m < 0) m += p;
            return static_cast<int>(m < n ? m : p - 1 - m);
        }
        case Wrap::Repeat:
            break;
    }
    std::int64_t m = i % n;
    return static_cast<int>(m < 0 ? m + n : m);
}

std::int64_t ToFixed(float texels) {
    double v = static_cast<double>(texels) * kFix;
    constexpr double kLimit = 4.0e15;
    if (!(v > -kLimit)) v = -kLimit;
    if (v > kLimit) v = kLimit;
    return RoundToInt64(v);
}

// Output of a fetch: whole texels, or their alpha alone (the brush pass).
inline void Put(Color32& out, const Color32& texel) {
    out = texel;
}
inline void Put(std::uint8_t& out, const Color32& texel) {
    out = texel.a;
}

inline std::uint8_t Mix(std::uint8_t p00, std::uint8_t p10, std::uint8_t p01, std::uint8_t p11, int fx,
                        int fy) {
    const int gx = 256 - fx, gy = 256 - fy;
    const int bottom = p00 * gx + p10 * fx, top = p01 * gx + p11 * fx;
    return static_cast<std::uint8_t>((bottom * gy + top * fy + (1 << 15)) >> 16);
}
inline void PutMix(Color32& out, const Color32* p00, const Color32* p10, const Color32* p01,
                   const Color32* p11, int fx, int fy) {
    out = Color32{Mix(p00->r, p10->r, p01->r, p11->r, fx, fy), Mix(p00->g, p10->g, p01->g, p11->g, fx, fy),
                  Mix(p00->b, p10->b, p01->b, p11->b, fx, fy), Mix(p00->a, p10->a, p01->a, p11->a, fx, fy)};
}
inline void PutMix(std::uint8_t& out, const Color32* p00, const Color32* p10, const Color32* p01,
                   const Color32* p11, int fx, int fy) {
    out = Mix(p00->a, p10->a, p01->a, p11->a, fx, fy);
}

// Alpha of one-texel-per-pixel bilinear samples, eight at a time, with the
// four weights fixed for the run: exactly Mix, as the sum is formed whole.
// r0[i..end] and r1[i..end] must exist. Returns the first pixel not done.
#if defined(TIBBY_RASTER_AVX2)
bool HasAvx2();
__attribute__((target("avx2"))) int BilinearAlphaRunAvx2(const Color32* r0, const Color32* r1, int fx, int fy,
                                                         int i, int end, std::uint8_t* out);
#endif

int BilinearAlphaRun(const Color32* r0, const Color32* r1, int fx, int fy, int i, int end,
                     std::uint8_t* out) {
#if defined(TIBBY_RASTER_AVX2)
    if (HasAvx2() && end - i >= 8) {
        const int done = BilinearAlphaRunAvx2(r0, r1, fx, fy, i, end, out);
        if (done < end) BilinearAlphaRunAvx2(r0, r1, fx, fy, end - 8, end, out);
        return end;
    }
#endif
#if defined(__SSE2__)
    if (fx == 0 && fy == 0) return i;  // a weight of 65536 does not fit; Mix copies
    auto weight = [](int w) { return _mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(w))); };
    const __m128i w00 = weight((256 - fx) * (256 - fy)), w10 = weight(fx * (256 - fy));
    const __m128i w01 = weight((256 - fx) * fy), w11 = weight(fx * fy);
    auto alphas = [](const Color32* p) {  // eight alphas as 16-bit lanes
        const __m128i lo = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 24);
        const __m128i hi = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), 24);
        return _mm_packs_epi32(lo, hi);
    };
    auto accumulate = [](__m128i alpha, __m128i w, __m128i& sumLo, __m128i& sumHi) {
        const __m128i lo = _mm_mullo_epi16(alpha, w), hi = _mm_mulhi_epu16(alpha, w);
        sumLo = _mm_add_epi32(sumLo, _mm_unpacklo_epi16(lo, hi));
        sumHi = _mm_add_epi32(sumHi, _mm_unpackhi_epi16(lo, hi));
    };
    auto eight = [&](int k) {
        __m128i sumLo = _mm_set1_epi32(1 << 15), sumHi = sumLo;
        accumulate(alphas(r0 + k), w00, sumLo, sumHi);
        accumulate(alphas(r0 + k + 1), w10, sumLo, sumHi);
        accumulate(alphas(r1 + k), w01, sumLo, sumHi);
        accumulate(alphas(r1 + k + 1), w11, sumLo, sumHi);
        const __m128i words = _mm_packs_epi32(_mm_srli_epi32(sumLo, 16), _mm_srli_epi32(sumHi, 16));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
    };
    if (end - i < 8) return i;
    for (; i + 8 <= end; i += 8) eight(i);
    if (i < end) eight(end - 8);  // the last eight again rather than a scalar tail
    return end;
#else
    (void)r0, (void)r1, (void)fx, (void)fy, (void)end, (void)out;
#endif
    return i;
}

#if defined(TIBBY_RASTER_AVX2)
// AVX2 is picked at run time; the builds stay for any x86-64.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#define TIBBY_AVX2 __attribute__((target("avx2"), always_inline)) inline

// round(x / 255) on sixteen 16-bit lanes, as Div255.
TIBBY_AVX2 __m256i Div255Avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

TIBBY_AVX2 __m256i HorizontalAvx2(__m256i p, __m256i q, __m256i gx, __m256i wx, bool high) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i p16 = high ? _mm256_unpackhi_epi8(p, zero) : _mm256_unpacklo_epi8(p, zero);
    const __m256i q16 = high ? _mm256_unpackhi_epi8(q, zero) : _mm256_unpacklo_epi8(q, zero);
    return _mm256_add_epi16(_mm256_mullo_epi16(p16, gx), _mm256_mullo_epi16(q16, wx));
}

TIBBY_AVX2 __m256i VerticalAvx2(__m256i bottom, __m256i top, __m256i wy) {
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i offset = _mm256_set1_epi32(32768 * 256 + 32768);
    const __m256i b = _mm256_xor_si256(bottom, flip), t = _mm256_xor_si256(top, flip);
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(b, t), wy);
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(b, t), wy);
    return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(lo, offset), 16),
                              _mm256_srli_epi32(_mm256_add_epi32(hi, offset), 16));
}

// Mix on whole pixels, eight at a time, the weights fixed for the run. The
// horizontal sums p*(256-fx) + q*fx are exact in 16 bits; the vertical step
// takes them offset by 32768 into the signed multiply-add, and since the
// vertical weights add up to 256 the offset comes back as a constant.
__attribute__((target("avx2"))) int BilinearRunAvx2(const Color32* r0, const Color32* r1, int fx, int fy,
                                                    int run, Color32* out) {
    const __m256i gx = _mm256_set1_epi16(static_cast<short>(256 - fx));
    const __m256i wx = _mm256_set1_epi16(static_cast<short>(fx));
    const __m256i wy = _mm256_set1_epi32((fy << 16) | (256 - fy));
    int k = 0;
    for (; k + 8 <= run; k += 8) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + k));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + k + 1));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + k));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + k + 1));
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a0, b0), _mm256_or_si256(a1, b1));
        if (_mm256_testz_si256(any, _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) {
            // Clear texels mix to alpha 0; only the alpha matters to the blend that follows,
            // but the colour is kept exact all the same.
            if (_mm256_testz_si256(any, any)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_setzero_si256());
                continue;
            }
        }
        const __m256i lo =
            VerticalAvx2(HorizontalAvx2(a0, b0, gx, wx, false), HorizontalAvx2(a1, b1, gx, wx, false), wy);
        const __m256i hi =
            VerticalAvx2(HorizontalAvx2(a0, b0, gx, wx, true), HorizontalAvx2(a1, b1, gx, wx, true), wy);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(lo, hi));
    }
    return k;
}
#endif

#if defined(TIBBY_RASTER_AVX2)
// Mix of eight pixels, each at its own texel position (turned or scaled
// quads): U, V in 16.16 texels, every 2 x 2 footprint inside the texture.
__attribute__((target("avx2"))) int BilinearStepsAvx2(const Color32* px, int w, std::int64_t U,
                                                      std::int64_t V, std::int64_t dU, std::int64_t dV,
                                                      int count, Color32* out) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 24;
    if (w >= 32768 || dU >= kLimit || dU <= -kLimit || dV >= kLimit || dV <= -kLimit || count < 8) return 0;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i stepU = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(dU)));
    const __m256i stepV = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(dV)));
    const __m256i width = _mm256_set1_epi32(w), byte = _mm256_set1_epi32(255), full = _mm256_set1_epi32(256);
    const __m256i zero = _mm256_setzero_si256();
    const int* base = reinterpret_cast<const int*>(px);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(U + dU * k)), stepU);
        const __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(V + dV * k)), stepV);
        const __m256i idx =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16), width), _mm256_srai_epi32(u, 16));
        const __m256i g00 = _mm256_i32gather_epi32(base, idx, 4);
        const __m256i g10 = _mm256_i32gather_epi32(base + 1, idx, 4);
        const __m256i g01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(idx, width), 4);
        const __m256i g11 = _mm256_i32gather_epi32(base + 1, _mm256_add_epi32(idx, width), 4);
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(u, 8), byte);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
        // Each pixel's weights spread over its four 16-bit channel lanes.
        const __m256i fx2 = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
        const __m256i gx = _mm256_sub_epi32(full, fx);
        const __m256i gx2 = _mm256_or_si256(gx, _mm256_slli_epi32(gx, 16));
        const __m256i wy = _mm256_or_si256(_mm256_sub_epi32(full, fy), _mm256_slli_epi32(fy, 16));
        __m256i halves[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i wf = h ? _mm256_unpackhi_epi32(fx2, fx2) : _mm256_unpacklo_epi32(fx2, fx2);
            const __m256i wg = h ? _mm256_unpackhi_epi32(gx2, gx2) : _mm256_unpacklo_epi32(gx2, gx2);
            const __m256i p00 = h ? _mm256_unpackhi_epi8(g00, zero) : _mm256_unpacklo_epi8(g00, zero);
            const __m256i p10 = h ? _mm256_unpackhi_epi8(g10, zero) : _mm256_unpacklo_epi8(g10, zero);
            const __m256i p01 = h ? _mm256_unpackhi_epi8(g01, zero) : _mm256_unpacklo_epi8(g01, zero);
            const __m256i p11 = h ? _mm256_unpackhi_epi8(g11, zero) : _mm256_unpacklo_epi8(g11, zero);
            const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
            const __m256i bottom = _mm256_xor_si256(
                _mm256_add_epi16(_mm256_mullo_epi16(p00, wg), _mm256_mullo_epi16(p10, wf)), flip);
            const __m256i top = _mm256_xor_si256(
                _mm256_add_epi16(_mm256_mullo_epi16(p01, wg), _mm256_mullo_epi16(p11, wf)), flip);
            // Pixels 0,1 | 4,5 in the low half, 2,3 | 6,7 in the high one.
            const __m256i w0 = h ? _mm256_shuffle_epi32(wy, 0xAA) : _mm256_shuffle_epi32(wy, 0x00);
            const __m256i w1 = h ? _mm256_shuffle_epi32(wy, 0xFF) : _mm256_shuffle_epi32(wy, 0x55);
            const __m256i offset = _mm256_set1_epi32(32768 * 256 + 32768);
            const __m256i first = _mm256_madd_epi16(_mm256_unpacklo_epi16(bottom, top), w0);
            const __m256i second = _mm256_madd_epi16(_mm256_unpackhi_epi16(bottom, top), w1);
            halves[h] = _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(first, offset), 16),
                                           _mm256_srli_epi32(_mm256_add_epi32(second, offset), 16));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(halves[0], halves[1]));
    }
    return k;
}
#endif

#if defined(TIBBY_RASTER_AVX2)
// Alphas of eight pixels in 32-bit lanes.
TIBBY_AVX2 __m256i AlphasAvx2(const Color32* p) {
    return _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), 24);
}

// BilinearAlphaRun eight at a time in 32-bit lanes (a weight of 65536 fits).
__attribute__((target("avx2"))) int BilinearAlphaRunAvx2(const Color32* r0, const Color32* r1, int fx, int fy,
                                                         int i, int end, std::uint8_t* out) {
    const __m256i w00 = _mm256_set1_epi32((256 - fx) * (256 - fy)), w10 = _mm256_set1_epi32(fx * (256 - fy));
    const __m256i w01 = _mm256_set1_epi32((256 - fx) * fy), w11 = _mm256_set1_epi32(fx * fy);
    const __m256i half = _mm256_set1_epi32(1 << 15);
    for (; i + 8 <= end; i += 8) {
        __m256i sum = _mm256_add_epi32(half, _mm256_mullo_epi32(AlphasAvx2(r0 + i), w00));
        sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(AlphasAvx2(r0 + i + 1), w10));
        sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(AlphasAvx2(r1 + i), w01));
        sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(AlphasAvx2(r1 + i + 1), w11));
        const __m256i words = _mm256_packus_epi32(_mm256_srli_epi32(sum, 16), _mm256_setzero_si256());
        const __m256i bytes = _mm256_packus_epi16(words, _mm256_setzero_si256());
        const std::int32_t low = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
        const std::int32_t high = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
        std::memcpy(out + i, &low, 4);
        std::memcpy(out + i + 4, &high, 4);
    }
    return i;
}

// BlendBrush eight at a time.
__attribute__((target("avx2"))) int BlendBrushAvx2(Color32* __restrict dst,
                                                   const std::uint8_t* __restrict alpha, int n) {
    const __m256i zero = _mm256_setzero_si256(), spread = _mm256_set1_epi32(0x01010101);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::int64_t eight;
        std::memcpy(&eight, alpha + i, 8);
        if (eight == 0) continue;  // soft brushes are transparent around the rim
        const __m256i a = _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight)), spread);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i ia = _mm256_xor_si256(a, _mm256_set1_epi8(static_cast<char>(0xFF)));
        const __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(ia, zero));
        const __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(ia, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_add_epi8(a, _mm256_packus_epi16(Div255Avx2(lo), Div255Avx2(hi))));
    }
    return i;
}
#endif

#if defined(TIBBY_RASTER_AVX2)
// BlendBrushTexels of an untinted brush, eight at a time.
__attribute__((target("avx2"))) int BlendBrushTexelsAvx2(Color32* __restrict dst,
                                                         const Color32* __restrict texels, int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i spread = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3,
                                            3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
        if (_mm256_testz_si256(t, alphaMask)) continue;  // soft brushes are transparent around the rim
        const __m256i a = _mm256_shuffle_epi8(t, spread);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i ia = _mm256_xor_si256(a, _mm256_set1_epi8(static_cast<char>(0xFF)));
        const __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(ia, zero));
        const __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(ia, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_add_epi8(a, _mm256_packus_epi16(Div255Avx2(lo), Div255Avx2(hi))));
    }
    return i;
}
#endif

#if defined(__SSE2__)
// The same four at a time.
int BilinearRunSse2(const Color32* r0, const Color32* r1, int fx, int fy, int run, Color32* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i gx = _mm_set1_epi16(static_cast<short>(256 - fx)),
                  wx = _mm_set1_epi16(static_cast<short>(fx));
    const __m128i wy = _mm_set1_epi32((fy << 16) | (256 - fy));
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i offset = _mm_set1_epi32(32768 * 256 + 32768);
    auto horizontal = [&](__m128i p, __m128i q, bool high) {
        const __m128i p16 = high ? _mm_unpackhi_epi8(p, zero) : _mm_unpacklo_epi8(p, zero);
        const __m128i q16 = high ? _mm_unpackhi_epi8(q, zero) : _mm_unpacklo_epi8(q, zero);
        return _mm_add_epi16(_mm_mullo_epi16(p16, gx), _mm_mullo_epi16(q16, wx));
    };
    auto vertical = [&](__m128i bottom, __m128i top) {
        const __m128i b = _mm_xor_si128(bottom, flip), t = _mm_xor_si128(top, flip);
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(b, t), wy);
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(b, t), wy);
        return _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(lo, offset), 16),
                               _mm_srli_epi32(_mm_add_epi32(hi, offset), 16));
    };
    int k = 0;
    for (; k + 4 <= run; k += 4) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + k));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + k + 1));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + k));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + k + 1));
        const __m128i lo = vertical(horizontal(a0, b0, false), horizontal(a1, b1, false));
        const __m128i hi = vertical(horizontal(a0, b0, true), horizontal(a1, b1, true));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
    }
    return k;
}

// One pixel of Mix with its own weights, from the two texels of each row
// side by side in the low eight bytes.
inline Color32 MixPixelSse2(__m128i row0, __m128i row1, int fx, int fy) {
    const __m128i zero = _mm_setzero_si128();
    const short g = static_cast<short>(256 - fx), f = static_cast<short>(fx);
    const __m128i wx = _mm_setr_epi16(g, g, g, g, f, f, f, f);
    auto horizontal = [&](__m128i pair) {
        const __m128i x = _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero), wx);
        return _mm_add_epi16(x, _mm_srli_si128(x, 8));
    };
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i b = _mm_xor_si128(horizontal(row0), flip), t = _mm_xor_si128(horizontal(row1), flip);
    __m128i r = _mm_madd_epi16(_mm_unpacklo_epi16(b, t), _mm_set1_epi32((fy << 16) | (256 - fy)));
    r = _mm_srli_epi32(_mm_add_epi32(r, _mm_set1_epi32(32768 * 256 + 32768)), 16);
    r = _mm_packs_epi32(r, r);
    const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
    return Color32{static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
                   static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24)};
}
inline __m128i PairOf(const Color32* left, const Color32* right) {
    std::int32_t l, r;
    std::memcpy(&l, left, 4);
    std::memcpy(&r, right, 4);
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(l), _mm_cvtsi32_si128(r));
}
inline __m128i AdjacentPair(const Color32* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
#endif

// Whole pixels of a one-texel-per-pixel run; returns the first pixel not done.
// A ragged end is done as the last full block again (the same values land twice).
int BilinearRun(const Color32* r0, const Color32* r1, int fx, int fy, int run, Color32* out) {
#if defined(TIBBY_RASTER_AVX2)
    if (HasAvx2() && run >= 8) {
        const int done = BilinearRunAvx2(r0, r1, fx, fy, run, out);
        if (done < run) BilinearRunAvx2(r0 + run - 8, r1 + run - 8, fx, fy, 8, out + run - 8);
        return run;
    }
#endif
#if defined(__SSE2__)
    if (run < 4) return 0;
    const int done = BilinearRunSse2(r0, r1, fx, fy, run, out);
    if (done < run) BilinearRunSse2(r0 + run - 4, r1 + run - 4, fx, fy, 4, out + run - 4);
    return run;
#else
    (void)r0, (void)r1, (void)fx, (void)fy, (void)run, (void)out;
    return 0;
#endif
}

// The pixels i in [0, n) for which lo <= (P + i*dP) >> 16 <= hi, as [*a, *b).
void InsideRange(std::int64_t P, std::int64_t dP, int lo, int hi, int n, int* a, int* b) {
    const std::int64_t L = static_cast<std::int64_t>(lo) << 16,
                       H = (static_cast<std::int64_t>(hi + 1) << 16) - 1;
    const std::int64_t end = P + dP * (n - 1);
    if (hi >= lo && P >= L && P <= H && end >= L && end <= H) {  // the common case, without dividing
        *a = 0;
        *b = n;
        return;
    }
    std::int64_t first = 0, last = n - 1;
    if (hi < lo) {
        first = 1, last = 0;
    } else if (dP == 0) {
        if (P < L || P > H) first = 1, last = 0;
    } else if (dP > 0) {
        first = CeilDiv(L - P, dP);
        last = FloorDiv(H - P, dP);
    } else {
        first = CeilDiv(P - H, -dP);
        last = FloorDiv(P - L, -dP);
    }
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, n - 1);
    if (first > last) first = last = 0, last = -1;
    *a = static_cast<int>(first);
    *b = static_cast<int>(last + 1);
}

// A span's walk through a texture in 16.16 texel units, and the pixels
// [a, b) whose texels all lie inside it.
struct Steps {
    std::int64_t U, V, dU, dV;
    int a, b;
};

Steps StepsOf(const TextureView& t, float u, float v, float du, float dv, int n) {
    const bool nearest = t.sampling == Sampling::Nearest;
    Steps st{
        ToFixed(u * t.width), ToFixed(v * t.height), ToFixed(du * t.width), ToFixed(dv * t.height), 0, 0};
    // Steps that drift less than 1/256 texel over the span are taken as exact,
    // so one-texel-per-pixel drawing at float positions takes the copy paths.
    if (std::abs(st.dU - kUnitStep) * (n - 1) < 256) st.dU = kUnitStep;
    if (std::abs(st.dV) * (n - 1) < 256) st.dV = 0;
    if (!nearest) {  // texel centres sit at half-texel positions
        st.U -= 1 << 15;
        st.V -= 1 << 15;
    }
    const int reach = nearest ? 0 : 1;
    int c, d;
    InsideRange(st.U, st.dU, 0, t.width - 1 - reach, n, &st.a, &st.b);
    InsideRange(st.V, st.dV, 0, t.height - 1 - reach, n, &c, &d);
    st.a = std::max(st.a, c);
    st.b = std::min(st.b, d);
    if (st.a >= st.b) st.a = st.b = n;
    return st;
}

// The texels of a span when they are a plain run of one texture row (one
// texel per pixel, all inside, and for bilinear sampling both weights zero,
// which makes every mix its first texel exactly), else null.
const Color32* DirectTexels(const TextureView& t, float u, float v, float du, float dv, int n) {
    if (t.sampling == Sampling::Nearest) {
        const Steps st = StepsOf(t, u, v, du, dv, n);
        if (st.a != 0 || st.b != n || st.dU != kUnitStep || st.dV != 0) return nullptr;
        return t.pixels + (st.V >> 16) * t.width + (st.U >> 16);
    }
    // The walk of StepsOf, without its reach: a texel of weight zero is never read. Turned and
    // scaled spans leave at the steps, before the rest is worked out.
    const std::int64_t dU = ToFixed(du * t.width), dV = ToFixed(dv * t.height);
    if (std::abs(dU - kUnitStep) * (n - 1) >= 256 || std::abs(dV) * (n - 1) >= 256) return nullptr;
    std::int64_t U = ToFixed(u * t.width), V = ToFixed(v * t.height);
    U -= 1 << 15;
    V -= 1 << 15;
    if (((U >> 8) & 255) != 0 || ((V >> 8) & 255) != 0) return nullptr;
    const std::int64_t x = U >> 16, y = V >> 16;
    if (x < 0 || y < 0 || y >= t.height || x + n > t.width) return nullptr;
    return t.pixels + y * t.width + x;
}

// Fills out[0..n) with texels along u + i*du, v + i*dv (0..1 coordinates).
// Pixels whose texels are all inside the texture take the direct paths;
// only those near its edges pay for wrapping.
template <class Out>
void FetchSteps(const TextureView& t, const Steps& st, int n, Out* out) {
    const int w = t.width, h = t.height;
    const bool nearest = t.sampling == Sampling::Nearest;
    const std::int64_t U = st.U, V = st.V, dU = st.dU, dV = st.dV;
    const int a = st.a, b = st.b;
    const Color32* px = t.pixels;

    // Indices inside the texture need no wrapping (the common case at a quad's rim).
    auto index = [&](std::int64_t i, int size) {
        return i >= 0 && i < size ? static_cast<int>(i) : WrapIndex(i, size, t.wrap);
    };
    auto wrapped = [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
            const std::int64_t Ui = U + dU * i, Vi = V + dV * i;
            const std::int64_t ix = Ui >> 16, iy = Vi >> 16;
            const int x0 = index(ix, w);
            const long y0 = static_cast<long>(index(iy, h)) * w;
            if (nearest) {
                Put(out[i], px[y0 + x0]);
                continue;
            }
            const int x1 = index(ix + 1, w);
            const long y1 = static_cast<long>(index(iy + 1, h)) * w;
            const int fx = static_cast<int>((Ui >> 8) & 255), fy = static_cast<int>((Vi >> 8) & 255);
#if defined(__SSE2__)
            if constexpr (std::is_same_v<Out, Color32>) {
                out[i] = MixPixelSse2(PairOf(px + y0 + x0, px + y0 + x1), PairOf(px + y1 + x0, px + y1 + x1),
                                      fx, fy);
                continue;
            }
#endif
            PutMix(out[i], px + y0 + x0, px + y0 + x1, px + y1 + x0, px + y1 + x1, fx, fy);
        }
    };
    wrapped(0, a);
    std::int64_t Ua = U + dU * a, Va = V + dV * a;
    if (nearest) {
        if (dV == 0 && dU == kUnitStep) {  // one texel per pixel: a straight copy
            const Color32* row = px + (Va >> 16) * w + (Ua >> 16);
            for (int i = a; i < b; ++i) Put(out[i], row[i - a]);
        } else if (dV == 0) {
            const Color32* row = px + (Va >> 16) * w;
            for (int i = a; i < b; ++i, Ua += dU) Put(out[i], row[Ua >> 16]);
        } else {
            for (int i = a; i < b; ++i, Ua += dU, Va += dV) Put(out[i], px[(Va >> 16) * w + (Ua >> 16)]);
        }
    } else if (dV == 0 && dU == kUnitStep) {  // one texel per pixel: the weights stay the same
        // Texels of pixel a; pixel a + k reads columns k and k + 1 from here.
        const Color32* r0 = px + (Va >> 16) * w + (Ua >> 16);
        const Color32* r1 = r0 + w;
        const int fx = static_cast<int>((Ua >> 8) & 255), fy = static_cast<int>((Va >> 8) & 255);
        const int run = b - a;
        int k = 0;
        if constexpr (std::is_same_v<Out, std::uint8_t>)
            k = BilinearAlphaRun(r0, r1, fx, fy, 0, run, out + a);
        else
            k = BilinearRun(r0, r1, fx, fy, run, out + a);
        for (; k < run; ++k) PutMix(out[a + k], r0 + k, r0 + k + 1, r1 + k, r1 + k + 1, fx, fy);
    } else {
        int i = a;
#if defined(TIBBY_RASTER_AVX2)
        if constexpr (std::is_same_v<Out, Color32>) {
            if (HasAvx2()) {
                const int done = BilinearStepsAvx2(px, w, Ua, Va, dU, dV, b - a, out + a);
                i += done;
                Ua += dU * done;
                Va += dV * done;
            }
        }
#endif
        for (; i < b; ++i, Ua += dU, Va += dV) {
            const Color32* p00 = px + (Va >> 16) * w + (Ua >> 16);
            const int fx = static_cast<int>((Ua >> 8) & 255), fy = static_cast<int>((Va >> 8) & 255);
#if defined(__SSE2__)
            if constexpr (std::is_same_v<Out, Color32>) {
                out[i] = MixPixelSse2(AdjacentPair(p00), AdjacentPair(p00 + w), fx, fy);
                continue;
            }
#endif
            PutMix(out[i], p00, p00 + 1, p00 + w, p00 + w + 1, fx, fy);
        }
    }
    wrapped(b, n);
}

template <class Out>
void Fetch(const TextureView& t, float u, float v, float du, float dv, int n, Out* out) {
    FetchSteps(t, StepsOf(t, u, v, du, dv, n), n, out);
}

// Attribute planes of one triangle: value(px, py) = base + dx*(px-x0) + dy*(py-y0).
struct Planes {
    float x0 = 0, y0 = 0;
    float base[6] = {}, dx[6] = {}, dy[6] = {};  // u, v, r, g, b, a
    bool flatColor = true;
    Color32 flat;
};

bool SetUpPlanes(const Vertex& a, const Vertex& b, const Vertex& c, Planes& p) {
    const float e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
    const float det = e1x * e2y - e2x * e1y;
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float fa[6] = {a.u, a.v, a.color.r, a.color.g, a.color.b, a.color.a};
    const float fb[6] = {b.u, b.v, b.color.r, b.color.g, b.color.b, b.color.a};
    const float fc[6] = {c.u, c.v, c.color.r, c.color.g, c.color.b, c.color.a};
    p.x0 = a.x;
    p.y0 = a.y;
    for (int k = 0; k < 6; ++k) {
        const float d1 = fb[k] - fa[k], d2 = fc[k] - fa[k];
        p.base[k] = fa[k];
        p.dx[k] = (d1 * e2y - d2 * e1y) / det;
        p.dy[k] = (d2 * e1x - d1 * e2x) / det;
    }
    const Color32 ca = ToColor32(a.color);
    p.flatColor = ca == ToColor32(b.color) && ca == ToColor32(c.color);
    p.flat = ca;
    return true;
}

#if defined(__SSE2__)
// round(x / 255) on eight 16-bit lanes, x <= 255 * 255.
inline __m128i Div255x8(__m128i x) {
    // ((x + 128) * 257) >> 16, the same rounding as Div255.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
// Each pixel's alpha byte copied to its four bytes.
inline __m128i SpreadAlpha(__m128i px) {
    __m128i a = _mm_srli_epi32(px, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}
// c*a + d*(255-a) per channel, as bytes.
inline __m128i Lerp255(__m128i c, __m128i d, __m128i a) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i aLo = _mm_unpacklo_epi8(a, zero), aHi = _mm_unpackhi_epi8(a, zero);
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), aLo),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, aLo)));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), aHi),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, aHi)));
    return _mm_packus_epi16(Div255x8(lo), Div255x8(hi));
}
// White at alpha a over d: a + d*(255-a)/255 per channel (the sum never exceeds 255).
inline __m128i WhiteOver(__m128i d, __m128i a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ia = _mm_xor_si128(a, _mm_set1_epi8(static_cast<char>(0xFF)));
    const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(ia, zero));
    const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(ia, zero));
    return _mm_add_epi8(a, _mm_packus_epi16(Div255x8(lo), Div255x8(hi)));
}
#endif

void Tint(Color32* p, int n, Color32 c) {
    if (c == Color32{255, 255, 255, 255}) return;
    int i = 0;
#if defined(__SSE2__)
    const __m128i tint = _mm_setr_epi16(c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), tint));
        const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), tint));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        p[i].r = static_cast<std::uint8_t>(Div255(p[i].r * c.r));
        p[i].g = static_cast<std::uint8_t>(Div255(p[i].g * c.g));
        p[i].b = static_cast<std::uint8_t>(Div255(p[i].b * c.b));
        p[i].a = static_cast<std::uint8_t>(Div255(p[i].a * c.a));
    }
}

void TintBuffer(Color32* p, int n, const Color32* c) {
    for (int i = 0; i < n; ++i) {
        p[i].r = static_cast<std::uint8_t>(Div255(p[i].r * c[i].r));
        p[i].g = static_cast<std::uint8_t>(Div255(p[i].g * c[i].g));
        p[i].b = static_cast<std::uint8_t>(Div255(p[i].b * c[i].b));
        p[i].a = static_cast<std::uint8_t>(Div255(p[i].a * c[i].a));
    }
}

void BrushAlpha(Color32* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = Color32{255, 255, 255, p[i].a};
}

void MaskAlpha(Color32* p, int n, const Color32* m, bool erase) {
    if (erase) {
        for (int i = 0; i < n; ++i) p[i].a = static_cast<std::uint8_t>(Div255(p[i].a * (255 - m[i].a)));
    } else {
        for (int i = 0; i < n; ++i) p[i].a = static_cast<std::uint8_t>(Div255(p[i].a * m[i].a));
    }
}

// Source-over. With the source alpha channel taken as 255, every channel is
// the same lerp: out.a = (255*sa + da*(255-sa)) / 255 = sa + da*(1-sa).
#if defined(TIBBY_RASTER_AVX2)
// BlendOver eight at a time; runs of transparent texels leave the target as it
// is and opaque ones replace it, exactly as the arithmetic would.
__attribute__((target("avx2"))) int BlendOverAvx2(Color32* __restrict dst, const Color32* __restrict src,
                                                  int n) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i alphaLane = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i spread = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3,
                                            3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(s, alphaLane);
        if (_mm256_testz_si256(alpha, alpha)) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaLane)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i a = _mm256_shuffle_epi8(s, spread);
        const __m256i c = _mm256_or_si256(s, alphaLane);
        const __m256i aLo = _mm256_unpacklo_epi8(a, zero), aHi = _mm256_unpackhi_epi8(a, zero);
        const __m256i lo =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(c, zero), aLo),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(full, aLo)));
        const __m256i hi =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(c, zero), aHi),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(full, aHi)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_packus_epi16(Div255Avx2(lo), Div255Avx2(hi)));
    }
    return i;
}
#endif

void BlendOver(Color32* __restrict dst, const Color32* __restrict src, int n) {
    int i = 0;
#if defined(TIBBY_RASTER_AVX2)
    if (HasAvx2()) i = BlendOverAvx2(dst, src, n);
#endif
#if defined(__SSE2__)
    const __m128i alphaLane = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         Lerp255(_mm_or_si128(s, alphaLane), d, SpreadAlpha(s)));
    }
#endif
    for (; i < n; ++i) {
        const int sa = src[i].a, ia = 255 - sa;
        dst[i].r = static_cast<std::uint8_t>(Div255(src[i].r * sa + dst[i].r * ia));
        dst[i].g = static_cast<std::uint8_t>(Div255(src[i].g * sa + dst[i].g * ia));
        dst[i].b = static_cast<std::uint8_t>(Div255(src[i].b * sa + dst[i].b * ia));
        dst[i].a = static_cast<std::uint8_t>(sa + Div255(dst[i].a * ia));
    }
}

// Source-over of white at alpha[i] * tintAlpha: BlendOver of (1, 1, 1, a).
void BlendBrush(Color32* __restrict dst, std::uint8_t* __restrict alpha, int n, std::uint8_t tintAlpha) {
    if (tintAlpha != 255)
        for (int i = 0; i < n; ++i) alpha[i] = static_cast<std::uint8_t>(Div255(alpha[i] * tintAlpha));
    int i = 0;
#if defined(TIBBY_RASTER_AVX2)
    if (HasAvx2()) i = BlendBrushAvx2(dst, alpha, n);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        std::int32_t four;
        std::memcpy(&four, alpha + i, 4);
        if (four == 0) continue;  // soft brushes are transparent around the rim
        __m128i a = _mm_cvtsi32_si128(four);
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), WhiteOver(d, a));
    }
#endif
    for (; i < n; ++i) {
        const int a = alpha[i], ia = 255 - a;
        dst[i] = Color32{static_cast<std::uint8_t>(a + Div255(dst[i].r * ia)),
                         static_cast<std::uint8_t>(a + Div255(dst[i].g * ia)),
                         static_cast<std::uint8_t>(a + Div255(dst[i].b * ia)),
                         static_cast<std::uint8_t>(a + Div255(dst[i].a * ia))};
    }
}

// BlendBrush with the alpha of a run of texels.
void BlendBrushTexels(Color32* __restrict dst, const Color32* __restrict texels, int n,
                      std::uint8_t tintAlpha) {
    int i = 0;
#if defined(TIBBY_RASTER_AVX2)
    if (tintAlpha == 255 && HasAvx2()) i = BlendBrushTexelsAvx2(dst, texels, n);
#endif
#if defined(__SSE2__)
    if (tintAlpha == 255) {
        const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 4 <= n; i += 4) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(t, alphaMask), _mm_setzero_si128())) ==
                0xFFFF)
                continue;  // soft brushes are transparent around the rim
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), WhiteOver(d, SpreadAlpha(t)));
        }
    }
#endif
    std::uint8_t alpha[4];
    while (i < n) {
        const int count = std::min(4, n - i);
        for (int k = 0; k < count; ++k) alpha[k] = texels[i + k].a;
        BlendBrush(dst + i, alpha, count, tintAlpha);
        i += count;
    }
}

// Shades pixels [xs, xs+n) of row y and blends them into the target.
struct Scratch {
    Color32 src[kChunk];
    Color32 aux[kChunk];
    std::uint8_t alpha[kChunk];
};

void ShadeSpan(const Surface& target, int y, int xs, int n, const Planes& pl, const Paint& paint) {
    // Per thread and made once: Color32 zero-initialises, which per span costs more than the drawing.
    thread_local Scratch scratch;
    Color32* const src = scratch.src;
    Color32* const aux = scratch.aux;
    const float py = static_cast<float>(y) + 0.5f - pl.y0;
    Color32* row = target.Row(y);
    while (n > 0) {
        const int count = std::min(n, kChunk);
        const float px = static_cast<float>(xs) + 0.5f - pl.x0;
        auto at = [&](int k) { return pl.base[k] + pl.dx[k] * px + pl.dy[k] * py; };
        const float u = at(0), v = at(1);
        if (paint.shade == Shade::AlphaBrush && pl.flatColor && paint.blend == Blend::SourceOver &&
            !paint.stencil) {
            const Color32* direct = paint.texture.Valid()
                                        ? DirectTexels(paint.texture, u, v, pl.dx[0], pl.dx[1], count)
                                        : nullptr;
            if (direct) {
                BlendBrushTexels(row + xs, direct, count, pl.flat.a);
            } else if (paint.texture.Valid()) {
                Fetch(paint.texture, u, v, pl.dx[0], pl.dx[1], count, scratch.alpha);
            } else {
                std::fill(scratch.alpha, scratch.alpha + count, std::uint8_t{255});
            }
            if (!direct) BlendBrush(row + xs, scratch.alpha, count, pl.flat.a);
            xs += count;
            n -= count;
            continue;
        }
        if (paint.shade == Shade::Tinted && pl.flatColor && pl.flat == Color32{255, 255, 255, 255} &&
            paint.texture.Valid() && !paint.stencil) {
            // Untinted texels one-to-one (UI and sprites at their pixel size): straight from the texture.
            if (const Color32* direct = DirectTexels(paint.texture, u, v, pl.dx[0], pl.dx[1], count)) {
                if (paint.blend == Blend::Replace) {
                    std::memcpy(row + xs, direct, sizeof(Color32) * count);
                } else {
                    BlendOver(row + xs, direct, count);
                }
                xs += count;
                n -= count;
                continue;
            }
        }
        if (paint.texture.Valid()) {
            Fetch(paint.texture, u, v, pl.dx[0], pl.dx[1], count, src);
        } else {
            std::fill(src, src + count, Color32{255, 255, 255, 255});
        }
        if (pl.flatColor) {
            Tint(src, count, pl.flat);
        } else {
            float c[4] = {at(2), at(3), at(4), at(5)};
            for (int i = 0; i < count; ++i) {
                aux[i] = Color32{ToByte(c[0]), ToByte(c[1]), ToByte(c[2]), ToByte(c[3])};
                for (int k = 0; k < 4; ++k) c[k] += pl.dx[2 + k];
            }
            TintBuffer(src, count, aux);
        }
        if (paint.shade == Shade::AlphaBrush) {
            BrushAlpha(src, count);
        } else if (paint.shade == Shade::Masked && paint.mask.Valid()) {
            Fetch(paint.mask, u, v, pl.dx[0], pl.dx[1], count, aux);
            MaskAlpha(src, count, aux, paint.maskErase);
        } else if (paint.shade == Shade::Masked && paint.maskErase) {
            for (int i = 0; i < count; ++i) src[i].a = 0;
        }
        if (paint.stencil) {
            // A transparent source leaves the pixel exactly as it was under source-over.
            const Color32* st = paint.stencil + static_cast<long>(y) * target.width + xs;
            Color32* dst = row + xs;
            for (int i = 0; i < count; ++i) {
                const bool pass = (st[i].a > paint.stencilCutoff) != paint.stencilOutside;
                if (!pass) src[i] = paint.blend == Blend::Replace ? dst[i] : Color32{0, 0, 0, 0};
            }
        }
        if (paint.blend == Blend::Replace) {
            std::memcpy(row + xs, src, sizeof(Color32) * count);
        } else {
            BlendOver(row + xs, src, count);
        }
        xs += count;
        n -= count;
    }
}

struct Fixed {
    std::int64_t x, y;
};

// Calls span(y, xBegin, xEnd) for each row the triangle covers.
template <class F>
void ForEachTriangleSpan(int width, int height, Fixed p0, Fixed p1, Fixed p2, F&& span) {
    const std::int64_t area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (area == 0) return;
    if (area < 0) std::swap(p1, p2);
    const std::int64_t ymin = std::min({p0.y, p1.y, p2.y}), ymax = std::max({p0.y, p1.y, p2.y});
    const bands::Rows& rows = bands::Current();
    const std::int64_t jBegin = std::max<std::int64_t>(rows.begin, CeilDiv(ymin - kHalf, kSub));
    const std::int64_t jEnd = std::min<std::int64_t>(
        {height - 1, static_cast<std::int64_t>(rows.end) - 1, FloorDiv(ymax - kHalf, kSub)});
    struct Edge {
        std::int64_t dx, dy, ax, ay, bias;
    };
    const Fixed pts[3] = {p0, p1, p2};
    Edge edges[3];
    for (int e = 0; e < 3; ++e) {
        const Fixed a = pts[e], b = pts[(e + 1) % 3];
        const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
        edges[e] = Edge{dx, dy, a.x, a.y, (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1};
    }
    for (std::int64_t j = jBegin; j <= jEnd; ++j) {
        const std::int64_t py = j * kSub + kHalf;
        std::int64_t lo = 0, hi = width - 1;
        for (const Edge& e : edges) {
            // Inside when dx*(py-ay) - dy*(px-ax) >= bias.
            const std::int64_t k = e.dx * (py - e.ay) + e.dy * e.ax;
            if (e.dy == 0) {
                if (k < e.bias) hi = -1;
            } else if (e.dy > 0) {
                hi = std::min(hi, FloorDiv(FloorDiv(k - e.bias, e.dy) - kHalf, kSub));
            } else {
                lo = std::max(lo, CeilDiv(CeilDiv(e.bias - k, -e.dy) - kHalf, kSub));
            }
        }
        if (lo <= hi) span(static_cast<int>(j), static_cast<int>(lo), static_cast<int>(hi + 1));
    }
}

// Target rows are far apart in memory; asking for the next ones early hides
// most of the cache misses of small shapes scattered over a large target.
void PrefetchRow(const Surface& target, std::int64_t y, std::int64_t x0, std::int64_t x1) {
#if defined(__SSE2__)
    if (y >= target.height) return;
    const char* begin = reinterpret_cast<const char*>(target.Row(static_cast<int>(y)) + x0);
    const char* end = reinterpret_cast<const char*>(target.Row(static_cast<int>(y)) + x1);
    end = std::min(end, begin + 512);
    for (const char* p = begin; p < end; p += 64) _mm_prefetch(p, _MM_HINT_T0);
#else
    (void)target, (void)y, (void)x0, (void)x1;
#endif
}

// The rows of [j0, j1) the calling thread draws. Rect paths decide on the whole
// rectangle and draw only these, so a band draws what one pass would.
std::pair<int, int> BandRows(int j0, int j1) {
    const bands::Rows& rows = bands::Current();
    return {std::max(j0, rows.begin), std::min(j1, rows.end)};
}

bool Usable(const Surface& target) {
    return target.pixels && target.width > 0 && target.height > 0;
}

// Rectangles that show texels one-to-one, untinted or as a brush (stamps,
// UI images at their pixel size): each row blends a run of a texture row,
// without the per-span set-up. False when the rectangle does not qualify.
bool DrawDirectRect(const Surface& target, int i0, int i1, int j0, int j1, const Planes& pl,
                    const Paint& paint) {
    const TextureView& t = paint.texture;
    const bool brush = paint.shade == Shade::AlphaBrush && paint.blend == Blend::SourceOver;
    const bool plain = paint.shade == Shade::Tinted && pl.flat == Color32{255, 255, 255, 255};
    if (!t.Valid() || t.sampling != Sampling::Nearest || !pl.flatColor || paint.stencil ||
        !(brush || plain) || pl.dy[0] != 0.0f || pl.dx[1] != 0.0f)
        return false;
    const int n = i1 - i0;
    const float px = static_cast<float>(i0) + 0.5f - pl.x0;
    auto v = [&](int j) {
        return pl.base[1] + pl.dx[1] * px + pl.dy[1] * (static_cast<float>(j) + 0.5f - pl.y0);
    };
    const float u = pl.base[0] + pl.dx[0] * px;
    // v changes monotonically with the row, so the first and last rows bound all of them.
    const Color32* first = DirectTexels(t, u, v(j0), pl.dx[0], 0.0f, n);
    if (!first || !DirectTexels(t, u, v(j1 - 1), pl.dx[0], 0.0f, n)) return false;
    const long column = static_cast<long>(first - t.pixels) % t.width;
    const auto [r0, r1] = BandRows(j0, j1);
    for (int j = r0; j < r1; ++j) {
        if (j + 4 < j1) PrefetchRow(target, j + 4, i0, i1);
        const long texelRow = static_cast<long>(ToFixed(v(j) * static_cast<float>(t.height)) >> 16);
        const Color32* texels = t.pixels + texelRow * t.width + column;
        Color32* dst = target.Row(j) + i0;
        if (brush) {
            BlendBrushTexels(dst, texels, n, pl.flat.a);
        } else if (paint.blend == Blend::Replace) {
            std::memcpy(dst, texels, sizeof(Color32) * n);
        } else {
            BlendOver(dst, texels, n);
        }
    }
    return true;
}

// Axis-aligned brush rectangles (u follows x, v follows y): what changes from
// row to row is only the texture row, so the walk along x is set up once.
bool DrawBrushRect(const Surface& target, int i0, int i1, int j0, int j1, const Planes& pl,
                   const Paint& paint) {
    const TextureView& t = paint.texture;
    const int n = i1 - i0;
    if (!t.Valid() || paint.shade != Shade::AlphaBrush || paint.blend != Blend::SourceOver || !pl.flatColor ||
        paint.stencil || pl.dy[0] != 0.0f || pl.dx[1] != 0.0f || n > kChunk)
        return false;
    thread_local Scratch scratch;
    const float px = static_cast<float>(i0) + 0.5f - pl.x0;
    auto v = [&](int j) {
        return pl.base[1] + pl.dx[1] * px + pl.dy[1] * (static_cast<float>(j) + 0.5f - pl.y0);
    };
    const Steps first = StepsOf(t, pl.base[0] + pl.dx[0] * px, v(j0), pl.dx[0], 0.0f, n);
    const int reach = t.sampling == Sampling::Nearest ? 0 : 1;
    const std::int64_t half = reach ? (1 << 15) : 0;
    int a, b;
    InsideRange(first.U, first.dU, 0, t.width - 1 - reach, n, &a, &b);
    if (a >= b) a = b = n;
    const auto [r0, r1] = BandRows(j0, j1);
    for (int j = r0; j < r1; ++j) {
        if (j + 4 < j1) PrefetchRow(target, j + 4, i0, i1);
        Steps st = first;
        st.V = ToFixed(v(j) * static_cast<float>(t.height)) - half;
        const std::int64_t iy = st.V >> 16;
        const bool rowInside = iy >= 0 && iy <= t.height - 1 - reach;
        st.a = rowInside ? a : n;
        st.b = rowInside ? b : n;
        FetchSteps(t, st, n, scratch.alpha);
        BlendBrush(target.Row(j) + i0, scratch.alpha, n, pl.flat.a);
    }
    return true;
}

// Axis-aligned tinted rectangles (sprites and UI images at any scale): as
// DrawBrushRect, the walk along x is set up once and each row only moves v.
bool DrawTintedRect(const Surface& target, int i0, int i1, int j0, int j1, const Planes& pl,
                    const Paint& paint) {
    const TextureView& t = paint.texture;
    const int n = i1 - i0;
    if (!t.Valid() || paint.shade != Shade::Tinted || !pl.flatColor || paint.stencil || pl.dy[0] != 0.0f ||
        pl.dx[1] != 0.0f || n > kChunk)
        return false;
    thread_local Scratch scratch;
    const float px = static_cast<float>(i0) + 0.5f - pl.x0;
    auto v = [&](int j) {
        return pl.base[1] + pl.dx[1] * px + pl.dy[1] * (static_cast<float>(j) + 0.5f - pl.y0);
    };
    const Steps first = StepsOf(t, pl.base[0] + pl.dx[0] * px, v(j0), pl.dx[0], 0.0f, n);
    const int reach = t.sampling == Sampling::Nearest ? 0 : 1;
    const std::int64_t half = reach ? (1 << 15) : 0;
    int a, b;
    InsideRange(first.U, first.dU, 0, t.width - 1 - reach, n, &a, &b);
    if (a >= b) a = b = n;
    // Bilinear rows whose weights are both zero read one texel per pixel: the mix is that texel.
    const std::int64_t x = first.U >> 16;
    const bool columnsDirect = reach && first.dU == kUnitStep && first.dV == 0 &&
                               ((first.U >> 8) & 255) == 0 && x >= 0 && x + n <= t.width;
    const bool white = pl.flat == Color32{255, 255, 255, 255};
    const auto [r0, r1] = BandRows(j0, j1);
    for (int j = r0; j < r1; ++j) {
        if (j + 4 < j1) PrefetchRow(target, j + 4, i0, i1);
        Steps st = first;
        st.V = ToFixed(v(j) * static_cast<float>(t.height)) - half;
        const std::int64_t iy = st.V >> 16;
        if (columnsDirect && ((st.V >> 8) & 255) == 0 && iy >= 0 && iy < t.height) {
            const Color32* texels = t.pixels + iy * t.width + x;
            Color32* dst = target.Row(j) + i0;
            if (white && paint.blend != Blend::Replace) {
                BlendOver(dst, texels, n);
                continue;
            }
            std::memcpy(scratch.src, texels, sizeof(Color32) * n);
            Tint(scratch.src, n, pl.flat);
            if (paint.blend == Blend::Replace)
                std::memcpy(dst, scratch.src, sizeof(Color32) * n);
            else
                BlendOver(dst, scratch.src, n);
            continue;
        }
        const bool rowInside = iy >= 0 && iy <= t.height - 1 - reach;
        st.a = rowInside ? a : n;
        st.b = rowInside ? b : n;
        FetchSteps(t, st, n, scratch.src);
        Tint(scratch.src, n, pl.flat);
        if (paint.blend == Blend::Replace) {
            std::memcpy(target.Row(j) + i0, scratch.src, sizeof(Color32) * n);
        } else {
            BlendOver(target.Row(j) + i0, scratch.src, n);
        }
    }
    return true;
}

void DrawPlanedTriangle(const Surface& target, const Vertex& a, const Vertex& b, const Vertex& c,
                        const Planes& pl, const Paint& paint) {
    ForEachTriangleSpan(target.width, target.height, Fixed{Snap(a.x), Snap(a.y)}, Fixed{Snap(b.x), Snap(b.y)},
                        Fixed{Snap(c.x), Snap(c.y)},
                        [&](int y, int x0, int x1) { ShadeSpan(target, y, x0, x1 - x0, pl, paint); });
}

// An axis-aligned rectangle whose attributes are affine over it.
bool IsAffineRect(const std::array<Vertex, 4>& q) {
    const bool rect = (q[0].x == q[1].x && q[1].y == q[2].y && q[2].x == q[3].x && q[3].y == q[0].y) ||
                      (q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x);
    if (!rect) return false;
    auto affine = [&](float Vertex::*f) { return q[0].*f + q[2].*f == q[1].*f + q[3].*f; };
    auto affineC = [&](float Color::*f) {
        return q[0].color.*f + q[2].color.*f == q[1].color.*f + q[3].color.*f;
    };
    return affine(&Vertex::u) && affine(&Vertex::v) && affineC(&Color::r) && affineC(&Color::g) &&
           affineC(&Color::b) && affineC(&Color::a);
}

}  // namespace

Color32 ToColor32(const Color& c) {
    return Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Color32 BlendSourceOver(Color32 src, Color32 dst) {
    BlendOver(&dst, &src, 1);
    return dst;
}

void BlendSourceOver(Color32* dst, const Color32* src, int count) {
    if (dst && src && count > 0) BlendOver(dst, src, count);
}

Color32 Sample(const TextureView& texture, float u, float v) {
    if (!texture.Valid()) return Color32{255, 255, 255, 255};
    Color32 out;
    Fetch(texture, u, v, 0.0f, 0.0f, 1, &out);
    return out;
}

void Clear(const Surface& target, Color32 color) {
    if (!Usable(target) || bands::KeepClear(target, color)) return;
    if (const bands::Rows& rows = bands::Current(); rows.begin > 0 || rows.end < target.height) {
        for (int y = std::max(0, rows.begin); y < std::min(target.height, rows.end); ++y)
            std::fill(target.Row(y), target.Row(y) + target.width, color);
        return;
    }
    // Two pixels per store: a Color32 fill does not vectorise.
    const long n = static_cast<long>(target.width) * target.height;
    std::uint32_t one;
    std::memcpy(&one, &color, 4);
    const std::uint64_t two = (static_cast<std::uint64_t>(one) << 32) | one;
    long i = 0;
    if (reinterpret_cast<std::uintptr_t>(target.pixels) % 8 == 0) {
        auto* wide = reinterpret_cast<std::uint64_t*>(target.pixels);
        std::fill(wide, wide + n / 2, two);
        i = n / 2 * 2;
    }
    std::fill(target.pixels + i, target.pixels + n, color);
}

void DrawTriangle(const Surface& target, const Vertex& a, const Vertex& b, const Vertex& c,
                  const Paint& paint) {
    if (!Usable(target) || bands::KeepTriangle(target, a, b, c, paint)) return;
    Planes pl;
    if (!SetUpPlanes(a, b, c, pl)) return;
    DrawPlanedTriangle(target, a, b, c, pl, paint);
}

void DrawQuad(const Surface& target, const std::array<Vertex, 4>& q, const Paint& paint) {
    if (!Usable(target) || bands::KeepQuad(target, q, paint)) return;
    if (!IsAffineRect(q)) {
        DrawTriangle(target, q[0], q[1], q[2], paint);
        DrawTriangle(target, q[0], q[2], q[3], paint);
        return;
    }
    Planes pl;
    if (!SetUpPlanes(q[0], q[1], q[2], pl)) return;
    const std::int64_t x0 = Snap(std::min(q[0].x, q[2].x)), x1 = Snap(std::max(q[0].x, q[2].x));
    const std::int64_t y0 = Snap(std::min(q[0].y, q[2].y)), y1 = Snap(std::max(q[0].y, q[2].y));
    const std::int64_t iBegin = std::max<std::int64_t>(0, CeilDiv(x0 - kHalf, kSub));
    const std::int64_t iEnd = std::min<std::int64_t>(target.width, CeilDiv(x1 - kHalf, kSub));
    const std::int64_t jBegin = std::max<std::int64_t>(0, CeilDiv(y0 - kHalf, kSub));
    const std::int64_t jEnd = std::min<std::int64_t>(target.height, CeilDiv(y1 - kHalf, kSub));
    if (iBegin >= iEnd || jBegin >= jEnd) return;
    if (DrawDirectRect(target, static_cast<int>(iBegin), static_cast<int>(iEnd), static_cast<int>(jBegin),
                       static_cast<int>(jEnd), pl, paint) ||
        DrawBrushRect(target, static_cast<int>(iBegin), static_cast<int>(iEnd), static_cast<int>(jBegin),
                      static_cast<int>(jEnd), pl, paint) ||
        DrawTintedRect(target, static_cast<int>(iBegin), static_cast<int>(iEnd), static_cast<int>(jBegin),
                       static_cast<int>(jEnd), pl, paint))
        return;
    constexpr int kAhead = 4;
    const auto [r0, r1] = BandRows(static_cast<int>(jBegin), static_cast<int>(jEnd));
    for (std::int64_t j = r0; j < r0 + kAhead && j < r1; ++j) PrefetchRow(target, j, iBegin, iEnd);
    for (std::int64_t j = r0; j < r1; ++j) {
        if (j + kAhead < r1) PrefetchRow(target, j + kAhead, iBegin, iEnd);
        ShadeSpan(target, static_cast<int>(j), static_cast<int>(iBegin), static_cast<int>(iEnd - iBegin), pl,
                  paint);
    }
}

void DrawTexturedQuad(const Surface& target, const std::array<Vector2, 4>& corners, UvRect uv, Color color,
                      const TextureView& texture, Blend blend) {
    const float us[4] = {uv.u0, uv.u0, uv.u1, uv.u1};
    const float vs[4] = {uv.v0, uv.v1, uv.v1, uv.v0};
    std::array<Vertex, 4> q;
    for (int i = 0; i < 4; ++i) q[i] = Vertex{corners[i].x, corners[i].y, us[i], vs[i], color};
    Paint paint;
    paint.texture = texture;
    paint.blend = blend;
    DrawQuad(target, q, paint);
}

void DrawLine(const Surface& target, const Vertex& a, const Vertex& b, const Paint& paint) {
    if (!Usable(target) || bands::KeepLine(target, a, b, paint)) return;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    const float ax = std::clamp(a.x, -kMaxCoord, kMaxCoord), ay = std::clamp(a.y, -kMaxCoord, kMaxCoord);
    const float bx = std::clamp(b.x, -kMaxCoord, kMaxCoord), by = std::clamp(b.y, -kMaxCoord, kMaxCoord);
    const long x0 = static_cast<long>(std::floor(ax)), y0 = static_cast<long>(std::floor(ay));
    const long x1 = static_cast<long>(std::floor(bx)), y1 = static_cast<long>(std::floor(by));
    const long steps = std::max(std::labs(x1 - x0), std::labs(y1 - y0));
    for (long s = 0; s <= steps; ++s) {
        const float t = steps == 0 ? 0.0f : static_cast<float>(s) / static_cast<float>(steps);
        const long x = x0 + std::lround(static_cast<double>(x1 - x0) * s / std::max(steps, 1L));
        const long y = y0 + std::lround(static_cast<double>(y1 - y0) * s / std::max(steps, 1L));
        if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
        if (y < bands::Current().begin || y >= bands::Current().end) continue;
        auto lerp = [t](float p, float q) { return p + (q - p) * t; };
        // A one-pixel span with flat attributes at this point of the line.
        Planes pl;
        pl.x0 = static_cast<float>(x) + 0.5f;
        pl.y0 = static_cast<float>(y) + 0.5f;
        pl.base[0] = lerp(a.u, b.u);
        pl.base[1] = lerp(a.v, b.v);
        pl.flat = ToColor32(Color{lerp(a.color.r, b.color.r), lerp(a.color.g, b.color.g),
                                  lerp(a.color.b, b.color.b), lerp(a.color.a, b.color.a)});
        ShadeSpan(target, static_cast<int>(y), static_cast<int>(x), 1, pl, paint);
    }
}

}  // namespace engine::raster
