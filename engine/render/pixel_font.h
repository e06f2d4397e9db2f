#pragma once
// A tiny built-in 5×7 pixel font for labels drawn straight into pixels
// (placeholder art), where no font asset can be relied on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/raster.h"

namespace engine::pixel_font {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = 6;     // a glyph and one blank column
constexpr int kLineHeight = 9;  // a glyph and two blank rows

// kGlyphHeight rows, top first; bit 4 is the leftmost column. Anything but
// printable ASCII draws as '?'.
const uint8_t* Glyph(char32_t c);

// Lines of at most `columns` characters, broken after the last space, '_',
// '-', '/' or '.' that fits; at most `maxLines`, the last ending in ".." when
// the text does not fit.
std::vector<std::u32string> Wrap(std::u32string_view text, int columns, int maxLines);

// Draws the wrapped text centred in the box (pixels from the top-left corner;
// the surface's rows run bottom first) and touches nothing outside it.
// Returns the number of lines drawn.
int DrawCentred(const raster::Surface& s, int left, int top, int width, int height, std::string_view utf8,
                Color32 colour);

}  // namespace engine::pixel_font
