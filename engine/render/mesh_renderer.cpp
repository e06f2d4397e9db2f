/*
 * Computes bounds and draws for triangle meshes and for text placed in the world.
 * MeshRenderer::Draw is the entry point for both: it looks up a WorldText on its own object, hands
 * it the material's tint, then draws its own triangles. The text's measuring and drawing share one
 * layout and one scale, so the rect matches the glyphs.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/draw_context.h"
#include "engine/render/material.h"
#include "engine/render/ui_drawing.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// The zero-sized rect sets no limit, since both wrap modes are Overflow; the anchor then places
// the block around the origin.
ui::TextLayout LayoutOf(const WorldText& t) {
    return ui::Text::LayoutText(t.Text(), t.RichText(), static_cast<float>(t.FontSize()), Rect(0, 0, 0, 0),
                                t.Anchor(), 1.0f, ui::HorizontalWrap::Overflow, ui::VerticalWrap::Overflow);
}

float ScaleOf(const WorldText& t) {
    return t.CharacterSize() / 100.0f;
}

}  // namespace

engine::Bounds MeshRenderer::LocalBounds() const {
    if (auto text = SceneObjectOrNull() ? GetSceneObject().GetComponent<WorldText>() : Ref<WorldText>()) {
        const Rect r = text->TextRect();
        return engine::Bounds({r.Center().x, r.Center().y, 0}, {r.width, r.height, 0});
    }
    if (m_Mesh.empty()) return {};
    // Starts from the first vertex with zero size; an empty box at the origin would wrongly pull
    // the origin into the bounds.
    engine::Bounds b(m_Mesh[0].position, Vector3{});
    for (const MeshVertex& v : m_Mesh) b.Encapsulate(v.position);
    return b;
}

void MeshRenderer::Draw(const DrawContext& ctx) {
    SceneObject* o = SceneObjectOrNull();
    if (!o) return;
    const Material* material = DrawMaterial();
    if (auto text = o->GetComponent<WorldText>(); text && text->Enabled()) {
        Color tint;
        // Called only for the tint; the returned paint is dropped.
        ctx.PaintOf(material, nullptr, tint);
        text->DrawText(ctx, tint);
    }
    if (m_Mesh.empty()) return;
    Color tint;
    const raster::Paint paint =
        ctx.PaintOf(material, material ? material->MainTexture().Get() : nullptr, tint);
    const Matrix4x4 m = o->GetTransform().LocalToWorld();
    std::vector<WorldVertex> tris;
    tris.reserve(m_Mesh.size());
    // Vertex order is kept, as each run of three forms a triangle. Positions go to world space and
    // the tint goes into the colours here.
    for (const MeshVertex& v : m_Mesh)
        tris.push_back({m.MultiplyPoint3x4(v.position), v.uv.x, v.uv.y, v.color * tint});
    DrawWorldTriangles(ctx, tris, paint);
}

engine::Rect WorldText::TextRect() const {
    const ui::TextLayout layout = LayoutOf(*this);
    const float k = ScaleOf(*this);
    if (layout.glyphs.empty()) return {};
    float x0 = layout.glyphs[0].position.x, y0 = layout.glyphs[0].position.y, x1 = x0, y1 = y0;
    for (const auto& g : layout.glyphs) {
        // A glyph is taken to be 0.6 of its size wide. One glyph at (0, 0) of size 100 with scale
        // 0.01 gives a rect 0.6 wide and 1 high.
        const float w = g.size * 0.6f;
        x0 = std::min(x0, g.position.x), y0 = std::min(y0, g.position.y);
        x1 = std::max(x1, g.position.x + w), y1 = std::max(y1, g.position.y + g.size);
    }
    return Rect::MinMax(x0 * k, y0 * k, x1 * k, y1 * k);
}

void WorldText::DrawText(const DrawContext& ctx, const engine::Color& tint) const {
    SceneObject* o = SceneObjectOrNull();
    if (!o || m_Text.empty()) return;
    const float k = ScaleOf(*this);
    // The scale is on the right, so it applies first: layout pixels become local units before the
    // object's own transform acts on them.
    const Matrix4x4 m = o->GetTransform().LocalToWorld() * Matrix4x4::Scale({k, k, 1});
    DrawTextLayout(ctx, LayoutOf(*this), m, m_Color * tint);
}

void WorldText::Fields(FieldVisitor& v) {
    v("m_Text", m_Text);
    v("m_Color", m_Color);
    v("m_FontSize", m_FontSize);
    v("m_CharacterSize", m_CharacterSize);
    v("m_Anchor", m_Anchor);
    v("m_RichText", m_RichText);
}

ENGINE_COMPONENT(MeshRenderer, "engine::MeshRenderer");
ENGINE_COMPONENT(WorldText, "engine::WorldText");

}  // namespace engine
