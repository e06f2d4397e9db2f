/*
 * Projects world-space rectangles and triangle lists to pixels and draws them on the context's
 * target, and splits polygons into triangles. PaintOf builds the paint from material, texture and
 * stencil; the draw functions take it, run each corner through ToPixels and pass the result to the
 * rasteriser. TriangulatePolygon draws nothing and returns indices into its input.
 */
#include "engine/render/draw_context.h"

#include <cmath>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

Vector2 DrawContext::ToPixels(const Vector3& world) const {
    // The full MultiplyPoint, not the 3x4 form used for localToWorld, because a perspective matrix
    // has a meaningful last row.
    const Vector3 p = worldToPixels.MultiplyPoint(world);
    return {p.x, p.y};
}

raster::Paint DrawContext::PaintOf(const Material* material, const Texture* texture, Color& tint) const {
    MaterialPass pass;
    if (material) pass = MaterialPass::From(*material);
    raster::Paint paint = pass.Paint();
    // A given texture replaces the one from the material pass; null keeps what the pass set.
    if (texture) paint.texture = texture->View();
    tint = pass.tint;
    if (stencil) {
        paint.stencil = stencil;
        paint.stencilCutoff = 127;
        paint.stencilOutside = stencilOutside;
    }
    return paint;
}

void DrawWorldRect(const DrawContext& ctx, const Matrix4x4& localToWorld, const Rect& local,
                   raster::UvRect uv, const Color& color, const raster::Paint& paint) {
    const float x0 = local.x, y0 = local.y, x1 = local.x + local.width, y1 = local.y + local.height;
    // The corners go round the rectangle, a to d, and the UVs below follow the same order.
    // Changing one without the other twists the image.
    const Vector2 a = ctx.ToPixels(localToWorld.MultiplyPoint3x4({x0, y0, 0}));
    const Vector2 b = ctx.ToPixels(localToWorld.MultiplyPoint3x4({x0, y1, 0}));
    const Vector2 c = ctx.ToPixels(localToWorld.MultiplyPoint3x4({x1, y1, 0}));
    const Vector2 d = ctx.ToPixels(localToWorld.MultiplyPoint3x4({x1, y0, 0}));
    const std::array<raster::Vertex, 4> q = {
        raster::Vertex{a.x, a.y, uv.u0, uv.v0, color}, raster::Vertex{b.x, b.y, uv.u0, uv.v1, color},
        raster::Vertex{c.x, c.y, uv.u1, uv.v1, color}, raster::Vertex{d.x, d.y, uv.u1, uv.v0, color}};
    raster::DrawQuad(ctx.target, q, paint);
}

void DrawWorldTriangles(const DrawContext& ctx, std::span<const WorldVertex> vertices,
                        const raster::Paint& paint) {
    // One or two leftover vertices are ignored: 7 vertices draw 2 triangles. Adding to i avoids
    // the unsigned wrap that size() - 2 would have on short lists.
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
        raster::Vertex v[3];
        for (int k = 0; k < 3; ++k) {
            const WorldVertex& w = vertices[i + k];
            const Vector2 p = ctx.ToPixels(w.position);
            v[k] = raster::Vertex{p.x, p.y, w.u, w.v, w.color};
        }
        raster::DrawTriangle(ctx.target, v[0], v[1], v[2], paint);
    }
}

// Ear clipping: cuts off one convex corner at a time while no other point lies inside it. Any n >=
// 3 points give n - 2 triangles, in the winding of the input.
std::vector<int> TriangulatePolygon(std::span<const Vector2> pts) {
    std::vector<int> out;
    const int n = static_cast<int>(pts.size());
    if (n < 3) return out;
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const Vector2 &p = pts[i], &q = pts[(i + 1) % n];
        area += double(p.x) * q.y - double(q.x) * p.y;
    }
    // area is twice the signed area: the unit square gives 2 in counterclockwise order and -2 in
    // clockwise order. Multiplying by sign lets the tests below treat both alike.
    const double sign = area >= 0 ? 1.0 : -1.0;
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) idx[i] = i;
    auto cross = [](Vector2 a, Vector2 b, Vector2 c) {
        return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    };
    int guard = 0;
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        const int m = static_cast<int>(idx.size());
        for (int i = 0; i < m; ++i) {
            const int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
            const Vector2 a = pts[ia], b = pts[ib], c = pts[ic];
            if (cross(a, b, c) * sign <= 0) continue;  // reflex or flat
            bool inside = false;
            for (int j = 0; j < m && !inside; ++j) {
                const int k = idx[j];
                if (k == ia || k == ib || k == ic) continue;
                const Vector2 p = pts[k];
                // Strict comparisons, so a point on an edge, or a duplicate of a corner, does not
                // block the ear.
                inside = cross(a, b, p) * sign > 0 && cross(b, c, p) * sign > 0 && cross(c, a, p) * sign > 0;
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            // The scan must restart after this, since m and the neighbour positions no longer
            // match idx.
            idx.erase(idx.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate: fan the rest
    }
    // Normally three points remain and this adds the last triangle. After an early stop it covers
    // all that are left.
    for (std::size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
    return out;
}

}  // namespace engine
