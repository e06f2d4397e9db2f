// Lines as one-pixel spans, so they shade and blend as every other shape.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/draw_tally.h"
#include "engine/render/raster.h"
#include "engine/render/raster_bands.h"
#include "engine/render/raster_kernels.h"

namespace engine::raster {
using namespace detail;

// Walks the longer axis one pixel at a time, both ends included, and hands each pixel to ShadeSpan
// as a span of length one. The early returns come in a fixed order: a call that is being tallied
// or that KeepLine takes draws nothing here.
void DrawLine(const Surface& target, const Vertex& a, const Vertex& b, const Paint& paint) {
    if (!Usable(target)) return;
    if (tally::Active()) {
        tally::Add(3), tally::AddSurface(target), tally::AddVertex(a), tally::AddVertex(b), tally::AddPaint(paint);
        return;
    }
    if (bands::KeepLine(target, a, b, paint)) return;
    // Clamping lets a NaN through, and converting one to long is undefined, so such lines are
    // dropped first.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    const float ax = std::clamp(a.x, -kMaxCoord, kMaxCoord), ay = std::clamp(a.y, -kMaxCoord, kMaxCoord);
    const float bx = std::clamp(b.x, -kMaxCoord, kMaxCoord), by = std::clamp(b.y, -kMaxCoord, kMaxCoord);
    const long x0 = static_cast<long>(std::floor(ax)), y0 = static_cast<long>(std::floor(ay));
    const long x1 = static_cast<long>(std::floor(bx)), y1 = static_cast<long>(std::floor(by));
    // From (0,0) to (4,2) this is 4, giving five pixels whose rows are 0, 1, 1, 2, 2.
    const long steps = std::max(std::labs(x1 - x0), std::labs(y1 - y0));
    for (long s = 0; s <= steps; ++s) {
        const float t = steps == 0 ? 0.0f : static_cast<float>(s) / static_cast<float>(steps);
        // The divisor is at least 1, so a line within one pixel still draws that pixel.
        const long x = x0 + std::lround(static_cast<double>(x1 - x0) * s / std::max(steps, 1L));
        const long y = y0 + std::lround(static_cast<double>(y1 - y0) * s / std::max(steps, 1L));
        if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
        // Rows outside the current band are skipped.
        if (y < bands::Current().begin || y >= bands::Current().end) continue;
        auto lerp = [t](float p, float q) { return p + (q - p) * t; };
        // A one-pixel span with flat attributes at this point of the line.
        Planes pl;
        // Anchoring at the pixel's own centre makes ShadeSpan's offsets zero, so base is used as
        // it stands.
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
