#pragma once
// Drawing of canvases (images, vector images, texts with outlines, mask
// clipping) and of built-in-font text, for the software renderer.
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix.h"
#include "engine/math/rect.h"
#include "engine/render/draw_context.h"

namespace engine::ui {
class Canvas;
struct TextLayout;
}  // namespace engine::ui

namespace engine {

// Draws the canvas and its subtree in hierarchy order, skipping nested
// canvases that sort on their own. ctx.worldToPixels maps the canvas's world
// space to target pixels.
void DrawCanvasBatch(ui::Canvas& canvas, DrawContext ctx);
// The world -> pixel mapping of a canvas seen by the camera (or, without
// one, the screen of that size).
Matrix4x4 CanvasToPixels(const ui::Canvas& canvas, const Matrix4x4& cameraToPixels, bool screenOverlay);
// Glyphs of a layout through localToPixels, each tinted by colour.
void DrawTextLayout(const DrawContext& ctx, const ui::TextLayout& layout, const Matrix4x4& localToWorld,
                    const Color& color);
// A solid rect in pixels.
void FillPixelRect(const DrawContext& ctx, const Rect& pixels, const Color& color);

}  // namespace engine
