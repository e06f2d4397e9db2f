/*
 * Draws sprites as flat shapes in world space and keeps the list of enabled masks. Every drawing
 * path starts from LocalRect, which turns pixels into local units around the pivot and has already
 * moved the rect for flips; Draw then mirrors only the contents inside it. Masks enter a shared
 * list in OnEnable and leave it in OnDisable or on destruction, and Active hands that list out.
 * Affects compares combined sorting keys to decide whether a mask's range covers a renderer.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/draw_context.h"
#include "engine/render/material.h"
#include "engine/render/placeholder_drawing.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/render/vector_sprite.h"

namespace engine {
namespace {

std::vector<SpriteMask*>& Masks() {
    static std::vector<SpriteMask*> list;
    return list;
}

// The list holds plain pointers and owns none of the masks, so clearing it destroys nothing.
ENGINE_STATIC_RESET([] { Masks().clear(); });

// The pivot is in pixels and lands on the local origin: with a pivot of (50, 50), 100 pixels per
// unit and a 200 x 100 sprite, the result is (-0.5, -0.5, 2, 1).
Rect SpriteLocalRect(const Sprite& sprite) {
    const float ppu = sprite.PixelsPerUnit();
    const Rect& r = sprite.GetRect();
    return Rect(-sprite.Pivot().x / ppu, -sprite.Pivot().y / ppu, r.width / ppu, r.height / ppu);
}

// Sort position of a (layer, order) pair.
long long SortKey(int layerId, int order) {
    // An int order spans 2^32 values, less than the 2^33 step between layers, so no order can lift
    // a renderer into the next layer. Layer position 1 with order -5 gives 8589934587, still above
    // layer position 0 with order 2147483647.
    return static_cast<long long>(SortingLayers::OrderOf(layerId)) * (1LL << 33) + order;
}

}  // namespace

Rect SpriteRenderer::LocalRect() const {
    if (!m_Sprite) return {};
    Rect r = SpriteLocalRect(*m_Sprite);
    if (m_DrawMode != SpriteDrawMode::Simple) {
        // Keep the pivot's relative place while stretching to Size().
        const float fx = r.width != 0 ? -r.x / r.width : 0.5f, fy = r.height != 0 ? -r.y / r.height : 0.5f;
        // With r.x = -0.5 and a width of 2 the pivot sits at 0.25 of the width, so a Size of 4
        // starts at -1. A side of zero length has no such fraction and is centred instead.
        r = Rect(-fx * m_Size.x, -fy * m_Size.y, m_Size.x, m_Size.y);
    }
    // Mirrors about the pivot, not the rect's centre: x = -0.25 with width 1 becomes x = -0.75.
    // The width stays positive, so Draw has to mirror the contents itself.
    if (m_FlipX) r = Rect(-(r.x + r.width), r.y, r.width, r.height);
    if (m_FlipY) r = Rect(r.x, -(r.y + r.height), r.width, r.height);
    return r;
}

engine::Bounds SpriteRenderer::LocalBounds() const {
    const Rect r = LocalRect();
    return engine::Bounds(Vector3{r.Center().x, r.Center().y, 0}, Vector3{r.width, r.height, 0});
}

const char* SpriteRenderer::DefaultShader() const {
    return shaders::kSpritesDefault.data();
}

// Tries vector shapes first, then the placeholder, then the textured rect. The order matters
// because a vector sprite may have no texture and would otherwise be drawn as missing art. On each
// path PaintOf must run before tint is multiplied into the colour.
void SpriteRenderer::Draw(const DrawContext& ctx) {
    if (!m_Sprite) return;
    const engine::Sprite& sprite = *m_Sprite;
    SceneObject* o = SceneObjectOrNull();
    if (!o) return;
    const Matrix4x4 toWorld = o->GetTransform().LocalToWorld();
    const Rect rect = LocalRect();
    const Material* material = DrawMaterial();

    if (const auto* shapes = VectorShapesOf(sprite)) {
        engine::Color tint;
        const raster::Paint paint = ctx.PaintOf(material, nullptr, tint);
        const Rect base = SpriteLocalRect(sprite);
        // Scale from the sprite's natural rect to the drawn one, 1 in Simple mode; a zero side
        // gives 0 instead of a division by zero.
        const float sx = base.width != 0 ? rect.width / base.width : 0,
                    sy = base.height != 0 ? rect.height / base.height : 0;
        const float ppu = sprite.PixelsPerUnit();
        std::vector<WorldVertex> tris;
        std::vector<Vector2> local;
        for (const VectorShape& shape : *shapes) {
            const engine::Color c = shape.color * m_Color * tint;
            local.clear();
            for (Vector2 p : shape.points) {
                // Subtracting base.x cancels the pivot, leaving the distance from the left edge:
                // p.x = 30, pivot 50 and 100 pixels per unit give -0.2 + 0.5 = 0.3.
                const float lx = (p.x - sprite.Pivot().x) / ppu - base.x,
                            ly = (p.y - sprite.Pivot().y) / ppu - base.y;
                float x = rect.x + lx * sx, y = rect.y + ly * sy;
                // The rect is already flipped, so the point is mirrored between its two edges: for
                // x = -0.75 and width 1, a point at -0.65 goes to 0.15.
                if (m_FlipX) x = rect.x + rect.width - (x - rect.x);
                if (m_FlipY) y = rect.y + rect.height - (y - rect.y);
                local.push_back({x, y});
            }
            tris.clear();
            // The indices refer to local, so it must stay unchanged until the triangles are built.
            for (int i : TriangulatePolygon(local))
                tris.push_back(WorldVertex{toWorld.MultiplyPoint3x4({local[i].x, local[i].y, 0}), 0, 0, c});
            DrawWorldTriangles(ctx, tris, paint);
        }
        return;
    }

    const Ref<Texture2D>& texture = sprite.GetTexture();
    if (!texture || sprite.IsPlaceholder()) {
        // Missing art: a box in the name's colour with the name written at screen resolution.
        engine::Color tint;
        const raster::Paint paint = ctx.PaintOf(material, nullptr, tint);
        DrawPlaceholder(ctx, toWorld, rect, sprite.Name(), m_Color * tint, paint);
        return;
    }
    engine::Color tint;
    const raster::Paint paint = ctx.PaintOf(material, texture.Get(), tint);
    raster::UvRect uv = sprite.UvRect();
    // Swapping the texture coordinates mirrors the image; negating the rect as well would undo the
    // flip.
    if (m_FlipX) std::swap(uv.u0, uv.u1);
    if (m_FlipY) std::swap(uv.v0, uv.v1);
    DrawWorldRect(ctx, toWorld, rect, uv, m_Color * tint, paint);
}

void SpriteRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    v("m_Sprite", m_Sprite);
    v("m_Color", m_Color);
    v("m_FlipX", m_FlipX);
    v("m_FlipY", m_FlipY);
    v("m_MaskInteraction", m_MaskInteraction);
    v("m_DrawMode", m_DrawMode);
    v("m_Size", m_Size);
}

// ---- SpriteMask ----

bool SpriteMask::Affects(const Renderer& renderer) const {
    // Equal back and front keys, as in the default fields, make an empty range that matches no
    // renderer. In one layer, back 0 and front 5 accept orders 1 to 5.
    if (!m_IsCustomRangeActive) return true;
    const long long key = SortKey(renderer.SortingLayerId(), renderer.SortingOrder());
    return key > SortKey(m_BackSortingLayerID, m_BackSortingOrder) &&
           key <= SortKey(m_FrontSortingLayerID, m_FrontSortingOrder);
}

Rect SpriteMask::LocalRect() const {
    return m_Sprite ? SpriteLocalRect(*m_Sprite) : Rect{};
}

// This is the live list, not a copy: enabling or disabling a mask while walking it invalidates the
// iterators.
const std::vector<SpriteMask*>& SpriteMask::Active() {
    return Masks();
}

void SpriteMask::Fields(FieldVisitor& v) {
    v("m_Sprite", m_Sprite);
    v("m_MaskAlphaCutoff", m_MaskAlphaCutoff);
    v("m_IsCustomRangeActive", m_IsCustomRangeActive);
    v("m_FrontSortingLayerID", m_FrontSortingLayerID);
    v("m_FrontSortingOrder", m_FrontSortingOrder);
    v("m_BackSortingLayerID", m_BackSortingLayerID);
    v("m_BackSortingOrder", m_BackSortingOrder);
}

void SpriteMask::OnEnable() {
    auto& list = Masks();
    // The search keeps a repeated call from listing the mask twice. Sorting by creation index
    // makes the order independent of which mask was enabled first.
    if (std::find(list.begin(), list.end(), this) == list.end()) {
        list.push_back(this);
        std::sort(list.begin(), list.end(), [](const SpriteMask* a, const SpriteMask* b) {
            return a->CreationIndex() < b->CreationIndex();
        });
    }
}

void SpriteMask::OnDisable() {
    auto& list = Masks();
    // Does nothing when the mask is absent, so the destructor can run it again after a normal
    // disable.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// A mask destroyed while enabled would otherwise leave a dangling pointer in the list.
SpriteMask::~SpriteMask() {
    SpriteMask::OnDisable();
}

ENGINE_COMPONENT(SpriteRenderer, "engine::SpriteRenderer");
ENGINE_COMPONENT(SpriteMask, "engine::SpriteMask");

}  // namespace engine
