/*
 * Paints a named box in flat colours, with or without a frame, and writes the name over it. The
 * box goes through the world transform, while the label is placed from the box's projected corners
 * and drawn upright in target pixels. DrawPlaceholder fills first and then calls
 * DrawPlaceholderLabel, which also works alone: it picks a layout, gets a white texture for it
 * from a shared cache and draws that tinted. The cache owns the textures, so a label pointer is
 * used at once and not kept.
 */
#include "engine/render/placeholder_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/base/static_reset.h"
#include "engine/formats/text.h"
#include "engine/render/pixel_font.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr float kFramePixels = 2;
constexpr int kPad = 4;        // pixels between the frame and the name
constexpr int kCornerInset = 6;

// Labels made once per name and layout (white ink, tinted when drawn).
struct Labels {
    std::unordered_map<std::string, std::shared_ptr<Texture2D>> made;
};
Labels& L() {
    static Labels l;
    return l;
}
ENGINE_STATIC_RESET([] { L() = Labels{}; });

// Wraps on each call, even on a cache hit, because the used counts come from the wrapped text.
// Returns null, with the counts untouched, when wrapping gives no lines. The pointer may die at
// the next call, which can empty the cache.
const Texture2D* LabelTexture(std::string_view name, int columns, int lines, int& usedLines, int& usedColumns) {
    const std::u32string text = text::ToCodePoints(name);
    const auto wrapped = pixel_font::Wrap(text, columns, lines);
    if (wrapped.empty()) return nullptr;
    usedLines = static_cast<int>(wrapped.size());
    usedColumns = 0;
    for (const auto& l : wrapped) usedColumns = std::max(usedColumns, static_cast<int>(l.size()));
    std::string key(name);
    // The layout is part of the key, so one name can own several textures; colour is not, since
    // the ink is applied when drawing.
    key += '\n' + std::to_string(columns) + 'x' + std::to_string(lines);
    auto& slot = L().made[key];
    if (!slot) {
        // The lookup above has already added the empty slot, so the 1025th label triggers this.
        // Clearing destroys what `slot` refers to, hence the fresh call, which finds an empty map
        // and cannot recurse again.
        if (L().made.size() > 1024) {  // a zooming camera makes many layouts: start over
            L().made.clear();
            return LabelTexture(name, columns, lines, usedLines, usedColumns);
        }
        // The last column and row need no gap after them: 8 columns by 2 lines give 8*6-1 = 47 by
        // 2*9-2 = 16 pixels.
        const int w = usedColumns * pixel_font::kAdvance - (pixel_font::kAdvance - pixel_font::kGlyphWidth);
        const int h = usedLines * pixel_font::kLineHeight - (pixel_font::kLineHeight - pixel_font::kGlyphHeight);
        slot = std::make_shared<Texture2D>(std::max(1, w), std::max(1, h));
        slot->SetFilterMode(FilterMode::Point);
        slot->SetWrapMode(TextureWrapMode::Clamp);
        pixel_font::DrawCentred(slot->Surface(), 0, 0, w, h, name, Color32(255, 255, 255, 255));
        slot->Apply(false);
    }
    return slot.get();
}

struct ScreenBox {
    Vector2 corner[4];  // of local (x0,y0) (x0,y1) (x1,y1) (x1,y0)
    float width = 0, height = 0;  // pixels along the local axes
};

// Sizes are distances between projected corners, so turning or flipping the piece leaves them
// positive and unchanged.
ScreenBox BoxOf(const DrawContext& ctx, const Matrix4x4& toWorld, const Rect& r) {
    ScreenBox b;
    const float xs[4] = {r.x, r.x, r.x + r.width, r.x + r.width};
    const float ys[4] = {r.y, r.y + r.height, r.y + r.height, r.y};
    for (int i = 0; i < 4; ++i) b.corner[i] = ctx.ToPixels(toWorld.MultiplyPoint3x4({xs[i], ys[i], 0}));
    auto length = [](Vector2 a, Vector2 c) { return std::hypot(c.x - a.x, c.y - a.y); };
    b.width = length(b.corner[0], b.corner[3]);
    b.height = length(b.corner[0], b.corner[1]);
    return b;
}

void DrawLabelQuad(const DrawContext& ctx, const Texture2D& label, float left, float bottom, int scale,
                   const Color& ink, const raster::Paint& base) {
    raster::Paint paint = base;
    paint.texture = label.View();
    paint.shade = raster::Shade::Tinted;
    // Whole-pixel corners and a whole-number scale make each texel cover exactly scale by scale
    // pixels.
    const float x0 = std::round(left), y0 = std::round(bottom);
    const float x1 = x0 + static_cast<float>(label.Width() * scale), y1 = y0 + static_cast<float>(label.Height() * scale);
    const std::array<raster::Vertex, 4> q = {raster::Vertex{x0, y0, 0, 0, ink}, raster::Vertex{x0, y1, 0, 1, ink},
                                             raster::Vertex{x1, y1, 1, 1, ink}, raster::Vertex{x1, y0, 1, 0, ink}};
    raster::DrawQuad(ctx.target, q, paint);
}

Color InkOf(std::string_view name, const Color& tint) {
    Color ink = Sprite::PlaceholderInkColor(name) * tint;
    // The ink takes its opacity from the tint alone, so the label fades with the piece.
    ink.a = tint.a;
    return ink;
}

}  // namespace

void DrawPlaceholderLabel(const DrawContext& ctx, const Matrix4x4& toWorld, const Rect& local,
                          std::string_view name, const Color& tint, const raster::Paint& paint) {
    // Written as a negation so that a NaN alpha is rejected too.
    if (name.empty() || !(tint.a > 0)) return;
    const ScreenBox box = BoxOf(ctx, toWorld, local);
    const float tw = static_cast<float>(ctx.target.width), th = static_cast<float>(ctx.target.height);
    const Color ink = InkOf(name, tint);
    // The full projected size counts here, even the part off the target. On a 1920x1080 target the
    // limit is 518400 pixels, so a box of exactly 960x540 still gets a centred label.
    if (box.width * box.height > tw * th / 4) {
        // A background: one small line in the top-left corner of what shows of it.
        float x0 = box.corner[0].x, x1 = x0, y0 = box.corner[0].y, y1 = y0;
        for (const Vector2& c : box.corner) {
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
        // Clips to the target. A box wholly outside ends up with a negative extent, which the
        // column or height test below turns away.
        x0 = std::max(x0, 0.0f), y1 = std::min(y1, th), x1 = std::min(x1, tw), y0 = std::max(y0, 0.0f);
        // At scale 2 a character advances 12 pixels: 300 visible pixels less two insets of 6 leave
        // 288, or 24 columns.
        const int columns = static_cast<int>((x1 - x0 - 2 * kCornerInset) / (2 * pixel_font::kAdvance));
        if (columns < 1 || y1 - y0 < 2 * pixel_font::kLineHeight + 2 * kCornerInset) return;
        int lines = 0, used = 0;
        if (const Texture2D* label = LabelTexture(name, columns, 1, lines, used))
            DrawLabelQuad(ctx, *label, x0 + kCornerInset, y1 - kCornerInset - 2.0f * label->Height(), 2, ink, paint);
        return;
    }
    // Centred in the box, at twice the font's size when the name's longest word fits so.
    const float innerW = box.width - 2 * (kFramePixels + kPad), innerH = box.height - 2 * (kFramePixels + kPad);
    std::size_t longest = 0, word = 0;
    for (char c : name) {
        // Breaking characters restart the count, so `longest` is the longest run that wrapping
        // could not split at a natural place.
        word = (c == ' ' || c == '_' || c == '-' || c == '/' || c == '.') ? 0 : word + 1;
        longest = std::max(longest, word);
    }
    for (int scale : {2, 1}) {
        // Adding one scaled pixel gives back the blank column the last glyph does not need: 94
        // pixels at scale 2 make 96/12 = 8 columns, and 8 glyphs are 47*2 = 94 wide. The line
        // count does the same with two blank rows.
        const int columns = static_cast<int>((innerW + scale) / (scale * pixel_font::kAdvance));
        const int lines = static_cast<int>((innerH + 2 * scale) / (scale * pixel_font::kLineHeight));
        // Fewer than three letters a line would stack the name into an unreadable column.
        if (columns < std::min<int>(3, static_cast<int>(name.size())) || lines < 1) continue;
        // Double size is given up rather than cut a word; at single size a long word may be cut.
        if (scale == 2 && static_cast<std::size_t>(columns) < std::min(longest, name.size())) continue;
        int usedLines = 0, usedColumns = 0;
        const Texture2D* label = LabelTexture(name, columns, lines, usedLines, usedColumns);
        if (!label) return;
        Vector2 centre{0, 0};
        // The mean of the corners is the box's middle whatever its rotation or flip.
        for (const Vector2& c : box.corner) centre = {centre.x + c.x / 4, centre.y + c.y / 4};
        DrawLabelQuad(ctx, *label, centre.x - label->Width() * scale / 2.0f, centre.y - label->Height() * scale / 2.0f,
                      scale, ink, paint);
        return;
    }
}

void DrawPlaceholder(const DrawContext& ctx, const Matrix4x4& toWorld, const Rect& local, std::string_view name,
                     const Color& tint, const raster::Paint& given, bool framed) {
    raster::Paint paint = given;
    // Fill and frame are flat colour, so the copy drops the texture; the caller's paint goes on to
    // the label unchanged.
    paint.texture = {};
    const Color fill = Sprite::PlaceholderColor(name) * tint;
    const ScreenBox box = BoxOf(ctx, toWorld, local);
    // Over 8 pixels each way, the two 2-pixel edges leave more than 4 pixels of fill. The test
    // also keeps the divisions below away from a zero size.
    if (framed && box.width > 4 * kFramePixels && box.height > 4 * kFramePixels) {
        // The frame's width in local units from the box's size on the target; four strips around
        // the fill, so a large box is filled once.
        const float bx = local.width * kFramePixels / box.width, by = local.height * kFramePixels / box.height;
        const float x0 = local.x, y0 = local.y, x1 = local.x + local.width, y1 = local.y + local.height;
        const Color frame = Sprite::PlaceholderFrameColor(name) * tint;
        DrawWorldRect(ctx, toWorld, Rect::MinMax(x0, y0, x1, y0 + by), {}, frame, paint);
        DrawWorldRect(ctx, toWorld, Rect::MinMax(x0, y1 - by, x1, y1), {}, frame, paint);
        // The side strips stop short of the top and bottom ones, so a translucent tint is not
        // blended twice at the corners.
        DrawWorldRect(ctx, toWorld, Rect::MinMax(x0, y0 + by, x0 + bx, y1 - by), {}, frame, paint);
        DrawWorldRect(ctx, toWorld, Rect::MinMax(x1 - bx, y0 + by, x1, y1 - by), {}, frame, paint);
        DrawWorldRect(ctx, toWorld, Rect::MinMax(x0 + bx, y0 + by, x1 - bx, y1 - by), {}, fill, paint);
    } else {
        DrawWorldRect(ctx, toWorld, local, {}, fill, paint);
    }
    // Drawn last so that the name lies over the fill.
    DrawPlaceholderLabel(ctx, toWorld, local, name, tint, given);
}

}  // namespace engine
