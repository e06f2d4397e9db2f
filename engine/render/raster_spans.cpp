// Spans are shaded in chunks through small stage loops (fetch, tint, shade,
// blend) over per-thread buffers, so the inner loops stay branch-light and
// free of allocation; runs of texels drawn one-to-one skip the buffers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/render/raster.h"
#include "engine/render/raster_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::raster::detail {

// Maps any texel index into 0..n-1; n must be positive. With n = 4, index -1 becomes 0 under
// Clamp, 0 under Mirror and 3 under Repeat, while index 5 becomes 3, 2 and 1.
int WrapIndex(std::int64_t i, int n, Wrap wrap) {
    switch (wrap) {
        case Wrap::Clamp:
            return i < 0 ? 0 : (i >= n ? n - 1 : static_cast<int>(i));
        case Wrap::Mirror: {
            // A mirrored texture repeats every 2n texels, with the second half running backwards.
            // The edge texel shows twice: for n = 4, both 3 and 4 give 3.
            std::int64_t p = 2 * static_cast<std::int64_t>(n);
            std::int64_t m = i % p;
            if (m < 0) m += p;
            return static_cast<int>(m < n ? m : p - 1 - m);
        }
        case Wrap::Repeat:
            break;
    }
    // The remainder takes the sign of i, so a negative one is moved up by n: -1 % 4 is -1, which
    // becomes 3.
    std::int64_t m = i % n;
    return static_cast<int>(m < 0 ? m + n : m);
}

namespace {

// Output of a fetch: whole texels, or their alpha alone (the brush pass).
inline void Put(Color32& out, const Color32& texel) {
    out = texel;
}
inline void Put(std::uint8_t& out, const Color32& texel) {
    out = texel.a;
}

// Bilinear mix of one channel, with fx and fy in 256ths. The four weights add up to 65536, and the
// added half rounds to nearest: 0 and 255 at fx = 128, fy = 0 give 8355840 + 32768, which shifts
// down to 128. The vector versions must give the same bytes, since one span can mix both.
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
// The alpha-only form, which saves the work on three channels that the brush pass does not use.
inline void PutMix(std::uint8_t& out, const Color32* p00, const Color32* p10, const Color32* p01,
                   const Color32* p11, int fx, int fy) {
    out = Mix(p00->a, p10->a, p01->a, p11->a, fx, fy);
}

// Alpha of one-texel-per-pixel bilinear samples, eight at a time, with the
// four weights fixed for the run: exactly Mix, as the sum is formed whole.
// r0[i..end] and r1[i..end] must exist. Returns the first pixel not done.
int BilinearAlphaRun(const Color32* r0, const Color32* r1, int fx, int fy, int i, int end,
                     std::uint8_t* out) {
#if defined(TIBBY_RASTER_AVX2)
    // Eight pixels are the least that let the tail be redone as a full block without starting
    // before i.
    if (HasAvx2() && end - i >= 8) {
        const int done = BilinearAlphaRunAvx2(r0, r1, fx, fy, i, end, out);
        // Repeating pixels is harmless because the inputs are the texel rows, not out.
        if (done < end) BilinearAlphaRunAvx2(r0, r1, fx, fy, end - 8, end, out);
        return end;
    }
#endif
#if defined(__SSE2__)
    // Returning i leaves the whole run to the caller's PutMix loop. For other fractions the
    // largest weight is 255 * 256 = 65280, which fits in 16 unsigned bits.
    if (fx == 0 && fy == 0) return i;  // a weight of 65536 does not fit; Mix copies
    // Weights above 32767 keep their bit pattern through the cast, and the unsigned high multiply
    // below reads them correctly.
    auto weight = [](int w) { return _mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(w))); };
    const __m128i w00 = weight((256 - fx) * (256 - fy)), w10 = weight(fx * (256 - fy));
    const __m128i w01 = weight((256 - fx) * fy), w11 = weight(fx * fy);
    // The shift brings alpha down to 0..255, so the signed pack cannot saturate.
    auto alphas = [](const Color32* p) {  // eight alphas as 16-bit lanes
        const __m128i lo = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 24);
        const __m128i hi = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), 24);
        return _mm_packs_epi32(lo, hi);
    };
    auto accumulate = [](__m128i alpha, __m128i w, __m128i& sumLo, __m128i& sumHi) {
        // The low and high halves of each 16 by 16 bit product are interleaved back into full
        // 32-bit products, so nothing is rounded before the final shift.
        const __m128i lo = _mm_mullo_epi16(alpha, w), hi = _mm_mulhi_epu16(alpha, w);
        sumLo = _mm_add_epi32(sumLo, _mm_unpacklo_epi16(lo, hi));
        sumHi = _mm_add_epi32(sumHi, _mm_unpackhi_epi16(lo, hi));
    };
    auto eight = [&](int k) {
        // Both sums start at the rounding half that Mix adds at its end.
        __m128i sumLo = _mm_set1_epi32(1 << 15), sumHi = sumLo;
        accumulate(alphas(r0 + k), w00, sumLo, sumHi);
        accumulate(alphas(r0 + k + 1), w10, sumLo, sumHi);
        accumulate(alphas(r1 + k), w01, sumLo, sumHi);
        accumulate(alphas(r1 + k + 1), w11, sumLo, sumHi);
        const __m128i words = _mm_packs_epi32(_mm_srli_epi32(sumLo, 16), _mm_srli_epi32(sumHi, 16));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
    };
    // With fewer than eight pixels there is no full block to fall back on, so nothing is done and
    // the caller mixes them singly.
    if (end - i < 8) return i;
    for (; i + 8 <= end; i += 8) eight(i);
    if (i < end) eight(end - 8);  // the last eight again rather than a scalar tail
    return end;
#else
    (void)r0, (void)r1, (void)fx, (void)fy, (void)end, (void)out;
#endif
    return i;
}

#if defined(__SSE2__)
// The same four at a time.
int BilinearRunSse2(const Color32* r0, const Color32* r1, int fx, int fy, int run, Color32* out) {
    const __m128i zero = _mm_setzero_si128();
    // Each row's sum is at most 255 * 256 = 65280, so the horizontal step fits in unsigned 16-bit
    // lanes.
    const __m128i gx = _mm_set1_epi16(static_cast<short>(256 - fx)),
                  wx = _mm_set1_epi16(static_cast<short>(fx));
    // The low half holds the weight of the bottom row and the high half that of the top row,
    // matching the order in which vertical interleaves them for the multiply-add.
    const __m128i wy = _mm_set1_epi32((fy << 16) | (256 - fy));
    // The multiply-add takes signed lanes, so flipping the top bit lowers each value by 32768 to
    // bring it into signed range.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    // Puts back what the flip took away, 32768 times weights that total 256, and adds the rounding
    // half. For a full 65280 in both rows: 32512 * 256 = 8323072, plus 8421376 is 16744448, which
    // shifts down to 255.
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
    // Only whole blocks of four are done, and the count done is returned. Each row must hold run +
    // 1 texels, because the last pixel also reads its right neighbour.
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
    // The left texel is weighted by g and the right by f, then the upper half is folded onto the
    // lower to add the two.
    auto horizontal = [&](__m128i pair) {
        const __m128i x = _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero), wx);
        return _mm_add_epi16(x, _mm_srli_si128(x, 8));
    };
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i b = _mm_xor_si128(horizontal(row0), flip), t = _mm_xor_si128(horizontal(row1), flip);
    __m128i r = _mm_madd_epi16(_mm_unpacklo_epi16(b, t), _mm_set1_epi32((fy << 16) | (256 - fy)));
    // The same undoing of the flip, with rounding, as in BilinearRunSse2.
    r = _mm_srli_epi32(_mm_add_epi32(r, _mm_set1_epi32(32768 * 256 + 32768)), 16);
    r = _mm_packs_epi32(r, r);
    // The four channels end up in the low four bytes, red lowest, and are taken apart in that
    // order.
    const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
    return Color32{static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
                   static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24)};
}
// For texels that need not be neighbours in memory, as happens when a column wraps. The left one
// goes into the low four bytes, where MixPixelSse2 expects it.
inline __m128i PairOf(const Color32* left, const Color32* right) {
    std::int32_t l, r;
    std::memcpy(&l, left, 4);
    std::memcpy(&r, right, 4);
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(l), _mm_cvtsi32_si128(r));
}
// Loads eight bytes at once, so p + 1 must be a texel of the same row; use it only where no
// wrapping is needed.
inline __m128i AdjacentPair(const Color32* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
#endif

// Whole pixels of a one-texel-per-pixel run; returns the first pixel not done.
// A ragged end is done as the last full block again (the same values land twice).
int BilinearRun(const Color32* r0, const Color32* r1, int fx, int fy, int run, Color32* out) {
#if defined(TIBBY_RASTER_AVX2)
    // As in BilinearAlphaRun, the tail can only be redone as a full block when the run holds at
    // least eight.
    if (HasAvx2() && run >= 8) {
        const int done = BilinearRunAvx2(r0, r1, fx, fy, run, out);
        // Rows and output move by the same amount, so each pixel keeps its own texels; the weights
        // are the same along the run.
        if (done < run) BilinearRunAvx2(r0 + run - 8, r1 + run - 8, fx, fy, 8, out + run - 8);
        return run;
    }
#endif
#if defined(__SSE2__)
    // Runs shorter than a block return 0 and are left to the caller's scalar loop.
    if (run < 4) return 0;
    const int done = BilinearRunSse2(r0, r1, fx, fy, run, out);
    // A run of 6 does pixels 0 to 3 and then 2 to 5, writing 2 and 3 twice with equal values.
    if (done < run) BilinearRunSse2(r0 + run - 4, r1 + run - 4, fx, fy, 4, out + run - 4);
    return run;
#else
    (void)r0, (void)r1, (void)fx, (void)fy, (void)run, (void)out;
    return 0;
#endif
}

}  // namespace

// Finds the pixels [*a, *b) of 0..n-1 whose 16.16 position P + i*dP has a whole part in lo..hi.
// With P at -1.5 texels, a step of one texel, lo = 0, hi = 3 and n = 8, the first is ceil(1.5) = 2
// and the last is 5, so the result is [2, 6).
void InsideRange(std::int64_t P, std::int64_t dP, int lo, int hi, int n, int* a, int* b) {
    // H is the last fixed-point value whose whole part is still hi, so both bounds are inclusive.
    const std::int64_t L = static_cast<std::int64_t>(lo) << 16,
                       H = (static_cast<std::int64_t>(hi + 1) << 16) - 1;
    const std::int64_t end = P + dP * (n - 1);
    // Positions move in one direction only, so if both ends are inside, everything between them is
    // too.
    if (hi >= lo && P >= L && P <= H && end >= L && end <= H) {  // the common case, without dividing
        *a = 0;
        *b = n;
        return;
    }
    std::int64_t first = 0, last = n - 1;
    // An empty texel range arises for bilinear sampling of a texture one texel wide or high, where
    // no texel has an inside neighbour on that axis.
    if (hi < lo) {
        first = 1, last = 0;
    } else if (dP == 0) {
        if (P < L || P > H) first = 1, last = 0;
    } else if (dP > 0) {
        // The lower bound is rounded up and the upper down, so both first and last are truly
        // inside.
        first = CeilDiv(L - P, dP);
        last = FloorDiv(H - P, dP);
    } else {
        // Walking backwards, the span enters at H and leaves at L, so the bounds swap roles and
        // the step is negated to keep the divisor positive.
        first = CeilDiv(P - H, -dP);
        last = FloorDiv(P - L, -dP);
    }
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, n - 1);
    // An empty result is reported as [0, 0).
    if (first > last) first = last = 0, last = -1;
    *a = static_cast<int>(first);
    *b = static_cast<int>(last + 1);
}

// Turns a span in 0..1 coordinates into a 16.16 walk over texels, plus the range [a, b) of pixels
// that can be read without wrapping on either axis.
Steps StepsOf(const TextureView& t, float u, float v, float du, float dv, int n) {
    const bool nearest = t.sampling == Sampling::Nearest;
    Steps st{
        ToFixed(u * t.width), ToFixed(v * t.height), ToFixed(du * t.width), ToFixed(dv * t.height), 0, 0};
    // Steps that drift less than 1/256 texel over the span are taken as exact,
    // so one-texel-per-pixel drawing at float positions takes the copy paths.
    if (std::abs(st.dU - kUnitStep) * (n - 1) < 256) st.dU = kUnitStep;
    // FetchSteps and ShadeSpan test dV against exactly 0 to tell turned spans from unturned ones.
    // Over 100 pixels a step of 2 units drifts 198 and is dropped, while 3 units drift 297 and
    // stay. For a single pixel n - 1 is 0, so whatever the step was, it is taken as exact.
    if (std::abs(st.dV) * (n - 1) < 256) st.dV = 0;
    if (!nearest) {  // texel centres sit at half-texel positions
        st.U -= 1 << 15;
        st.V -= 1 << 15;
    }
    // Bilinear sampling also reads the next column and row, so its first texel must stop one short
    // of the last.
    const int reach = nearest ? 0 : 1;
    int c, d;
    InsideRange(st.U, st.dU, 0, t.width - 1 - reach, n, &st.a, &st.b);
    InsideRange(st.V, st.dV, 0, t.height - 1 - reach, n, &c, &d);
    // A pixel is inside only if both its column and its row are, so the two ranges are
    // intersected.
    st.a = std::max(st.a, c);
    st.b = std::min(st.b, d);
    // With nothing inside, both limits go to n: the wrapped pass before a then covers the whole
    // span and the one after b covers none, so no pixel is done twice.
    if (st.a >= st.b) st.a = st.b = n;
    return st;
}

// The texels of a span when they are a plain run of one texture row (one
// texel per pixel, all inside, and for bilinear sampling both weights zero,
// which makes every mix its first texel exactly), else null.
const Color32* DirectTexels(const TextureView& t, float u, float v, float du, float dv, int n) {
    if (t.sampling == Sampling::Nearest) {
        const Steps st = StepsOf(t, u, v, du, dv, n);
        // For a plain run the whole span must be inside and stay on one row, one texel per pixel.
        if (st.a != 0 || st.b != n || st.dU != kUnitStep || st.dV != 0) return nullptr;
        return t.pixels + (st.V >> 16) * t.width + (st.U >> 16);
    }
    // The walk of StepsOf, without its reach: a texel of weight zero is never read. Turned and
    // scaled spans leave at the steps, before the rest is worked out.
    const std::int64_t dU = ToFixed(du * t.width), dV = ToFixed(dv * t.height);
    // The same drift limit as StepsOf, so both functions agree on which spans are one-to-one.
    if (std::abs(dU - kUnitStep) * (n - 1) >= 256 || std::abs(dV) * (n - 1) >= 256) return nullptr;
    std::int64_t U = ToFixed(u * t.width), V = ToFixed(v * t.height);
    U -= 1 << 15;
    V -= 1 << 15;
    // These eight bits are the weights FetchSteps would use; lower bits are dropped there as well,
    // so they may be nonzero here.
    if (((U >> 8) & 255) != 0 || ((V >> 8) & 255) != 0) return nullptr;
    const std::int64_t x = U >> 16, y = V >> 16;
    // The run may touch the last row and column, since neighbours of weight zero are not needed.
    // With x = 2 and n = 6, a width of 8 is just enough.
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
    // The span falls into three parts: [0, a) and [b, n) need wrapping, and [a, b) can read texels
    // directly.
    const int a = st.a, b = st.b;
    const Color32* px = t.pixels;

    // Indices inside the texture need no wrapping (the common case at a quad's rim).
    auto index = [&](std::int64_t i, int size) {
        return i >= 0 && i < size ? static_cast<int>(i) : WrapIndex(i, size, t.wrap);
    };
    auto wrapped = [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
            // Positions are worked out from i rather than added up, so the left and right ends can
            // be done separately and still land on the same walk.
            const std::int64_t Ui = U + dU * i, Vi = V + dV * i;
            // The shift rounds down, also below zero: -0.5 texel gives column -1 with weight 128,
            // halfway between columns -1 and 0.
            const std::int64_t ix = Ui >> 16, iy = Vi >> 16;
            const int x0 = index(ix, w);
            const long y0 = static_cast<long>(index(iy, h)) * w;
            if (nearest) {
                Put(out[i], px[y0 + x0]);
                continue;
            }
            // The neighbour is wrapped on its own, because it may be far from x0 in memory: under
            // Repeat, column 0 follows the last one.
            const int x1 = index(ix + 1, w);
            const long y1 = static_cast<long>(index(iy + 1, h)) * w;
            const int fx = static_cast<int>((Ui >> 8) & 255), fy = static_cast<int>((Vi >> 8) & 255);
#if defined(__SSE2__)
            // Only whole texels can use the vector mix; the alpha-only output falls through to
            // PutMix.
            if constexpr (std::is_same_v<Out, Color32>) {
                out[i] = MixPixelSse2(PairOf(px + y0 + x0, px + y0 + x1), PairOf(px + y1 + x0, px + y1 + x1),
                                      fx, fy);
                continue;
            }
#endif
            PutMix(out[i], px + y0 + x0, px + y0 + x1, px + y1 + x0, px + y1 + x1, fx, fy);
        }
    };
#if defined(TIBBY_RASTER_AVX2)
    if constexpr (std::is_same_v<Out, Color32>) {
        // Unturned scaled spans read two texel rows, wrapped once for the whole span: the vertical
        // mix is made per texel, and only pixels whose columns leave the texture wrap. (One texel
        // per pixel keeps its fixed weights below.)
        constexpr int kRowTexels = 2048;
        // Left at 0 when the span does not qualify, which makes the length test below fail.
        int ax = 0, bx = 0;
        // Only columns are tested here. The row is fixed for the span, so it can be wrapped once
        // even if it lies outside the texture.
        if (!nearest && dV == 0 && dU != kUnitStep && n >= 8) InsideRange(U, dU, 0, w - 2, n, &ax, &bx);
        const std::int64_t first = (U + dU * ax) >> 16, last = (U + dU * (bx - 1)) >> 16;
        // The smaller end is taken because dU may be negative. The 2 counts both ends and the
        // right neighbour: columns 10 to 14 need the 6 texels 10 to 15.
        const std::int64_t lo = std::min(first, last), span = std::max(first, last) - lo + 2;
        if (bx - ax >= 8 && span <= kRowTexels && HasAvx2()) {
            // Four 16-bit values per texel; the limit on span keeps the row within this buffer,
            // which each thread has for itself.
            thread_local std::uint16_t mixed[4 * (kRowTexels + 8)];
            const std::int64_t iy = V >> 16;
            const Color32* r0 = px + static_cast<long>(index(iy, h)) * w;
            // Wrapped apart from the first row, so it need not be the next row in memory.
            const Color32* r1 = px + static_cast<long>(index(iy + 1, h)) * w;
            const int fy = static_cast<int>((V >> 8) & 255);
            // The start position is made relative to lo, because the row pointers passed in
            // already begin there.
            const int done = BilinearRowAvx2(r0 + lo, r1 + lo, fy, static_cast<int>(span), U + dU * ax - (lo << 16),
                                             dU, bx - ax, mixed, out + ax);
            // Finishes the pixels whose columns wrap as well as those the vector pass left over,
            // with the same two rows and vertical weight.
            auto rest = [&](int i0, int i1) {
                for (int i = i0; i < i1; ++i) {
                    const std::int64_t Ui = U + dU * i, ix = Ui >> 16;
                    const int x0 = index(ix, w), x1 = index(ix + 1, w);
                    PutMix(out[i], r0 + x0, r0 + x1, r1 + x0, r1 + x1, static_cast<int>((Ui >> 8) & 255), fy);
                }
            };
            rest(0, ax);
            // Starts where the vector pass stopped, so its remainder and the right-hand end are
            // covered by one call.
            rest(ax + done, n);
            return;
        }
    }
#endif
    bool edgesDone = false;
#if defined(TIBBY_RASTER_AVX2)
    if constexpr (std::is_same_v<Out, Color32>) {
        // The wrapped footprints of both ends are fetched first, then mixed in one vector pass.
        if (!nearest && a + (n - b) >= 8 && n <= kChunk && HasAvx2()) {
            struct Edges {
                // Four texels per pixel in the order PutMix takes them, with the output index of
                // each kept in at. The check that n is at most kChunk keeps m within these arrays.
                Color32 quads[4 * kChunk];
                int fx[kChunk], fy[kChunk], at[kChunk];
                Color32 mixed[kChunk];
            };
            thread_local Edges e;
            int m = 0;
            auto fetch = [&](int i0, int i1) {
                // m carries on from the first call to the second, so both ends lie packed together
                // and can fill vectors that neither would fill alone.
                for (int i = i0; i < i1; ++i, ++m) {
                    const std::int64_t Ui = U + dU * i, Vi = V + dV * i;
                    const std::int64_t ix = Ui >> 16, iy = Vi >> 16;
                    const int x0 = index(ix, w), x1 = index(ix + 1, w);
                    const long y0 = static_cast<long>(index(iy, h)) * w, y1 = static_cast<long>(index(iy + 1, h)) * w;
                    Color32* q = e.quads + 4 * m;
                    q[0] = px[y0 + x0], q[1] = px[y0 + x1], q[2] = px[y1 + x0], q[3] = px[y1 + x1];
                    e.fx[m] = static_cast<int>((Ui >> 8) & 255);
                    e.fy[m] = static_cast<int>((Vi >> 8) & 255);
                    e.at[m] = i;
                }
            };
            fetch(0, a);
            fetch(b, n);
            int k = MixQuadsAvx2(e.quads, e.fx, e.fy, m, e.mixed);
            // Pixels the vector pass did not reach are mixed singly, from the same gathered
            // texels.
            for (; k < m; ++k) {
                const Color32* q = e.quads + 4 * k;
                PutMix(e.mixed[k], q, q + 1, q + 2, q + 3, e.fx[k], e.fy[k]);
            }
            // Puts each result back at its own pixel, leaving the gap between a and b for the
            // direct paths.
            for (k = 0; k < m; ++k) out[e.at[k]] = e.mixed[k];
            edgesDone = true;
        }
    }
#endif
    if (!edgesDone) wrapped(0, a);
    // The walk is moved on to pixel a, the first one whose texels need no wrapping.
    std::int64_t Ua = U + dU * a, Va = V + dV * a;
    if (nearest) {
        if (dV == 0 && dU == kUnitStep) {  // one texel per pixel: a straight copy
            const Color32* row = px + (Va >> 16) * w + (Ua >> 16);
            for (int i = a; i < b; ++i) Put(out[i], row[i - a]);
        } else if (dV == 0) {
            const Color32* row = px + (Va >> 16) * w;
            // The row is fixed, so only the column is stepped.
            for (int i = a; i < b; ++i, Ua += dU) Put(out[i], row[Ua >> 16]);
        } else {
            for (int i = a; i < b; ++i, Ua += dU, Va += dV) Put(out[i], px[(Va >> 16) * w + (Ua >> 16)]);
        }
    } else if (dV == 0 && dU == kUnitStep) {  // one texel per pixel: the weights stay the same
        // Texels of pixel a; pixel a + k reads columns k and k + 1 from here.
        const Color32* r0 = px + (Va >> 16) * w + (Ua >> 16);
        // The next row can be reached by adding w because StepsOf keeps bilinear pixels at least
        // one row short of the bottom of the texture array.
        const Color32* r1 = r0 + w;
        const int fx = static_cast<int>((Ua >> 8) & 255), fy = static_cast<int>((Va >> 8) & 255);
        const int run = b - a;
        int k = 0;
        if constexpr (std::is_same_v<Out, std::uint8_t>)
            k = BilinearAlphaRun(r0, r1, fx, fy, 0, run, out + a);
        else
            k = BilinearRun(r0, r1, fx, fy, run, out + a);
        // Covers whatever the run functions declined, such as short runs, zero weights in the SSE2
        // alpha version, or builds without vector code.
        for (; k < run; ++k) PutMix(out[a + k], r0 + k, r0 + k + 1, r1 + k, r1 + k + 1, fx, fy);
    } else {
        int i = a;
#if defined(TIBBY_RASTER_AVX2)
        if constexpr (std::is_same_v<Out, Color32>) {
            if (HasAvx2()) {
                const int done = BilinearStepsAvx2(px, w, Ua, Va, dU, dV, b - a, out + a);
                // The index and both positions advance by the same count, so the loop below
                // resumes at the right texel.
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
                // Inside the texture both neighbours are adjacent in memory, so each pair is a
                // single load.
                out[i] = MixPixelSse2(AdjacentPair(p00), AdjacentPair(p00 + w), fx, fy);
                continue;
            }
#endif
            PutMix(out[i], p00, p00 + 1, p00 + w, p00 + w + 1, fx, fy);
        }
    }
    if (!edgesDone) wrapped(b, n);
}

template <class Out>
void Fetch(const TextureView& t, float u, float v, float du, float dv, int n, Out* out) {
    FetchSteps(t, StepsOf(t, u, v, du, dv, n), n, out);
}

// The template bodies live in this file, so the two output types used elsewhere have to be
// instantiated here.
template void FetchSteps<Color32>(const TextureView&, const Steps&, int, Color32*);
template void FetchSteps<std::uint8_t>(const TextureView&, const Steps&, int, std::uint8_t*);
template void Fetch<Color32>(const TextureView&, float, float, float, float, int, Color32*);
template void Fetch<std::uint8_t>(const TextureView&, float, float, float, float, int, std::uint8_t*);

// Finds how texture coordinates and colour change per pixel in x and y across a triangle. For
// corners (0,0), (4,0), (0,2) with u of 0, 1, 0, det is 8, dx is 1 * 2 / 8 = 0.25 and dy is 0. On
// false, p is left untouched.
bool SetUpPlanes(const Vertex& a, const Vertex& b, const Vertex& c, Planes& p) {
    const float e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
    const float det = e1x * e2y - e2x * e1y;
    // Zero means the corners lie on one line, which would divide by zero below; the finite test
    // also stops NaN corners and overflow.
    if (det == 0.0f || !std::isfinite(det)) return false;
    // The order is a contract with ShadeSpan: 0 and 1 are the texture coordinates, 2 to 5 the
    // colour channels.
    const float fa[6] = {a.u, a.v, a.color.r, a.color.g, a.color.b, a.color.a};
    const float fb[6] = {b.u, b.v, b.color.r, b.color.g, b.color.b, b.color.a};
    const float fc[6] = {c.u, c.v, c.color.r, c.color.g, c.color.b, c.color.a};
    // The planes are anchored at corner a, so base holds its attributes and later offsets are
    // measured from it.
    p.x0 = a.x;
    p.y0 = a.y;
    for (int k = 0; k < 6; ++k) {
        const float d1 = fb[k] - fa[k], d2 = fc[k] - fa[k];
        p.base[k] = fa[k];
        p.dx[k] = (d1 * e2y - d2 * e1y) / det;
        p.dy[k] = (d2 * e1x - d1 * e2x) / det;
    }
    const Color32 ca = ToColor32(a.color);
    // Compared after conversion to bytes, so colours that differ by less than a byte step can
    // count as flat. The value in flat stands for the whole triangle only when flatColor is true.
    p.flatColor = ca == ToColor32(b.color) && ca == ToColor32(c.color);
    p.flat = ca;
    return true;
}

namespace {

#if defined(__SSE2__)
// round(x / 255) on eight 16-bit lanes, x <= 255 * 255.
inline __m128i Div255x8(__m128i x) {
    // ((x + 128) * 257) >> 16, the same rounding as Div255.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
// Each pixel's alpha byte copied to its four bytes.
inline __m128i SpreadAlpha(__m128i px) {
    // Alpha is moved to the lowest byte, doubled to two bytes, then doubled again to four.
    __m128i a = _mm_srli_epi32(px, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}
// c*a + d*(255-a) per channel, as bytes.
inline __m128i Lerp255(__m128i c, __m128i d, __m128i a) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i aLo = _mm_unpacklo_epi8(a, zero), aHi = _mm_unpackhi_epi8(a, zero);
    // The two weights add up to 255, so the sum is at most 255 * 255 = 65025 and does not overflow
    // its 16-bit lane.
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), aLo),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, aLo)));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), aHi),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, aHi)));
    return _mm_packus_epi16(Div255x8(lo), Div255x8(hi));
}
// White at alpha a over d: a + d*(255-a)/255 per channel (the sum never exceeds 255).
inline __m128i WhiteOver(__m128i d, __m128i a) {
    const __m128i zero = _mm_setzero_si128();
    // Flipping the bits of a byte gives 255 minus it.
    const __m128i ia = _mm_xor_si128(a, _mm_set1_epi8(static_cast<char>(0xFF)));
    const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(ia, zero));
    const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(ia, zero));
    return _mm_add_epi8(a, _mm_packus_epi16(Div255x8(lo), Div255x8(hi)));
}
#endif

}  // namespace

// Multiplies each channel, alpha included, by the tint over 255, in place. A channel of 200 tinted
// by 128 becomes 25600 / 255, rounded to 100. White would change nothing, hence the early return.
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
    // Finishes the last few pixels, or the whole span without SSE2, with the same rounding.
    for (; i < n; ++i) {
        p[i].r = static_cast<std::uint8_t>(Div255(p[i].r * c.r));
        p[i].g = static_cast<std::uint8_t>(Div255(p[i].g * c.g));
        p[i].b = static_cast<std::uint8_t>(Div255(p[i].b * c.b));
        p[i].a = static_cast<std::uint8_t>(Div255(p[i].a * c.a));
    }
}

namespace {

// As Tint, but with a colour per pixel, for spans whose corner colours differ. The buffer c must
// hold n entries.
void TintBuffer(Color32* p, int n, const Color32* c) {
    for (int i = 0; i < n; ++i) {
        p[i].r = static_cast<std::uint8_t>(Div255(p[i].r * c[i].r));
        p[i].g = static_cast<std::uint8_t>(Div255(p[i].g * c[i].g));
        p[i].b = static_cast<std::uint8_t>(Div255(p[i].b * c[i].b));
        p[i].a = static_cast<std::uint8_t>(Div255(p[i].a * c[i].a));
    }
}

// Has to run after tinting: only the tinted alpha is kept, and a later tint would colour the white
// again.
void BrushAlpha(Color32* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = Color32{255, 255, 255, p[i].a};
}

// Scales alpha by the mask's alpha, or by its complement when erasing. With alpha 200 and mask 51,
// keeping gives 40 and erasing gives 160.
void MaskAlpha(Color32* p, int n, const Color32* m, bool erase) {
    if (erase) {
        for (int i = 0; i < n; ++i) p[i].a = static_cast<std::uint8_t>(Div255(p[i].a * (255 - m[i].a)));
    } else {
        for (int i = 0; i < n; ++i) p[i].a = static_cast<std::uint8_t>(Div255(p[i].a * m[i].a));
    }
}

}  // namespace

// Source-over. With the source alpha channel taken as 255, every channel is
// the same lerp: out.a = (255*sa + da*(255-sa)) / 255 = sa + da*(1-sa).
void BlendOver(Color32* __restrict dst, const Color32* __restrict src, int n) {
    int i = 0;
#if defined(TIBBY_RASTER_AVX2)
    // Each stage returns or leaves in i the first pixel not yet blended, so the next narrower loop
    // carries on from there.
    if (HasAvx2()) i = BlendOverAvx2(dst, src, n);
#endif
#if defined(__SSE2__)
    // Setting the source's alpha lane to 255 lets the alpha channel go through the same lerp as
    // the colours. The weight is still spread from the original s.
    const __m128i alphaLane = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         Lerp255(_mm_or_si128(s, alphaLane), d, SpreadAlpha(s)));
    }
#endif
    for (; i < n; ++i) {
        // A channel of 200 at alpha 128 over 100 gives (25600 + 12700) / 255, rounded to 150.
        const int sa = src[i].a, ia = 255 - sa;
        dst[i].r = static_cast<std::uint8_t>(Div255(src[i].r * sa + dst[i].r * ia));
        dst[i].g = static_cast<std::uint8_t>(Div255(src[i].g * sa + dst[i].g * ia));
        dst[i].b = static_cast<std::uint8_t>(Div255(src[i].b * sa + dst[i].b * ia));
        // Here 255 * sa divides by 255 without remainder, so taking sa out of the rounding gives
        // the same byte as the vector lerp.
        dst[i].a = static_cast<std::uint8_t>(sa + Div255(dst[i].a * ia));
    }
}

// Source-over of white at alpha[i] * tintAlpha: BlendOver of (1, 1, 1, a).
void BlendBrush(Color32* __restrict dst, std::uint8_t* __restrict alpha, int n, std::uint8_t tintAlpha) {
    // Scales the caller's buffer in place, so its contents must not be reused as unscaled alphas
    // afterwards.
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
        // Doubling bytes and then pairs repeats each alpha four times, once for each channel of
        // its pixel.
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), WhiteOver(d, a));
    }
#endif
    for (; i < n; ++i) {
        // White times a over 255 is just a, so one multiply per channel is enough: alpha 128 over
        // 100 gives 128 + 50 = 178. The sum stays within 255 because the second term is at most
        // 255 - a.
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
    // The vector paths take texel alpha as it is, so they apply only at full tint alpha; other
    // tints go through the small blocks below.
    if (tintAlpha == 255 && HasAvx2()) i = BlendBrushTexelsAvx2(dst, texels, n);
#endif
#if defined(__SSE2__)
    if (tintAlpha == 255) {
        const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 4 <= n; i += 4) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
            // The compare sets all 16 mask bits only when the four alphas are all zero, and then
            // the destination need not be touched.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(t, alphaMask), _mm_setzero_si128())) ==
                0xFFFF)
                continue;  // soft brushes are transparent around the rim
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), WhiteOver(d, SpreadAlpha(t)));
        }
    }
#endif
    // Alphas are copied out because the texels are read-only and BlendBrush scales its input in
    // place. Four at a time fills one of its SSE2 blocks.
    std::uint8_t alpha[4];
    while (i < n) {
        const int count = std::min(4, n - i);
        for (int k = 0; k < count; ++k) alpha[k] = texels[i + k].a;
        BlendBrush(dst + i, alpha, count, tintAlpha);
        i += count;
    }
}

namespace {

// Source-over of pixels [i0, i1) of a span whose footprints leave the texture (a turned sprite's
// rim), mixed from wrapped texels one by one: BlendOver's arithmetic.
void BlendWrapped(const TextureView& t, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV, int i0,
                  int i1, Color32* dst) {
    auto index = [&](std::int64_t i, int size) {
        return i >= 0 && i < size ? static_cast<int>(i) : WrapIndex(i, size, t.wrap);
    };
    // Indices count from the start of the span, as in FetchSteps, so U and V must be the span's
    // start and not the position of i0.
    for (int i = i0; i < i1; ++i) {
        const std::int64_t Ui = U + dU * i, Vi = V + dV * i, ix = Ui >> 16, iy = Vi >> 16;
        const int x0 = index(ix, t.width), x1 = index(ix + 1, t.width);
        const Color32* r0 = t.pixels + static_cast<long>(index(iy, t.height)) * t.width;
        const Color32* r1 = t.pixels + static_cast<long>(index(iy + 1, t.height)) * t.width;
        Color32 s;
        PutMix(s, r0 + x0, r0 + x1, r1 + x0, r1 + x1, static_cast<int>((Ui >> 8) & 255),
               static_cast<int>((Vi >> 8) & 255));
        // At zero alpha the formula below gives back the destination unchanged, so skipping only
        // saves work.
        if (s.a == 0) continue;
        Color32& d = dst[i];
        const int sa = s.a, ia = 255 - sa;
        d = Color32{static_cast<std::uint8_t>(Div255(s.r * sa + d.r * ia)),
                    static_cast<std::uint8_t>(Div255(s.g * sa + d.g * ia)),
                    static_cast<std::uint8_t>(Div255(s.b * sa + d.b * ia)),
                    static_cast<std::uint8_t>(sa + Div255(d.a * ia))};
    }
}

}  // namespace

// Shades n pixels of row y from column xs, in chunks of at most kChunk. Each chunk first tries the
// shortcuts that skip buffers, then falls back to the full order: fetch, tint, brush or mask,
// stencil, blend. Nothing is clipped here, so the caller must keep the span inside the target.
void ShadeSpan(const Surface& target, int y, int xs, int n, const Planes& pl, const Paint& paint) {
    // Per thread and made once: Color32 zero-initialises, which per span costs more than the drawing.
    thread_local Scratch scratch;
    Color32* const src = scratch.src;
    Color32* const aux = scratch.aux;
    // Attributes are taken at the pixel's centre, measured from the anchor of the planes.
    const float py = static_cast<float>(y) + 0.5f - pl.y0;
    Color32* row = target.Row(y);
    while (n > 0) {
        const int count = std::min(n, kChunk);
        // Worked out afresh for each chunk from its own xs, so rounding errors do not build up
        // along a wide span.
        const float px = static_cast<float>(xs) + 0.5f - pl.x0;
        auto at = [&](int k) { return pl.base[k] + pl.dx[k] * px + pl.dy[k] * py; };
        const float u = at(0), v = at(1);
        // A brush needs only alpha, so whole texels are not fetched. The colour must be flat
        // because one tint alpha serves the whole chunk, and a stencil needs the general path.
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
                // Without a texture the source counts as opaque white, so just the tint's alpha
                // remains.
                std::fill(scratch.alpha, scratch.alpha + count, std::uint8_t{255});
            }
            // A direct run has already been blended from the texture; blending again would apply
            // the brush twice.
            if (!direct) BlendBrush(row + xs, scratch.alpha, count, pl.flat.a);
            xs += count;
            n -= count;
            continue;
        }
        // A white tint changes nothing, so the texels can be used as they are without a copy to
        // work on.
        if (paint.shade == Shade::Tinted && pl.flatColor && pl.flat == Color32{255, 255, 255, 255} &&
            paint.texture.Valid() && !paint.stencil) {
            // Untinted texels one-to-one (UI and sprites at their pixel size): straight from the texture.
            if (const Color32* direct = DirectTexels(paint.texture, u, v, pl.dx[0], pl.dx[1], count)) {
                if (paint.blend == Blend::Replace) {
                    // Replace takes over the texel's alpha too, without blending.
                    std::memcpy(row + xs, direct, sizeof(Color32) * count);
                } else {
                    BlendOver(row + xs, direct, count);
                }
                xs += count;
                n -= count;
                continue;
            }
        }
#if defined(TIBBY_RASTER_AVX2)
        if (paint.shade == Shade::Tinted && pl.flatColor && pl.flat == Color32{255, 255, 255, 255} &&
            paint.texture.Valid() && paint.texture.sampling == Sampling::Bilinear && !paint.stencil &&
            paint.blend == Blend::SourceOver && pl.dx[1] != 0.0f && HasAvx2()) {
            // Untinted turned spans: the inside mixed and blended in one pass, the wrapped ends apart.
            const TextureView& t = paint.texture;
            const Steps st = StepsOf(t, u, v, pl.dx[0], pl.dx[1], count);
            // dV is tested again because StepsOf may have rounded a slight turn to 0. Inside runs
            // shorter than eight stay at 0 and take the general path.
            const int done = st.b - st.a >= 8 && st.dV != 0
                                 ? BilinearStepsOverAvx2(t.pixels, t.width, st.U + st.dU * st.a, st.V + st.dV * st.a,
                                                         st.dU, st.dV, st.b - st.a, row + xs + st.a)
                                 : 0;
            // From here only the two wrapped ends are drawn, so this relies on a nonzero result
            // meaning that the whole range from st.a to st.b is finished.
            if (done > 0) {
                BlendWrapped(t, st.U, st.V, st.dU, st.dV, 0, st.a, row + xs);
                BlendWrapped(t, st.U, st.V, st.dU, st.dV, st.b, count, row + xs);
                xs += count;
                n -= count;
                continue;
            }
        }
#endif
        if (paint.texture.Valid()) {
            Fetch(paint.texture, u, v, pl.dx[0], pl.dx[1], count, src);
        } else {
            // White tinted by a flat colour is that colour.
            std::fill(src, src + count, pl.flatColor ? pl.flat : Color32{255, 255, 255, 255});
        }
        if (pl.flatColor) {
            // Without a texture the buffer was already filled with the flat colour, and tinting it
            // would apply that colour twice.
            if (paint.texture.Valid()) Tint(src, count, pl.flat);
        } else {
            // The colour at the chunk's first pixel; the loop then adds the per-pixel slope, and
            // the next chunk starts again from the planes.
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
            // The mask is sampled at the same coordinates as the texture. It can reuse aux because
            // the gradient colours there have already been multiplied into src.
            Fetch(paint.mask, u, v, pl.dx[0], pl.dx[1], count, aux);
            MaskAlpha(src, count, aux, paint.maskErase);
        } else if (paint.shade == Shade::Masked && paint.maskErase) {
            // A missing mask counts as opaque throughout: erasing then removes everything, and
            // masking without erase leaves src as it is.
            for (int i = 0; i < count; ++i) src[i].a = 0;
        }
        // The stencil is indexed with the target's width, so it must have the same row layout as
        // the target.
        if (paint.stencil) {
            // A transparent source leaves the pixel exactly as it was under source-over.
            const Color32* st = paint.stencil + static_cast<long>(y) * target.width + xs;
            Color32* dst = row + xs;
            for (int i = 0; i < count; ++i) {
                // Alpha must be strictly above the cutoff: at a cutoff of 127, 128 passes and 127
                // does not. stencilOutside reverses the choice.
                const bool pass = (st[i].a > paint.stencilCutoff) != paint.stencilOutside;
                // Replace copies src over the row, so a blocked pixel has to carry the
                // destination's own value to survive.
                if (!pass) src[i] = paint.blend == Blend::Replace ? dst[i] : Color32{0, 0, 0, 0};
            }
        }
        if (paint.blend == Blend::Replace) {
            std::memcpy(row + xs, src, sizeof(Color32) * count);
        } else {
            BlendOver(row + xs, src, count);
        }
        // Moves on to the next chunk; px and the texture coordinates are derived from the new xs.
        xs += count;
        n -= count;
    }
}

}  // namespace engine::raster::detail
