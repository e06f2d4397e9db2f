// Triangles and quads: the edge walk, the rectangle fast paths and the public
// drawing calls. Vertex positions are snapped to 1/256 pixel and edges are
// evaluated in exact integer arithmetic; that is what makes shared edges draw
// each pixel once.
#include "engine/render/raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/render/draw_tally.h"
#include "engine/render/raster_bands.h"
#include "engine/render/raster_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::raster {
using namespace detail;
namespace {

struct Fixed {
    std::int64_t x, y;
};

// Calls span(y, xBegin, xEnd) for each row a convex polygon covers; its corners go around it in
// either direction. A pixel is inside when it is inside every edge, so a quad walked whole covers
// exactly the pixels of its two triangles.
template <int N, class F>
void ForEachConvexSpan(int width, int height, const Fixed (&corners)[N], F&& span) {
    Fixed pts[N];
    for (int i = 0; i < N; ++i) pts[i] = corners[i];
    const std::int64_t area =
        (pts[1].x - pts[0].x) * (pts[2].y - pts[0].y) - (pts[2].x - pts[0].x) * (pts[1].y - pts[0].y);
    if (area == 0) return;
    if (area < 0) std::reverse(pts + 1, pts + N);
    std::int64_t ymin = pts[0].y, ymax = pts[0].y;
    for (const Fixed& p : pts) ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    const bands::Rows& rows = bands::Current();
    const std::int64_t jBegin = std::max<std::int64_t>(rows.begin, CeilDiv(ymin - kHalf, kSub));
    const std::int64_t jEnd = std::min<std::int64_t>(
        {height - 1, static_cast<std::int64_t>(rows.end) - 1, FloorDiv(ymax - kHalf, kSub)});
    struct Edge {
        std::int64_t dx, dy, ax, ay, bias;
    };
    Edge edges[N];
    for (int e = 0; e < N; ++e) {
        const Fixed a = pts[e], b = pts[(e + 1) % N];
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

// Axis-aligned rectangles (u follows x, v follows y): what changes from row
// to row is only the texture row, so the walk along x is set up once.
Steps RectFirstSteps(const Planes& pl, const TextureView& t, int i0, int j0, int n) {
    const float px = static_cast<float>(i0) + 0.5f - pl.x0;
    const float v0 = pl.base[1] + pl.dx[1] * px + pl.dy[1] * (static_cast<float>(j0) + 0.5f - pl.y0);
    return StepsOf(t, pl.base[0] + pl.dx[0] * px, v0, pl.dx[0], 0.0f, n);
}

// Calls row(j, steps) for each row of this thread's band, the steps moved to
// that row's texels and clipped to the texture's inside.
template <class RowOp>
void ForEachRectRow(const Surface& target, int i0, int i1, int j0, int j1, const Planes& pl, const TextureView& t,
                    RowOp&& row) {
    const int n = i1 - i0;
    const float px = static_cast<float>(i0) + 0.5f - pl.x0;
    auto v = [&](int j) {
        return pl.base[1] + pl.dx[1] * px + pl.dy[1] * (static_cast<float>(j) + 0.5f - pl.y0);
    };
    const Steps first = RectFirstSteps(pl, t, i0, j0, n);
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
        row(j, st);
    }
}

bool IsAxisAlignedRect(const Planes& pl, const Paint& paint, int n) {
    return paint.texture.Valid() && pl.flatColor && !paint.stencil && pl.dy[0] == 0.0f && pl.dx[1] == 0.0f &&
           n <= kChunk;
}

bool DrawBrushRect(const Surface& target, int i0, int i1, int j0, int j1, const Planes& pl,
                   const Paint& paint) {
    const int n = i1 - i0;
    if (paint.shade != Shade::AlphaBrush || paint.blend != Blend::SourceOver || !IsAxisAlignedRect(pl, paint, n))
        return false;
    thread_local Scratch scratch;
    ForEachRectRow(target, i0, i1, j0, j1, pl, paint.texture, [&](int j, Steps& st) {
        FetchSteps(paint.texture, st, n, scratch.alpha);
        BlendBrush(target.Row(j) + i0, scratch.alpha, n, pl.flat.a);
    });
    return true;
}

// Sprites and UI images at any scale.
bool DrawTintedRect(const Surface& target, int i0, int i1, int j0, int j1, const Planes& pl,
                    const Paint& paint) {
    const TextureView& t = paint.texture;
    const int n = i1 - i0;
    if (paint.shade != Shade::Tinted || !IsAxisAlignedRect(pl, paint, n)) return false;
    thread_local Scratch scratch;
    // Bilinear rows whose weights are both zero read one texel per pixel: the mix is that texel.
    const Steps first = RectFirstSteps(pl, t, i0, j0, n);
    const std::int64_t x = first.U >> 16;
    const bool columnsDirect = t.sampling != Sampling::Nearest && first.dU == kUnitStep && first.dV == 0 &&
                               ((first.U >> 8) & 255) == 0 && x >= 0 && x + n <= t.width;
    const bool white = pl.flat == Color32{255, 255, 255, 255};
    ForEachRectRow(target, i0, i1, j0, j1, pl, t, [&](int j, Steps& st) {
        const std::int64_t iy = st.V >> 16;
        Color32* dst = target.Row(j) + i0;
        if (columnsDirect && ((st.V >> 8) & 255) == 0 && iy >= 0 && iy < t.height) {
            const Color32* texels = t.pixels + iy * t.width + x;
            if (white && paint.blend != Blend::Replace) {
                BlendOver(dst, texels, n);
                return;
            }
            std::memcpy(scratch.src, texels, sizeof(Color32) * n);
        } else {
            FetchSteps(t, st, n, scratch.src);
        }
        Tint(scratch.src, n, pl.flat);
        if (paint.blend == Blend::Replace)
            std::memcpy(dst, scratch.src, sizeof(Color32) * n);
        else
            BlendOver(dst, scratch.src, n);
    });
    return true;
}

// Scaled, unturned bilinear rectangles: the horizontal half of the mix of a texel row is the same
// for every pixel row, so it is made once per texel row the rows reach (columns, wrapping and
// weights set up once per rectangle), and each pixel row mixes two such rows with one weight. The
// integers are those of the per-pixel mix.
bool DrawScaledRect(const Surface& target, int i0, int i1, int j0, int j1, const Planes& pl,
                    const Paint& paint) {
#if defined(TIBBY_RASTER_AVX2)
    constexpr int kMaxWidth = 2048;
    const TextureView& t = paint.texture;
    const int n = i1 - i0;
    if (paint.shade != Shade::Tinted || !t.Valid() || t.sampling != Sampling::Bilinear || !pl.flatColor ||
        paint.stencil || pl.dy[0] != 0.0f || pl.dx[1] != 0.0f || n < 8 || n > kMaxWidth || !HasAvx2())
        return false;
    // Shrunk rows need more texel rows than pixel rows: the per-span vertical mix is then cheaper.
    if (!(std::fabs(pl.dy[1] * static_cast<float>(t.height)) <= 1.25f)) return false;
    const Steps first = RectFirstSteps(pl, t, i0, j0, std::min(n, kChunk));
    if (first.dU == kUnitStep) return false;  // one texel per pixel keeps fixed weights
    struct Columns {
        int x0[kMaxWidth], x1[kMaxWidth], fx[kMaxWidth];
        std::uint32_t weights[4 * kMaxWidth];
        alignas(32) std::uint16_t sums[2][4 * kMaxWidth];
        Color32 out[kMaxWidth];
    };
    thread_local Columns columns;
    Columns& c = columns;  // the thread's block looked up once, not per use
    const int w = t.width, h = t.height;
    // The columns start again from the planes every chunk, as the span path's do, so wide
    // rectangles step exactly as before.
    int a = n, b = 0;
    for (int start = 0; start < n; start += kChunk) {
        const int count = std::min(kChunk, n - start);
        const Steps st = start == 0 ? first : RectFirstSteps(pl, t, i0 + start, j0, count);
        for (int i = start; i < start + count; ++i) {
            const std::int64_t Ui = st.U + st.dU * (i - start), ix = Ui >> 16;
            c.x0[i] = ix >= 0 && ix < w ? static_cast<int>(ix) : WrapIndex(ix, w, t.wrap);
            c.x1[i] = ix + 1 >= 0 && ix + 1 < w ? static_cast<int>(ix + 1) : WrapIndex(ix + 1, w, t.wrap);
            c.fx[i] = static_cast<int>((Ui >> 8) & 255);
            if (ix >= 0 && ix <= w - 2) a = std::min(a, i), b = i + 1;
        }
    }
    // Pixels [a, b) read two neighbouring texels of a row: the vector pass; the rest wrap.
    if (a >= b) a = b = 0;
    for (int i = a; i < b; ++i)
        if (c.x1[i] != c.x0[i] + 1) a = b = 0;  // not one run (chunks meeting at an edge): all scalar
    // Whole fours from a, then the last four of [a, b) again (the same sums land twice).
    const int quads = (b - a) / 4 * 4;
    const bool lastFour = quads > 0 && quads < b - a;
    HorizontalWeights(c.fx + a, quads, c.weights);
    if (lastFour) HorizontalWeights(c.fx + b - 4, 4, c.weights + 4 * quads);
    int rowOf[2] = {-1, -1};
    // The two rows last made stay; a new one replaces the one the pixel row does not also need.
    auto sumsOf = [&](int texelRow, int alsoNeeded) -> const std::uint16_t* {
        for (int s = 0; s < 2; ++s)
            if (rowOf[s] == texelRow) return c.sums[s];
        const int s = rowOf[0] == alsoNeeded ? 1 : 0;
        rowOf[s] = texelRow;
        const Color32* row = t.pixels + static_cast<long>(texelRow) * w;
        std::uint16_t* out = c.sums[s];
        int done = HorizontalRowAvx2(row, c.x0 + a, c.weights, quads, out + 4 * a);
        if (lastFour && HorizontalRowAvx2(row, c.x0 + b - 4, c.weights + 4 * quads, 4, out + 4 * (b - 4)) == 4)
            done = b - a;
        auto scalar = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(row + c.x0[i]);
                const auto* q = reinterpret_cast<const std::uint8_t*>(row + c.x1[i]);
                for (int k = 0; k < 4; ++k)
                    out[4 * i + k] = static_cast<std::uint16_t>(p[k] * (256 - c.fx[i]) + q[k] * c.fx[i]);
            }
        };
        scalar(0, a);
        scalar(a + done, n);
        return out;
    };
    const bool over = paint.blend != Blend::Replace;
    const bool white = pl.flat == Color32{255, 255, 255, 255};
    ForEachRectRow(target, i0, i1, j0, j1, pl, t, [&](int j, Steps& st) {
        const std::int64_t iy = st.V >> 16;
        const int fy = static_cast<int>((st.V >> 8) & 255);
        const int top = WrapIndex(iy + 1, h, t.wrap), bottom = WrapIndex(iy, h, t.wrap);
        // A top row of weight zero is not read: the bottom one stands in.
        const std::uint16_t* h1 = fy == 0 ? nullptr : sumsOf(top, bottom);
        const std::uint16_t* h0 = sumsOf(bottom, fy == 0 ? -1 : top);
        if (!h1) h1 = h0;
        Color32* dst = target.Row(j) + i0;
        // A ragged end: the last eight mixed again into the buffer, only the pixels not yet done used.
        auto lastEight = [&] { VerticalMixAvx2(h0 + 4 * (n - 8), h1 + 4 * (n - 8), fy, 8, c.out + n - 8, false); };
        if (white && over) {
            const int done = VerticalMixAvx2(h0, h1, fy, n, dst, true);
            if (done < n) {
                lastEight();
                BlendOver(dst + done, c.out + done, n - done);
            }
            return;
        }
        if (VerticalMixAvx2(h0, h1, fy, n, c.out, false) < n) lastEight();
        Tint(c.out, n, pl.flat);
        if (over)
            BlendOver(dst, c.out, n);
        else
            std::memcpy(dst, c.out, sizeof(Color32) * n);
    });
    return true;
#else
    (void)target, (void)i0, (void)i1, (void)j0, (void)j1, (void)pl, (void)paint;
    return false;
#endif
}

void DrawPlanedTriangle(const Surface& target, const Vertex& a, const Vertex& b, const Vertex& c,
                        const Planes& pl, const Paint& paint) {
    const Fixed corners[3] = {{Snap(a.x), Snap(a.y)}, {Snap(b.x), Snap(b.y)}, {Snap(c.x), Snap(c.y)}};
    ForEachConvexSpan(target.width, target.height, corners,
                      [&](int y, int x0, int x1) { ShadeSpan(target, y, x0, x1 - x0, pl, paint); });
}

bool HasAffineAttributes(const std::array<Vertex, 4>& q) {
    auto affine = [&](float Vertex::*f) { return q[0].*f + q[2].*f == q[1].*f + q[3].*f; };
    auto affineC = [&](float Color::*f) {
        return q[0].color.*f + q[2].color.*f == q[1].color.*f + q[3].color.*f;
    };
    return affine(&Vertex::u) && affine(&Vertex::v) && affineC(&Color::r) && affineC(&Color::g) &&
           affineC(&Color::b) && affineC(&Color::a);
}

// An axis-aligned rectangle whose attributes are affine over it.
bool IsAffineRect(const std::array<Vertex, 4>& q) {
    const bool rect = (q[0].x == q[1].x && q[1].y == q[2].y && q[2].x == q[3].x && q[3].y == q[0].y) ||
                      (q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x);
    return rect && HasAffineAttributes(q);
}

// Turned sprites: a parallelogram (to the 1/256 pixel its corners snap to) whose attributes are
// affine is walked whole, one span a row, on the planes of its first triangle.
bool DrawParallelogram(const Surface& target, const std::array<Vertex, 4>& q, const Paint& paint) {
    const Fixed corners[4] = {{Snap(q[0].x), Snap(q[0].y)},
                              {Snap(q[1].x), Snap(q[1].y)},
                              {Snap(q[2].x), Snap(q[2].y)},
                              {Snap(q[3].x), Snap(q[3].y)}};
    const std::int64_t ex = corners[0].x + corners[2].x - corners[1].x - corners[3].x;
    const std::int64_t ey = corners[0].y + corners[2].y - corners[1].y - corners[3].y;
    if (ex < -1 || ex > 1 || ey < -1 || ey > 1 || !HasAffineAttributes(q)) return false;
    auto cross = [&](int i, int j, int k) {
        return (corners[j].x - corners[i].x) * (corners[k].y - corners[i].y) -
               (corners[k].x - corners[i].x) * (corners[j].y - corners[i].y);
    };
    const std::int64_t first = cross(0, 1, 2), second = cross(0, 2, 3);
    if (first == 0 || second == 0 || (first > 0) != (second > 0)) return false;
    Planes pl;
    if (!SetUpPlanes(q[0], q[1], q[2], pl)) return false;
    ForEachConvexSpan(target.width, target.height, corners, [&](int y, int x0, int x1) {
        PrefetchRow(target, y + 4, x0, x1);
        ShadeSpan(target, y, x0, x1 - x0, pl, paint);
    });
    return true;
}

// Draws shrunk below half size sample the mip level whose texels are 1 to 2 pixels wide: a
// bilinear tap of the full texture would skip texels and shimmer as the sprite moves. Chosen on
// the thread that records, so band replays only read the level it made.
Paint WithMipLevel(const Paint& paint, const Vertex& a, const Vertex& b, const Vertex& c) {
    const TextureView& t = paint.texture;
    if (!t.mipLevel || t.sampling != Sampling::Bilinear || !t.Valid() || bands::Current().end != INT_MAX)
        return paint;
    const float e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
    const float det = e1x * e2y - e2x * e1y;
    if (det == 0.0f || !std::isfinite(det)) return paint;
    const float du1 = (b.u - a.u) * t.width, du2 = (c.u - a.u) * t.width;
    const float dv1 = (b.v - a.v) * t.height, dv2 = (c.v - a.v) * t.height;
    const float dudx = (du1 * e2y - du2 * e1y) / det, dudy = (du2 * e1x - du1 * e2x) / det;
    const float dvdx = (dv1 * e2y - dv2 * e1y) / det, dvdy = (dv2 * e1x - dv1 * e2x) / det;
    const float step = std::sqrt(std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy));
    if (!(step >= 2.0f)) return paint;  // NaN too
    const int level = std::min(30, static_cast<int>(std::floor(std::log2(step))));
    Paint p = paint;
    p.texture = t.mipLevel(t.mipOwner, level);
    if (!p.texture.Valid()) return paint;
    p.texture.mipLevel = nullptr;
    return p;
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
    if (!Usable(target)) return;
    if (tally::Active()) {
        std::uint32_t c;
        std::memcpy(&c, &color, 4);
        tally::Add(4), tally::AddSurface(target), tally::Add(c);
        return;
    }
    if (bands::KeepClear(target, color)) return;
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
                  const Paint& given) {
    if (!Usable(target)) return;
    if (tally::Active()) {
        tally::Add(1), tally::AddSurface(target), tally::AddVertex(a), tally::AddVertex(b), tally::AddVertex(c);
        tally::AddPaint(given);
        return;
    }
    const Paint paint = WithMipLevel(given, a, b, c);
    if (bands::KeepTriangle(target, a, b, c, paint)) return;
    Planes pl;
    if (!SetUpPlanes(a, b, c, pl)) return;
    DrawPlanedTriangle(target, a, b, c, pl, paint);
}

void DrawQuad(const Surface& target, const std::array<Vertex, 4>& q, const Paint& given) {
    if (!Usable(target)) return;
    if (tally::Active()) {
        tally::Add(2), tally::AddSurface(target);
        for (const Vertex& v : q) tally::AddVertex(v);
        tally::AddPaint(given);
        return;
    }
    const Paint paint = WithMipLevel(given, q[0], q[1], q[2]);
    if (bands::KeepQuad(target, q, paint)) return;
    if (!IsAffineRect(q)) {
        if (DrawParallelogram(target, q, paint)) return;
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
        DrawScaledRect(target, static_cast<int>(iBegin), static_cast<int>(iEnd), static_cast<int>(jBegin),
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

}  // namespace engine::raster
