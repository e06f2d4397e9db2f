#pragma once
// Shapes a collider makes, in its own local space, before the transform is
// applied. Concave paths are split into convex pieces of at most 8 vertices.
#include <vector>

#include "engine/math/vector.h"

namespace engine::physics2d {

class ShapeBuilder {
public:
    enum class Kind { Circle, Polygon, Edge };
    struct Shape {
        Kind kind;
        std::vector<Vector2> points;  // circle: the centre; edge: two ends
        float radius = 0;
    };

    Vector2 offset;

    void Circle(Vector2 centre, float radius);
    // A convex polygon of at most 8 vertices, any winding.
    void ConvexPolygon(const std::vector<Vector2>& points, float radius = 0);
    void Path(const std::vector<Vector2>& closedPath);
    void Edge(Vector2 a, Vector2 b);

    const std::vector<Shape>& Shapes() const { return m_Shapes; }

private:
    std::vector<Shape> m_Shapes;
};

// Convex pieces (counter-clockwise, at most maxVertices each) covering a simple polygon.
std::vector<std::vector<Vector2>> DecomposePolygon(const std::vector<Vector2>& path, int maxVertices = 8);

}  // namespace engine::physics2d
