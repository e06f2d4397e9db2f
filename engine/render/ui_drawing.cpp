/*
 * Draws a canvas in software by walking its scene objects depth first, so an object's own graphics
 * are drawn before those of its children. DrawCanvasBatch starts the walk; for each object the
 * masks above it become one pixel rectangle, which is written to a stencil and put in a copy of
 * the draw context used for that object alone. Images turn into world-space triangles and text
 * into one or two quads per glyph, which reach pixels through the context's mapping. The glyph
 * textures and the stencil are function-local statics that outlive a single draw.
 */
#include "engine/render/ui_drawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/base/static_reset.h"
#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/draw_tally.h"
#include "engine/render/material.h"
#include "engine/render/placeholder_drawing.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/render/vector_sprite.h"
#include "engine/ui/builtin_font.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// One small texture per glyph, made on first use.
std::map<char32_t, std::shared_ptr<Texture2D>>& Glyphs() {
    static std::map<char32_t, std::shared_ptr<Texture2D>> glyphs;
    return glyphs;
}

// The cache is the owner of the textures, so a reference from GlyphTexture must not be kept across
// a static reset. Glyphs are made again when next drawn.
ENGINE_STATIC_RESET([] { Glyphs().clear(); });

const Texture2D& GlyphTexture(char32_t code) {
    // operator[] inserts an empty pointer for a new code, and the reference lets the block below
    // fill that same slot.
    auto& slot = Glyphs()[code];
    if (!slot) {
        constexpr int w = ui::BuiltinFont::kCellWidth, h = ui::BuiltinFont::kCellHeight;
        slot = std::make_shared<Texture2D>(w, h);
        slot->SetFilterMode(FilterMode::Point);
        slot->SetWrapMode(TextureWrapMode::Clamp);
        raster::Surface s = slot->Surface();
        const uint8_t* rows = ui::BuiltinFont::Rows(code);
        // Font row 0 goes to surface row h - 1, a vertical flip that matches the texture
        // coordinates in DrawTextLayout, and bit 0 of a row becomes column 0. Unset bits, and
        // codes without rows, stay white with zero alpha, so only the alpha carries the glyph's
        // shape.
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                s.Row(h - 1 - row)[col] =
                    rows && (rows[row] >> col & 1) ? Color32(255, 255, 255, 255) : Color32(255, 255, 255, 0);
    }
    return *slot;
}

// The corners run around the rect: (min, min), (min, max), (max, max), (max, min). Each is
// transformed on its own because rotation or scale in the matrix can move them apart.
std::array<Vector2, 4> PixelCorners(const DrawContext& ctx, const Matrix4x4& m, const Rect& r) {
    return {ctx.ToPixels(m.MultiplyPoint3x4({r.x, r.y, 0})),
            ctx.ToPixels(m.MultiplyPoint3x4({r.x, r.y + r.height, 0})),
            ctx.ToPixels(m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0})),
            ctx.ToPixels(m.MultiplyPoint3x4({r.x + r.width, r.y, 0}))};
}

// Screen-pixel clip of the masks above an object; false when nothing clips.
bool ClipOf(const DrawContext& ctx, const SceneObject& object, Rect& clip) {
    // clip is written only once a mask with a RectTransform is met, so callers must test the
    // result before reading it.
    bool any = false;
    for (const SceneObject* m : ui::ClippingAncestors(object)) {
        RectTransform* rt = m->GetRectTransform();
        if (!rt) continue;
        auto c = PixelCorners(ctx, rt->LocalToWorld(), rt->GetRect());
        // A rotated mask clips by the upright box around its four corners, not by its tilted
        // outline.
        float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
        for (auto& p : c) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        const Rect r = Rect::MinMax(x0, y0, x1, y1);
        // The first mask is taken as it is and later ones are intersected with it: x ranges 0..100
        // and 50..200 leave 50..100.
        if (!any) {
            clip = r;
        } else {
            clip = Rect::MinMax(std::max(clip.XMin(), r.XMin()), std::max(clip.YMin(), r.YMin()),
                                std::min(clip.XMax(), r.XMax()), std::min(clip.YMax(), r.YMax()));
        }
        any = true;
    }
    return any;
}

// A buffer of the target's size, white inside the current clip and Color32{} elsewhere. It is kept
// between calls so that a repeated clip costs no filling. The pointer from For refers to this one
// buffer, so the next call with another clip or target size changes what it shows.
struct ClipStencil {
    std::vector<Color32> pixels;
    // Stands for "no clip filled yet". Its range ends below zero, so passing it to Fill touches no
    // pixel.
    Rect rect{-1, -1, -1, -1};
    int width = 0, height = 0;

    const Color32* For(const raster::Surface& target, const Rect& clip) {
        // Under a tally no stencil is filled and the result points at a single Color32, so it must
        // not be indexed by pixel.
        if (raster::tally::Active()) {  // the clip stands for the stencil it would make
            raster::tally::AddFloat(clip.x), raster::tally::AddFloat(clip.y);
            raster::tally::AddFloat(clip.width), raster::tally::AddFloat(clip.height);
            static const Color32 stand{};
            return &stand;
        }
        // A new target size clears the whole buffer and forgets the old clip, which forces the
        // fill below even if the clip itself is unchanged.
        if (width != target.width || height != target.height) {
            width = target.width, height = target.height;
            pixels.assign(static_cast<std::size_t>(width) * height, Color32{});
            rect = Rect(-1, -1, -1, -1);
        }
        if (!(clip == rect)) {
            // Only the old clip's pixels are cleared: a change of clip costs the clips' sizes.
            Fill(rect, Color32{});
            Fill(clip, Color32(255, 255, 255, 255));
            rect = clip;
        }
        return pixels.data();
    }
    // Pixel centres inside r.
    void Fill(const Rect& r, Color32 c) {
        // Pixel i has its centre at i + 0.5 and is covered when min <= centre < max. With XMin
        // 2.3, ceil(1.8) = 2 is the first column; with XMax 5.5, ceil(5.0) = 5 is the end, so
        // column 4 is the last. Rects that share an edge therefore never cover the same pixel
        // twice.
        const int x0 = std::max(0, static_cast<int>(std::ceil(r.XMin() - 0.5f)));
        const int x1 = std::min(width, static_cast<int>(std::ceil(r.XMax() - 0.5f)));
        const int y0 = std::max(0, static_cast<int>(std::ceil(r.YMin() - 0.5f)));
        const int y1 = std::min(height, static_cast<int>(std::ceil(r.YMax() - 0.5f)));
        // max(x0, x1) gives std::fill an empty range, not a reversed one, when the rect covers no
        // column.
        for (int y = y0; y < y1; ++y)
            std::fill(pixels.begin() + static_cast<long>(y) * width + x0,
                      pixels.begin() + static_cast<long>(y) * width + std::max(x0, x1), c);
    }
};

// One stencil serves every canvas, so two draws must not run at the same time.
ClipStencil& Clips() {
    static ClipStencil s;
    return s;
}

void DrawImage(const DrawContext& ctx, ui::Image& image, const Matrix4x4& toWorld) {
    const Ref<Sprite> sprite = image.ActiveSprite();
    const Color color = image.DrawColor();
    const Material* material = image.Material() ? image.Material().Get() : nullptr;
    // This test has to come before the placeholder one: a vector sprite is built without a texture
    // and would otherwise be drawn as missing art. An image with no sprite at all passes both
    // tests and is drawn untextured further down.
    if (sprite && VectorShapesOf(*sprite)) {
        // Drawn like a vector image over the rect.
        const Rect r = image.DrawRect();
        const auto& shapes = *VectorShapesOf(*sprite);
        const Rect sr = sprite->GetRect();
        Color tint;
        // PaintOf is handed tint to fill in, so tint is read only after this call.
        const raster::Paint paint = ctx.PaintOf(material, nullptr, tint);
        std::vector<WorldVertex> tris;
        for (const VectorShape& s : shapes) {
            // Points are stretched from sprite pixels to the image's rect: x = 50 in a sprite 200
            // wide, drawn in a rect at x = 10 that is 400 wide, lands at 10 + 50 / 200 * 400 =
            // 110.
            std::vector<Vector2> pts;
            for (Vector2 p : s.points)
                pts.push_back({r.x + p.x / sr.width * r.width, r.y + p.y / sr.height * r.height});
            tris.clear();
            for (int i : TriangulatePolygon(pts))
                tris.push_back(
                    {toWorld.MultiplyPoint3x4({pts[i].x, pts[i].y, 0}), 0, 0, s.color * color * tint});
            DrawWorldTriangles(ctx, tris, paint);
        }
        return;
    }
    if (sprite && (sprite->IsPlaceholder() || !sprite->GetTexture())) {
        // Missing art: the image's own shape in the name's colour, the name at screen resolution.
        Color tint;
        const raster::Paint paint = ctx.PaintOf(material, nullptr, tint);
        // A filled image may show just part of its rect, so its own triangles are painted and the
        // label is added afterwards, on top. Other types take the whole rect through
        // DrawPlaceholder.
        if (image.Type() != ui::ImageType::Filled) {
            DrawPlaceholder(ctx, toWorld, image.DrawRect(), sprite->Name(), color * tint, paint);
            return;
        }
        // The name's colour is multiplied in here because DrawWorldTriangles is given finished
        // colours, while DrawPlaceholder receives the name itself.
        const Color fill = Sprite::PlaceholderColor(sprite->Name()) * color * tint;
        std::vector<WorldVertex> tris;
        for (const ui::UiVertex& v : image.Triangles())
            tris.push_back({toWorld.MultiplyPoint3x4({v.position.x, v.position.y, 0}), 0, 0, fill});
        DrawWorldTriangles(ctx, tris, paint);
        DrawPlaceholderLabel(ctx, toWorld, image.DrawRect(), sprite->Name(), color * tint, paint);
        return;
    }
    const Texture2D* texture = sprite && sprite->GetTexture() ? sprite->GetTexture().Get() : nullptr;
    Color tint;
    const raster::Paint paint = ctx.PaintOf(material, texture, tint);
    const raster::UvRect uv = sprite ? sprite->UvRect() : raster::UvRect{};
    const Color c = color * tint;
    // Triangle coordinates are relative to the sprite and are mapped into its part of the texture:
    // with u0 = 0.25 and u1 = 0.5, a u of 0.5 becomes 0.375.
    std::vector<WorldVertex> tris;
    for (const ui::UiVertex& v : image.Triangles())
        tris.push_back({toWorld.MultiplyPoint3x4({v.position.x, v.position.y, 0}),
                        uv.u0 + v.uv.x * (uv.u1 - uv.u0), uv.v0 + v.uv.y * (uv.v1 - uv.v0), c});
    DrawWorldTriangles(ctx, tris, paint);
}

void DrawVectorImage(const DrawContext& ctx, ui::VectorImage& image, const Matrix4x4& toWorld) {
    const Ref<Sprite> sprite = image.Sprite();
    if (!sprite || !VectorShapesOf(*sprite)) return;
    Rect r = image.GetRectTransform().GetRect();
    const Rect sr = sprite->GetRect();
    if (image.PreserveAspect() && sr.width > 0 && sr.height > 0 && r.width > 0 && r.height > 0) {
        // The smaller ratio makes the whole sprite fit: 200x100 in a 100x100 rect gives min(0.5,
        // 1) = 0.5, so a 100x50 area centred in the rect. The size checks above keep zero out of
        // the divisions.
        const float s = std::min(r.width / sr.width, r.height / sr.height);
        const Vector2 size{sr.width * s, sr.height * s};
        r = Rect(r.Center().x - size.x / 2, r.Center().y - size.y / 2, size.x, size.y);
    }
    Color tint;
    const Material* material = image.Material() ? image.Material().Get() : nullptr;
    const raster::Paint paint = ctx.PaintOf(material, nullptr, tint);
    const Color color = image.DrawColor() * tint;
    std::vector<WorldVertex> tris;
    for (const VectorShape& s : *VectorShapesOf(*sprite)) {
        std::vector<Vector2> pts;
        for (Vector2 p : s.points)
            pts.push_back({r.x + p.x / sr.width * r.width, r.y + p.y / sr.height * r.height});
        tris.clear();
        for (int i : TriangulatePolygon(pts))
            tris.push_back({toWorld.MultiplyPoint3x4({pts[i].x, pts[i].y, 0}), 0, 0, s.color * color});
        DrawWorldTriangles(ctx, tris, paint);
    }
}

void DrawText(const DrawContext& ctx, ui::Text& text, const Matrix4x4& toWorld) {
    const ui::TextLayout layout = text.Layout();
    if (auto outline = text.GetSceneObject().GetComponent<ui::Outline>(); outline && outline->Enabled()) {
        Color oc = outline->EffectColor();
        // The outline fades with the text: an effect alpha of 0.5 on text at 0.5 is drawn at 0.25.
        oc.a *= text.DrawColor().a;
        for (Vector2 off : outline->Offsets()) {
            // The offset is applied before toWorld, so it is in the text's local units and turns
            // and scales with the text.
            const Matrix4x4 m = toWorld * Matrix4x4::Translate({off.x, off.y, 0});
            // DrawTextLayout multiplies each glyph's colour by the given one. Whitening a copy
            // leaves the outline in its own colour where the text has coloured glyphs.
            ui::TextLayout plain = layout;
            for (auto& g : plain.glyphs) g.color = Color::White();
            DrawTextLayout(ctx, plain, m, oc);
        }
    }
    // Drawn last so that the text covers its outline.
    DrawTextLayout(ctx, layout, toWorld, text.DrawColor());
}

void DrawSubtree(SceneObject& o, ui::Canvas& batch, DrawContext& ctx, bool root) {
    if (!o.ActiveInHierarchy()) return;
    // The canvas that started the walk would pass this test as well and draw nothing, hence the
    // root flag. A nested canvas that belongs to another batch is drawn in place.
    if (!root) {
        if (auto c = o.GetComponent<ui::Canvas>();
            c.IsSet() && c->Enabled() && &ui::CanvasSpace::BatchOf(*c) == c.Get())
            return;  // sorts on its own
    }
    // The clip goes into a copy because it holds for this object only. Children get the unchanged
    // ctx and work out their own clip from all the masks above them.
    DrawContext local = ctx;
    Rect clip;
    if (ClipOf(ctx, o, clip)) {
        local.stencil = Clips().For(ctx.target, clip);
        local.stencilOutside = false;
    }
    auto mask = o.GetComponent<ui::Mask>();
    // Hiding a mask's graphic leaves out this object's graphics only; its children are still
    // visited below.
    const bool hideGraphic = mask && mask->Enabled() && !mask->ShowMaskGraphic();
    const Matrix4x4 toWorld = o.GetTransform().LocalToWorld();
    if (!hideGraphic) {
        // An object may carry several graphics, drawn in component order. Kinds other than the
        // three below draw nothing.
        for (auto& c : o.Components()) {
            auto* g = dynamic_cast<ui::Graphic*>(c.get());
            if (!g || !g->IsHookEnabled()) continue;
            if (auto* image = dynamic_cast<ui::Image*>(g)) {
                DrawImage(local, *image, toWorld);
            } else if (auto* vector = dynamic_cast<ui::VectorImage*>(g)) {
                DrawVectorImage(local, *vector, toWorld);
            } else if (auto* text = dynamic_cast<ui::Text*>(g)) {
                DrawText(local, *text, toWorld);
            }
        }
    }
    for (auto& child : o.Children()) DrawSubtree(*child, batch, ctx, false);
}

}  // namespace

// r is already in target pixels, so the context's mapping is not applied, but its stencil is.
void FillPixelRect(const DrawContext& ctx, const Rect& r, const Color& color) {
    raster::Paint paint;
    paint.stencil = ctx.stencil;
    paint.stencilCutoff = 127;
    paint.stencilOutside = ctx.stencilOutside;
    const std::array<raster::Vertex, 4> q = {
        raster::Vertex{r.XMin(), r.YMin(), 0, 0, color}, raster::Vertex{r.XMin(), r.YMax(), 0, 0, color},
        raster::Vertex{r.XMax(), r.YMax(), 0, 0, color}, raster::Vertex{r.XMax(), r.YMin(), 0, 0, color}};
    raster::DrawQuad(ctx.target, q, paint);
}

void DrawTextLayout(const DrawContext& ctx, const ui::TextLayout& layout, const Matrix4x4& toWorld,
                    const Color& color) {
    raster::Paint paint;
    paint.stencil = ctx.stencil;
    paint.stencilCutoff = 127;
    paint.stencilOutside = ctx.stencilOutside;
    for (const ui::PlacedGlyph& g : layout.glyphs) {
        if (g.code == U' ' || g.code == U'\n' || g.code == U'\t') continue;
        const Texture2D& tex = GlyphTexture(g.code);
        paint.texture = tex.View();
        // g.size is the glyph's height; the width follows from the proportions of the font cell.
        const float w = g.size * ui::BuiltinFont::kCellWidth / ui::BuiltinFont::kCellHeight, h = g.size;
        // Italic moves the top edge sideways by a fifth of the height: 4 units at size 20.
        const float skew = g.italic ? h * 0.2f : 0.0f;
        const Color c = g.color * color;
        const int passes = g.bold ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            // Bold draws the glyph again, one font pixel to the right: at size 16 with cells 8
            // rows high, that is 2 units.
            const float x = g.position.x + pass * (g.size / ui::BuiltinFont::kCellHeight), y = g.position.y;
            const Vector2 p0 = ctx.ToPixels(toWorld.MultiplyPoint3x4({x, y, 0}));
            const Vector2 p1 = ctx.ToPixels(toWorld.MultiplyPoint3x4({x + skew, y + h, 0}));
            const Vector2 p2 = ctx.ToPixels(toWorld.MultiplyPoint3x4({x + skew + w, y + h, 0}));
            const Vector2 p3 = ctx.ToPixels(toWorld.MultiplyPoint3x4({x + w, y, 0}));
            const std::array<raster::Vertex, 4> q = {
                raster::Vertex{p0.x, p0.y, 0, 0, c}, raster::Vertex{p1.x, p1.y, 0, 1, c},
                raster::Vertex{p2.x, p2.y, 1, 1, c}, raster::Vertex{p3.x, p3.y, 1, 0, c}};
            raster::DrawQuad(ctx.target, q, paint);
        }
    }
}

Matrix4x4 CanvasToPixels(const ui::Canvas& canvas, const Matrix4x4& cameraToPixels, bool screenOverlay) {
    if (screenOverlay) return Matrix4x4::Identity();
    if (canvas.RenderMode() == ui::RenderMode::WorldSpace) return cameraToPixels;
    // A camera canvas fills its camera's view at the canvas scale.
    SceneObject* o = canvas.SceneObjectOrNull();
    RectTransform* rt = o ? o->GetRectTransform() : nullptr;
    if (!rt) return cameraToPixels;
    // A scale factor that is zero or negative counts as 1, so the canvas does not collapse or
    // flip.
    const float scale = canvas.ScaleFactor() > 0 ? canvas.ScaleFactor() : 1.0f;
    const Rect r = rt->GetRect();
    // Pixel centre of the view: where the camera maps its own position.
    Vector3 centre{0, 0, 0};
    if (auto cam = canvas.WorldCamera(); cam) {
        const Vector3 p = cam->GetTransform().Position();
        centre = cameraToPixels.MultiplyPoint(p);
    }
    // Applied right to left: the rect's centre moves to the origin, is scaled, then moves to the
    // view's centre. For a rect spanning 0..800, scale 2 and a centre at 640, x = 500 becomes (500
    // - 400) * 2 + 640 = 840.
    const Matrix4x4 local = Matrix4x4::Translate({centre.x, centre.y, 0}) *
                            Matrix4x4::Scale({scale, scale, 1}) *
                            Matrix4x4::Translate({-r.Center().x, -r.Center().y, 0});
    // Drawing supplies world positions, so they are first taken back into the canvas's local
    // space.
    return local * rt->WorldToLocal();
}

void DrawCanvasBatch(ui::Canvas& canvas, DrawContext ctx) {
    SceneObject* o = canvas.SceneObjectOrNull();
    if (!o) return;
    DrawSubtree(*o, canvas, ctx, true);
}

}  // namespace engine
