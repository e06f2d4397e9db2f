/*
 * Collects the circles, convex polygons and edges of a collider in local space, and splits
 * arbitrary simple paths into convex pieces. Each add call applies the current offset to its
 * points, so offset has to be set before shapes are added. A path is turned counter-clockwise, cut
 * into triangles by ear clipping, then joined back into larger convex pieces where possible. That
 * work is done on vertex indices, so shared edges can be matched exactly, and coordinates are
 * copied out at the end.
 */
#include "engine/physics2d/shape_builder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/log.h"

namespace engine::physics2d {
namespace {

// Twice the signed area of triangle o, a, b: positive for a left turn, zero when collinear. For
// (0,0), (1,0), (0,1) it is 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum; positive means counter-clockwise. The modulo closes the path from the last point
// to the first.
float SignedArea(const std::vector<Vector2>& p) {
    float area = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vector2& a = p[i];
        const Vector2& b = p[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// Expects a, b, c counter-clockwise. Points on the border count as inside, so a vertex touching a
// candidate ear blocks it.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Expects counter-clockwise order: each corner must turn left or run straight, with a small
// tolerance for rounding.
bool IsConvex(const std::vector<int>& poly, const std::vector<Vector2>& v) {
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(v[poly[i]], v[poly[(i + 1) % n]], v[poly[(i + 2) % n]]) < -1e-7f) return false;
    return true;
}

// Ear clipping on a counter-clockwise polygon; triangles as vertex indices.
std::vector<std::vector<int>> Triangulate(const std::vector<Vector2>& v) {
    std::vector<std::vector<int>> tris;
    std::vector<int> idx(v.size());
    for (size_t i = 0; i < v.size(); ++i) idx[i] = static_cast<int>(i);
    size_t guard = 0;
    // Each round removes one index or returns, so the guard is a backstop; for 5 vertices it
    // allows 33 rounds.
    while (idx.size() > 3 && guard++ < v.size() * v.size() + 8) {
        size_t n = idx.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            int a = idx[(i + n - 1) % n], b = idx[i], c = idx[(i + 1) % n];
            float cr = Cross(v[a], v[b], v[c]);
            if (std::fabs(cr) <= 1e-9f) {  // collinear vertex: drop it
                // No triangle is emitted here, since the corner has no area.
                idx.erase(idx.begin() + static_cast<long>(i));
                clipped = true;
                break;
            }
            // A right turn is a reflex corner, which cannot be an ear.
            if (cr < 0) continue;
            bool ear = true;
            for (int k : idx) {
                if (k == a || k == b || k == c) continue;
                if (InTriangle(v[k], v[a], v[b], v[c])) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            // Erasing shifts the indices, so the scan starts again from the front.
            break;
        }
        if (!clipped) {
            Log::Warning("PolygonCollider: path is self-intersecting; part of it is left out");
            return tris;
        }
    }
    // The last three vertices form the final triangle, unless they are nearly collinear.
    if (idx.size() == 3 && Cross(v[idx[0]], v[idx[1]], v[idx[2]]) > 1e-9f) tris.push_back(idx);
    return tris;
}

// Joins p and q across their shared edge when the result stays convex and small enough.
bool TryMerge(const std::vector<int>& p, const std::vector<int>& q, const std::vector<Vector2>& v,
              int maxVertices, std::vector<int>& out) {
    size_t np = p.size(), nq = q.size();
    // The two shared vertices are counted in both polygons: two triangles give 3 + 3 - 2 = 4.
    if (static_cast<int>(np + nq) - 2 > maxVertices) return false;
    for (size_t i = 0; i < np; ++i) {
        int a = p[i], b = p[(i + 1) % np];
        for (size_t j = 0; j < nq; ++j) {
            // Both polygons wind the same way, so a shared edge runs in opposite directions. With
            // p = {0,1,2} and q = {0,2,3}, the edge 2-0 matches and out becomes {0,1,2,3}.
            if (q[j] != b || q[(j + 1) % nq] != a) continue;
            out.clear();
            for (size_t k = 0; k < np; ++k) out.push_back(p[(i + 1 + k) % np]);  // b .. a
            for (size_t k = 2; k < nq; ++k) out.push_back(q[(j + k) % nq]);
            // out has been overwritten even when this is false, so callers may use it only on
            // success.
            return IsConvex(out, v);
        }
    }
    return false;
}

}  // namespace

std::vector<std::vector<Vector2>> DecomposePolygon(const std::vector<Vector2>& path, int maxVertices) {
    std::vector<std::vector<Vector2>> pieces;
    if (path.size() < 3) return pieces;
    std::vector<Vector2> v = path;
    // The turn tests in IsConvex and Triangulate assume counter-clockwise order.
    if (SignedArea(v) < 0) std::reverse(v.begin(), v.end());

    std::vector<int> all(v.size());
    for (size_t i = 0; i < v.size(); ++i) all[i] = static_cast<int>(i);
    std::vector<std::vector<int>> polys;
    if (static_cast<int>(v.size()) <= maxVertices && IsConvex(all, v)) {
        polys.push_back(all);
    } else {
        polys = Triangulate(v);
        std::vector<int> merged;
        // Each merge shortens polys by one, so the loop ends. The search restarts after a merge
        // because the grown piece may now fit a neighbour it was compared with earlier.
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < polys.size() && !changed; ++i) {
                for (size_t j = i + 1; j < polys.size() && !changed; ++j) {
                    if (TryMerge(polys[i], polys[j], v, maxVertices, merged)) {
                        polys[i] = merged;
                        polys.erase(polys.begin() + static_cast<long>(j));
                        changed = true;
                    }
                }
            }
        }
    }
    for (auto& poly : polys) {
        std::vector<Vector2> pts;
        for (int i : poly) pts.push_back(v[i]);
        pieces.push_back(std::move(pts));
    }
    return pieces;
}

void ShapeBuilder::Circle(Vector2 centre, float radius) {
    m_Shapes.push_back({Kind::Circle, {Vector2{centre.x + offset.x, centre.y + offset.y}}, radius});
}

void ShapeBuilder::ConvexPolygon(const std::vector<Vector2>& points, float radius) {
    Shape s{Kind::Polygon, {}, radius};
    for (auto p : points) s.points.push_back({p.x + offset.x, p.y + offset.y});
    m_Shapes.push_back(std::move(s));
}

// A path with fewer than three points adds nothing.
void ShapeBuilder::Path(const std::vector<Vector2>& closedPath) {
    for (auto& piece : DecomposePolygon(closedPath)) ConvexPolygon(piece);
}

void ShapeBuilder::Edge(Vector2 a, Vector2 b) {
    m_Shapes.push_back({Kind::Edge, {{a.x + offset.x, a.y + offset.y}, {b.x + offset.x, b.y + offset.y}}, 0});
}

}  // namespace engine::physics2d
