/*
 * Does box arithmetic on two different layouts. Rect keeps a corner and a size that may be
 * negative; its tests and point conversions go through XMin to YMax, which sort the edges, while
 * X, Y, Position and Size return the raw fields. Bounds keeps a centre and half sizes, derives its
 * corners on demand, and grows by rebuilding itself through SetMinMax. Touching edges count as
 * apart for Rect but as contact for Bounds.
 */
#pragma once
// Axis-aligned 2D rectangle (position = min corner) and 3D box (centre, extents).
#include "engine/math/vector.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(Vector2 position, Vector2 size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}
    // The arguments are not sorted: xmin 5 and xmax 2 store x = 5 and width = -3, and XMin and
    // XMax then return 2 and 5.
    static constexpr Rect MinMax(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float X() const { return x; }
    constexpr float Y() const { return y; }
    constexpr float Width() const { return width; }
    constexpr float Height() const { return height; }
    constexpr Vector2 Position() const { return {x, y}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 Min() const { return {XMin(), YMin()}; }
    constexpr Vector2 Max() const { return {XMax(), YMax()}; }
    // Min and max also hold for negative sizes.
    constexpr float XMin() const { return width < 0 ? x + width : x; }
    constexpr float XMax() const { return width < 0 ? x : x + width; }
    constexpr float YMin() const { return height < 0 ? y + height : y; }
    constexpr float YMax() const { return height < 0 ? y : y + height; }

    void SetPosition(Vector2 p) {
        x = p.x;
        y = p.y;
    }
    void SetSize(Vector2 s) {
        width = s.x;
        height = s.y;
    }
    // Uses the current size, so set the size first; a later SetSize keeps the corner and moves the
    // centre.
    void SetCenter(Vector2 c) {
        x = c.x - width * 0.5f;
        y = c.y - height * 0.5f;
    }

    // Min edges inclusive, max edges exclusive.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= XMin() && p.x < XMax() && p.y >= YMin() && p.y < YMax();
    }
    // Strict comparisons, so spans 0 to 10 and 10 to 20 do not overlap. A zero-size rect strictly
    // inside another does overlap it, although it contains no point.
    constexpr bool Overlaps(const Rect& o) const {
        return o.XMax() > XMin() && o.XMin() < XMax() && o.YMax() > YMin() && o.YMin() < YMax();
    }
    // Point in normalised rect coordinates: (0,0) at min, (1,1) at max.
    Vector2 PointToNormalized(Vector2 p) const {
        // Clamped to [0, 1] on each axis, and 0 on an axis without size. Going back through
        // NormalizedToPoint, which does not clamp, moves an outside point to the edge: 15 in 0 to
        // 10 becomes 1, then 10.
        return {math::InverseLerp(XMin(), XMax(), p.x), math::InverseLerp(YMin(), YMax(), p.y)};
    }
    Vector2 NormalizedToPoint(Vector2 n) const {
        return {math::LerpUnclamped(XMin(), XMax(), n.x), math::LerpUnclamped(YMin(), YMax(), n.y)};
    }
};

// Compares stored fields, so a flipped rect differs from an upright one covering the same area.
constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Extents should not be negative: that swaps Min and Max on the axis, and Contains then rejects
// every point.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // From centre and full size.
    constexpr Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

    constexpr Vector3 Center() const { return center; }
    constexpr Vector3 Extents() const { return extents; }
    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    void SetCenter(const Vector3& c) { center = c; }
    void SetExtents(const Vector3& e) { extents = e; }
    void SetSize(const Vector3& s) { extents = s * 0.5f; }
    void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5f;
        // Depends on the extents just computed, so the order matters.
        center = min + extents;
    }
    // Grows to include the point.
    void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(Min(), p), Vector3::Max(Max(), p)); }
    // Two opposite corners are enough to cover an axis-aligned box. The present box stays included
    // even at zero size, so start a union from its first member, not from a default Bounds.
    void Encapsulate(const Bounds& b) {
        Encapsulate(b.Min());
        Encapsulate(b.Max());
    }
    // The amount is added to the full size, half on each side: Expand(2) takes a size of 4 to 6.
    void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    // Edges inclusive.
    constexpr bool Contains(const Vector3& p) const {
        Vector3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& o) const {
        Vector3 a = Min(), b = Max(), c = o.Min(), d = o.Max();
        // The boxes meet only if their spans meet on all three axes; one gap separates them.
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    // Clamps each axis separately, so a point already inside comes back unchanged.
    Vector3 ClosestPoint(const Vector3& p) const { return Vector3::Min(Vector3::Max(p, Min()), Max()); }
};

constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
}

}  // namespace engine
