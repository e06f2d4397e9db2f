#pragma once
// Missing art as it is drawn: a box in the name's soft colour inside a frame
// of a darker shade, two screen pixels wide, with the name written crisp at
// screen resolution (the built-in pixel font at twice its size where it fits,
// once where only that fits, wrapped inside the box, left out where not three
// letters fit a line). A box covering more than a quarter of the target (a
// background) carries its name small in the top-left corner of what shows of it. The name is laid out on the screen, so flips and turns of
// the piece never mirror or tilt it.
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/matrix.h"
#include "engine/math/rect.h"
#include "engine/render/draw_context.h"

namespace engine {

// `local` through `toWorld`; `tint` (renderer colour times material colour) tints fill, frame and ink.
void DrawPlaceholder(const DrawContext& ctx, const Matrix4x4& toWorld, const Rect& local, std::string_view name,
                     const Color& tint, const raster::Paint& paint, bool framed = true);
// Only the label, for pieces whose box is drawn otherwise (filled UI images).
void DrawPlaceholderLabel(const DrawContext& ctx, const Matrix4x4& toWorld, const Rect& local,
                          std::string_view name, const Color& tint, const raster::Paint& paint);

}  // namespace engine
