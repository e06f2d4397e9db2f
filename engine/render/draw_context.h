#pragma once
// What a renderer draws into during a camera's pass, and the shared helpers
// that map world geometry to target pixels.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/raster.h"

namespace engine {

class Camera;
class Material;
class Texture;

struct DrawContext {
    raster::Surface target;
    // World point -> (pixel x, pixel y, depth along the view), projective divide included.
    Matrix4x4 worldToPixels = Matrix4x4::Identity();
    const Camera* camera = nullptr;
    // Sprite-mask stencil for the renderer being drawn (null: none).
    const Color32* stencil = nullptr;
    bool stencilOutside = false;

    Vector2 ToPixels(const Vector3& world) const;
    // The paint of a material (null: "Sprites/Default"), with `texture` as its
    // main texture when given, and the context's stencil. `tint` receives the
    // material's colour.
    raster::Paint PaintOf(const Material* material, const Texture* texture, Color& tint) const;
};

struct WorldVertex {
    Vector3 position;
    float u = 0, v = 0;
    Color color = Color::White();
};

// A local rect mapped through localToWorld; uv maps (u0,v0) to the rect's min corner.
void DrawWorldRect(const DrawContext& ctx, const Matrix4x4& localToWorld, const Rect& local,
                   raster::UvRect uv, const Color& color, const raster::Paint& paint);
// Triangles, three vertices each, in world space.
void DrawWorldTriangles(const DrawContext& ctx, std::span<const WorldVertex> vertices,
                        const raster::Paint& paint);

// Triangle indices of a simple polygon (ear clipping; convex and concave, either winding).
std::vector<int> TriangulatePolygon(std::span<const Vector2> points);

}  // namespace engine
