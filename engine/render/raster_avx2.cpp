// The AVX2 kernels, built for any x86-64 and picked at run time.
#include "engine/render/raster_kernels.h"

#if defined(TIBBY_RASTER_AVX2)
#include <immintrin.h>

#include <cstring>
#include <type_traits>

namespace engine::raster::detail {

// AVX2 is picked at run time; the builds stay for any x86-64.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

namespace {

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

}  // namespace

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

namespace {

// Mix of eight pixels from their 2 x 2 footprints: q[k] holds pixel k's texels as
// (x, y) (x+1, y) (x, y+1) (x+1, y+1), w[k] = (256 - fx) | fx << 16 and fy[k] its weights.
// The horizontal sums are exact in 32 bits; the vertical step is bottom * 256 + (top - bottom) * fy,
// the same integer as Mix.
template <int k>
TIBBY_AVX2 __m256i MixPairAvx2(const __m128i q[8], __m256i w, __m256i fy) {
    // Each row's two texels side by side per channel, widened to 16 bits.
    const __m256i lower = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1, 1,
                                           -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i upper = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1, 12,
                                           -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    const __m256i half = _mm256_set1_epi32(1 << 15);
    // Pixel k in the low lane, pixel k + 4 in the high one: the packs below then keep the order.
    const __m256i quad = _mm256_set_m128i(q[k + 4], q[k]);
    const __m256i wk = _mm256_shuffle_epi32(w, k * 0x55), fk = _mm256_shuffle_epi32(fy, k * 0x55);
    const __m256i bottom = _mm256_madd_epi16(_mm256_shuffle_epi8(quad, lower), wk);
    const __m256i top = _mm256_madd_epi16(_mm256_shuffle_epi8(quad, upper), wk);
    const __m256i sum =
        _mm256_add_epi32(_mm256_slli_epi32(bottom, 8), _mm256_mullo_epi32(_mm256_sub_epi32(top, bottom), fk));
    return _mm256_srli_epi32(_mm256_add_epi32(sum, half), 16);
}

// Mix of eight pixels from their 2 x 2 footprints: q[k] holds pixel k's texels as
// (x, y) (x+1, y) (x, y+1) (x+1, y+1), w = (256 - fx) | fx << 16 and fy its weights.
// The horizontal sums are exact in 32 bits; the vertical step is bottom * 256 + (top - bottom) * fy,
// the same integer as Mix.
TIBBY_AVX2 __m256i MixEightAvx2(const __m128i q[8], __m256i w, __m256i fy) {
    const __m256i a = _mm256_packs_epi32(MixPairAvx2<0>(q, w, fy), MixPairAvx2<1>(q, w, fy));
    const __m256i b = _mm256_packs_epi32(MixPairAvx2<2>(q, w, fy), MixPairAvx2<3>(q, w, fy));
    return _mm256_packus_epi16(a, b);
}

// All eight pixels opaque: source-over gives the source itself.
TIBBY_AVX2 bool Opaque(__m256i pixels) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(pixels, alphas), alphas)) == -1;
}

// Source-over of four pixels as 16-bit channels over the target's four d (the same layout):
// BlendOver's sums exactly (an opaque source gives itself, a clear one the target).
TIBBY_AVX2 __m256i OverWordsAvx2(__m256i s, __m256i d) {
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7,
                                            6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i alphaLane = _mm256_set1_epi64x(static_cast<long long>(0x00FF000000000000ull));
    const __m256i a = _mm256_shuffle_epi8(s, spread);
    return Div255Avx2(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(s, alphaLane), a),
                                       _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a))));
}
TIBBY_AVX2 __m256i OverWideAvx2(__m256i s, const Color32* d) {
    return OverWordsAvx2(s, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d))));
}

// Mix of eight pixels at a time, each at its own texel position (turned or scaled quads): U, V in
// 16.16 texels, every 2 x 2 footprint inside the texture, each read as two 8-byte loads (one per
// texel row; gathers are slower here). A ragged end is the last eight again. Over: blended over
// out as it goes, eights whose footprints are all clear left as they are, and a ragged end blended
// only where the pixels are new.
template <bool Over>
TIBBY_AVX2 int BilinearStepsKernel(const Color32* px, int w, std::int64_t U, std::int64_t V, std::int64_t dU,
                                   std::int64_t dV, int count, Color32* out) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 24;
    if (w >= 32768 || dU >= kLimit || dU <= -kLimit || dV >= kLimit || dV <= -kLimit || count < 8) return 0;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i stepU = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(dU)));
    const __m256i stepV = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(dV)));
    const __m256i byte = _mm256_set1_epi32(255), full = _mm256_set1_epi32(256), zero = _mm256_setzero_si256();
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(Over ? 0xFF000000u : 0xFFFFFFFFu));
    // Unsigned indices and a base for the upper row keep each load one instruction.
    alignas(32) std::uint32_t index[8];
    const Color32* above = px + w;
    __m128i q[8];
    int k = 0;
    __m256i fresh = _mm256_set1_epi32(-1);
    // Positions step on in 32-bit lanes: their low 32 bits are those of the 64-bit walk.
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(U)), stepU);
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(V)), stepV);
    const __m256i eightU = _mm256_set1_epi32(static_cast<int>(dU * 8)), eightV = _mm256_set1_epi32(static_cast<int>(dV * 8));
    for (bool last = false; k < count; k += 8, u = _mm256_add_epi32(u, eightU), v = _mm256_add_epi32(v, eightV)) {
        if (k + 8 > count) {
            if (last) break;
            fresh = _mm256_cmpgt_epi32(lanes, _mm256_set1_epi32(7 - (count - k)));
            k = count - 8;
            last = true;
            u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(U + dU * k)), stepU);
            v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(V + dV * k)), stepV);
        }
        const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16), _mm256_set1_epi32(w)),
                                             _mm256_srai_epi32(u, 16));
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), idx);
        for (int j = 0; j < 8; ++j)
            q[j] = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + index[j])),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(above + index[j])));
        // Clear footprints: over a target nothing changes; written, they mix to all zeros.
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(q[0], q[1]), _mm_or_si128(q[2], q[3])),
                                         _mm_or_si128(_mm_or_si128(q[4], q[5]), _mm_or_si128(q[6], q[7])));
        if (_mm_testz_si128(any, alphas)) {
            if (!Over) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), zero);
            continue;
        }
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(u, 8), byte);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
        const __m256i weights = _mm256_or_si256(_mm256_sub_epi32(full, fx), _mm256_slli_epi32(fx, 16));
        // 16-bit pixels 0 1 | 4 5 and 2 3 | 6 7: the layout of the target's bytes unpacked.
        const __m256i a = _mm256_packs_epi32(MixPairAvx2<0>(q, weights, fy), MixPairAvx2<1>(q, weights, fy));
        const __m256i b = _mm256_packs_epi32(MixPairAvx2<2>(q, weights, fy), MixPairAvx2<3>(q, weights, fy));
        const __m256i mixed = _mm256_packus_epi16(a, b);
        if (!Over) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), mixed);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k));
        const __m256i over = Opaque(mixed) ? mixed
                                           : _mm256_packus_epi16(OverWordsAvx2(a, _mm256_unpacklo_epi8(d, zero)),
                                                                 OverWordsAvx2(b, _mm256_unpackhi_epi8(d, zero)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_blendv_epi8(d, over, fresh));
    }
    return count;
}

}  // namespace

__attribute__((target("avx2"))) int BilinearStepsAvx2(const Color32* px, int w, std::int64_t U,
                                                      std::int64_t V, std::int64_t dU, std::int64_t dV,
                                                      int count, Color32* out) {
    return BilinearStepsKernel<false>(px, w, U, V, dU, dV, count, out);
}

__attribute__((target("avx2"))) int BilinearStepsOverAvx2(const Color32* px, int w, std::int64_t U,
                                                          std::int64_t V, std::int64_t dU, std::int64_t dV,
                                                          int count, Color32* dst) {
    return BilinearStepsKernel<true>(px, w, U, V, dU, dV, count, dst);
}

namespace {

// Four texels of the vertical mix.
TIBBY_AVX2 void VerticalFourAvx2(const Color32* r0, const Color32* r1, __m256i gy, __m256i wy, std::uint16_t* to) {
    const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0)));
    const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1)));
    const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(a, gy), _mm256_mullo_epi16(b, wy));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_xor_si256(v, _mm256_set1_epi16(static_cast<short>(0x8000))));
}

// Pixels i and i + 4 of a block of eight from their columns of the vertical mix.
template <int i>
TIBBY_AVX2 __m256i HorizontalPairAvx2(const std::uint16_t* mixed, const int* column, __m256i w) {
    const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                           10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i both =
        _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 4 * column[i + 4])),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 4 * column[i])));
    const __m256i h = _mm256_madd_epi16(_mm256_shuffle_epi8(both, order), _mm256_shuffle_epi32(w, i * 0x55));
    return _mm256_srli_epi32(_mm256_add_epi32(h, _mm256_set1_epi32(32768 * 256 + 32768)), 16);
}

}  // namespace

// Mix of pixels that all read the same two texel rows (scaled, unturned spans): the vertical
// mix is made once per texel of the run, v = p0 * (256 - fy) + p1 * fy (exact in 16 bits, kept
// offset by 32768 for the signed multiply-add), then each pixel mixes two neighbours of v
// horizontally. The sum is the same integer as Mix.
__attribute__((target("avx2"))) int BilinearRowAvx2(const Color32* r0, const Color32* r1, int fy, int span,
                                                    std::int64_t U, std::int64_t dU, int count,
                                                    std::uint16_t* mixed, Color32* out) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 24;
    if (dU >= kLimit || dU <= -kLimit || count < 8) return 0;
    const __m256i gy = _mm256_set1_epi16(static_cast<short>(256 - fy)), wy = _mm256_set1_epi16(static_cast<short>(fy));
    int j = 0;
    for (; j + 4 <= span; j += 4) VerticalFourAvx2(r0 + j, r1 + j, gy, wy, mixed + 4 * j);
    if (j < span && span >= 4) {
        VerticalFourAvx2(r0 + span - 4, r1 + span - 4, gy, wy, mixed + 4 * (span - 4));  // not past the row
    } else {
        for (; j < span; ++j)
            for (int c = 0; c < 4; ++c) {
                const int v = reinterpret_cast<const std::uint8_t*>(r0 + j)[c] * (256 - fy) +
                              reinterpret_cast<const std::uint8_t*>(r1 + j)[c] * fy;
                mixed[4 * j + c] = static_cast<std::uint16_t>(v ^ 0x8000);
            }
    }
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i stepU = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(dU)));
    const __m256i byte = _mm256_set1_epi32(255), full = _mm256_set1_epi32(256);
    alignas(32) int column[8];
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(U + dU * k)), stepU);
        _mm256_store_si256(reinterpret_cast<__m256i*>(column), _mm256_srai_epi32(u, 16));
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(u, 8), byte);
        const __m256i w = _mm256_or_si256(_mm256_sub_epi32(full, fx), _mm256_slli_epi32(fx, 16));
        const __m256i lo = _mm256_packs_epi32(HorizontalPairAvx2<0>(mixed, column, w),
                                              HorizontalPairAvx2<1>(mixed, column, w));
        const __m256i hi = _mm256_packs_epi32(HorizontalPairAvx2<2>(mixed, column, w),
                                              HorizontalPairAvx2<3>(mixed, column, w));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(lo, hi));
    }
    return k;
}

// The same mix over footprints already fetched (the wrapped texels at a span's ends).
__attribute__((target("avx2"))) int MixQuadsAvx2(const Color32* quads, const int* fx, const int* fy, int count,
                                                 Color32* out) {
    const __m256i full = _mm256_set1_epi32(256);
    __m128i q[8];
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        for (int j = 0; j < 8; ++j) q[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(quads + 4 * (k + j)));
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fx + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fy + k));
        const __m256i weights = _mm256_or_si256(_mm256_sub_epi32(full, x), _mm256_slli_epi32(x, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), MixEightAvx2(q, weights, y));
    }
    return k;
}

namespace {

// Alphas of eight pixels in 32-bit lanes.
TIBBY_AVX2 __m256i AlphasAvx2(const Color32* p) {
    return _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), 24);
}

}  // namespace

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

namespace {

// Source-over of eight pixels; transparent ones leave the target as it is and opaque ones
// replace it, exactly as the arithmetic would.
TIBBY_AVX2 void BlendEightAvx2(Color32* dst, __m256i s) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i alphaLane = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i spread = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3,
                                            3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i alpha = _mm256_and_si256(s, alphaLane);
    if (_mm256_testz_si256(alpha, alpha)) return;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaLane)) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);
        return;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    const __m256i a = _mm256_shuffle_epi8(s, spread);
    const __m256i c = _mm256_or_si256(s, alphaLane);
    const __m256i aLo = _mm256_unpacklo_epi8(a, zero), aHi = _mm256_unpackhi_epi8(a, zero);
    const __m256i lo =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(c, zero), aLo),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(full, aLo)));
    const __m256i hi =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(c, zero), aHi),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(full, aHi)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_packus_epi16(Div255Avx2(lo), Div255Avx2(hi)));
}

}  // namespace

// BlendOver eight at a time.
__attribute__((target("avx2"))) int BlendOverAvx2(Color32* __restrict dst, const Color32* __restrict src,
                                                  int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) BlendEightAvx2(dst + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    return i;
}

namespace {

// The horizontal sums of two pixels, one per lane, from the texel pairs at p and q.
TIBBY_AVX2 __m256i HorizontalTwoAvx2(const Color32* p, const Color32* q, const std::uint32_t* w) {
    const __m256i order = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1,
                                           1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i texels =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), 1);
    return _mm256_madd_epi16(_mm256_shuffle_epi8(texels, order), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)));
}

}  // namespace

// The horizontal half of the mix for one texel row, four pixels at a time: pixel p reads texels
// x[p] and x[p] + 1, both in the row, with its weights (256 - fx) | fx << 16 laid out as
// HorizontalWeights does. The sums are exact: at most 255 * 256.
__attribute__((target("avx2"))) int HorizontalRowAvx2(const Color32* row, const int* x,
                                                      const std::uint32_t* weights, int count,
                                                      std::uint16_t* sums) {
    int p = 0;
    for (; p + 4 <= count; p += 4, weights += 16) {
        const __m256i a = HorizontalTwoAvx2(row + x[p], row + x[p + 2], weights);
        const __m256i b = HorizontalTwoAvx2(row + x[p + 1], row + x[p + 3], weights + 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * p), _mm256_packus_epi32(a, b));
    }
    return p;
}

void HorizontalWeights(const int* fx, int count, std::uint32_t* weights) {
    auto weight = [&](int p) { return static_cast<std::uint32_t>(256 - fx[p]) | static_cast<std::uint32_t>(fx[p]) << 16; };
    for (int p = 0; p + 4 <= count; p += 4, weights += 16) {
        const int lanes[4] = {p, p + 2, p + 1, p + 3};
        for (int l = 0; l < 4; ++l)
            for (int k = 0; k < 4; ++k) weights[4 * l + k] = weight(lanes[l]);
    }
}

// The vertical half: (h0 * (256 - fy) + h1 * fy + 2^15) >> 16 per channel, the same integer as the
// whole mix, eight pixels at a time; blended over out (over) or written to it.
__attribute__((target("avx2"))) int VerticalMixAvx2(const std::uint16_t* h0, const std::uint16_t* h1, int fy,
                                                    int count, Color32* out, bool over) {
    const __m256i wy = _mm256_set1_epi32((fy << 16) | (256 - fy));
    const __m256i alphas = _mm256_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h0 + 4 * k));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h0 + 4 * k + 16));
        const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h1 + 4 * k));
        const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h1 + 4 * k + 16));
        if (over && _mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(b0, b1), _mm256_or_si256(t0, t1)), alphas))
            continue;  // clear texels mix to alpha 0, which leaves the target as it is
        const __m256i lo = VerticalAvx2(b0, t0, wy), hi = VerticalAvx2(b1, t1, wy);
        const __m256i mixed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        if (over && !Opaque(mixed))
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                                _mm256_permute4x64_epi64(
                                    _mm256_packus_epi16(OverWideAvx2(lo, out + k), OverWideAvx2(hi, out + k + 4)), 0xD8));
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), mixed);
    }
    return k;
}

}  // namespace engine::raster::detail
#endif
