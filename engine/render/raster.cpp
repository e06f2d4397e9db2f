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

}  // namespace engine::raster
