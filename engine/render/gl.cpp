/*
 * Collects vertices between Begin and End in one shared state and hands them to the rasteriser.
 * Vertex3 transforms a point as it arrives and stores it with the colour and texture coordinate of
 * that moment, so later changes to these or to the matrices leave it alone. The target and the
 * material pass, by contrast, are read at End and apply to the whole batch.
 */
#include "engine/render/gl.h"

#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/render/material.h"
#include "engine/render/raster.h"
#include "engine/render/render_texture.h"

namespace engine::gl {
namespace {

struct ClipVertex {
    Vector3 position;  // clip space
    Vector2 uv;
    engine::Color color;
};

struct State {
    Matrix4x4 modelview = Matrix4x4::Identity();
    Matrix4x4 projection = Matrix4x4::Identity();
    // Modelview first, projection second; PopMatrix relies on this order.
    std::vector<std::pair<Matrix4x4, Matrix4x4>> stack;
    bool drawing = false;
    Mode mode = Mode::Quads;
    engine::Color color = engine::Color::White();
    Vector2 uv;
    std::vector<ClipVertex> vertices;  // capacity kept between draws
    MaterialPass pass;
};

// Built on first use, so it works even when called during static initialisation elsewhere.
State& S() {
    static State state;
    return state;
}

ENGINE_STATIC_RESET([] { S() = State{}; });

raster::Vertex ToPixels(const ClipVertex& v, const raster::Surface& target, const MaterialPass& pass) {
    raster::Vertex out;
    // Maps -1..1 to 0..width: on a target 800 wide, x = 0.5 gives 1.5 * 0.5 * 800 = 600. Clip z is
    // not used.
    out.x = (v.position.x + 1.0f) * 0.5f * static_cast<float>(target.width);
    out.y = (v.position.y + 1.0f) * 0.5f * static_cast<float>(target.height);
    out.u = v.uv.x;
    out.v = v.uv.y;
    out.color = v.color * pass.tint;
    return out;
}

}  // namespace

void PushMatrix() {
    S().stack.emplace_back(S().modelview, S().projection);
}

void PopMatrix() {
    State& s = S();
    if (s.stack.empty()) {
        Log::Error("gl::PopMatrix: the matrix stack is empty");
        return;
    }
    s.modelview = s.stack.back().first;
    s.projection = s.stack.back().second;
    s.stack.pop_back();
}

void LoadOrtho() {
    S().modelview = Matrix4x4::Identity();
    S().projection = Matrix4x4::Ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
}

void LoadPixelMatrix() {
    Ref<RenderTexture> target = RenderTexture::CurrentTarget();
    // Without a target the size 1 x 1 keeps the projection's ranges from being empty and gives the
    // same matrix as LoadOrtho.
    const float w = target ? static_cast<float>(target->Width()) : 1.0f;
    const float h = target ? static_cast<float>(target->Height()) : 1.0f;
    S().modelview = Matrix4x4::Identity();
    S().projection = Matrix4x4::Ortho(0.0f, w, 0.0f, h, -1.0f, 100.0f);
}

void LoadIdentity() {
    S().modelview = Matrix4x4::Identity();
}
void MultMatrix(const Matrix4x4& matrix) {
    // The new matrix is multiplied on the right, so it acts on a vertex before the transforms
    // already loaded.
    S().modelview = S().modelview * matrix;
}
void LoadProjectionMatrix(const Matrix4x4& matrix) {
    S().projection = matrix;
}
Matrix4x4 Modelview() {
    return S().modelview;
}
Matrix4x4 Projection() {
    return S().projection;
}

void Begin(Mode mode) {
    State& s = S();
    if (s.drawing) Log::Error("gl::Begin: called again before gl::End; the open primitives are dropped");
    s.drawing = true;
    s.mode = mode;
    s.vertices.clear();
}

void Color(const engine::Color& color) {
    // Stays current for the vertices that follow, also across Begin and End, which do not reset
    // it.
    S().color = color;
}
void TexCoord2(float u, float v) {
    S().uv = Vector2{u, v};
}
void TexCoord(const Vector3& uv) {
    S().uv = Vector2{uv.x, uv.y};
}
void Vertex(const Vector3& position) {
    Vertex3(position.x, position.y, position.z);
}

void Vertex3(float x, float y, float z) {
    State& s = S();
    // Outside Begin and End a vertex is dropped without a message.
    if (!s.drawing) return;
    const Vector3 clip = (s.projection * s.modelview).MultiplyPoint(Vector3{x, y, z});
    s.vertices.push_back(ClipVertex{clip, s.uv, s.color});
}

void End() {
    State& s = S();
    if (!s.drawing) {
        Log::Error("gl::End: called without gl::Begin");
        return;
    }
    // Closed before the target is looked up, so the early return below does not leave the block
    // open. Vertices left by that return are cleared by the next Begin.
    s.drawing = false;
    Ref<RenderTexture> target = RenderTexture::CurrentTarget();
    if (!target) return;  // headless screen: nothing shows it
    const raster::Surface surface = target->Surface();
    const raster::Paint paint = s.pass.Paint();
    const std::vector<ClipVertex>& v = s.vertices;
    auto px = [&](std::size_t i) { return ToPixels(v[i], surface, s.pass); };
    switch (s.mode) {
        case Mode::Quads:
            // Only full groups are drawn: 10 vertices give two quads and the last two are ignored.
            // The other modes treat leftovers alike.
            for (std::size_t i = 0; i + 4 <= v.size(); i += 4)
                raster::DrawQuad(surface, {px(i), px(i + 1), px(i + 2), px(i + 3)}, paint);
            break;
        case Mode::Triangles:
            for (std::size_t i = 0; i + 3 <= v.size(); i += 3)
                raster::DrawTriangle(surface, px(i), px(i + 1), px(i + 2), paint);
            break;
        case Mode::Lines:
            for (std::size_t i = 0; i + 2 <= v.size(); i += 2)
                raster::DrawLine(surface, px(i), px(i + 1), paint);
            break;
    }
    s.vertices.clear();
}

void Clear(bool, bool clearColor, const engine::Color& background, float) {
    if (!clearColor) return;
    Ref<RenderTexture> target = RenderTexture::CurrentTarget();
    if (target) raster::Clear(target->Surface(), raster::ToColor32(background));
}

void SetPass(const MaterialPass& pass) {
    // Kept by value until the next SetPass or static reset, so one pass can serve several
    // Begin/End blocks.
    S().pass = pass;
}

}  // namespace engine::gl
