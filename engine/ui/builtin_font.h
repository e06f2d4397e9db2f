#pragma once
// The built-in bitmap font: ASCII and Cyrillic glyphs of 5 x 9 dots in a
// 6 x 10 cell (one blank column, one blank row above). Text at font size S
// scales the cell to a height of S: advance 0.6 S, line height S.
#include <cstdint>

namespace engine::ui {

class BuiltinFont {
public:
    static constexpr int kCellWidth = 6;
    static constexpr int kCellHeight = 10;
    // Rows of the cell above the baseline (the baseline is under row 7).
    static constexpr int kAscentRows = 8;

    static float Advance(float fontSize) { return fontSize * kCellWidth / kCellHeight; }
    static float LineHeight(float fontSize) { return fontSize; }
    static float Ascent(float fontSize) { return fontSize * kAscentRows / kCellHeight; }

    // True when the code point has its own glyph (others draw as a box).
    static bool HasGlyph(char32_t code);
    // Dot `column` (0..5) of `row` (0..9, top first) of the glyph's cell.
    static bool Dot(char32_t code, int column, int row);
    // The cell rows as bit masks, bit 0 = leftmost column; 10 entries.
    static const uint8_t* Rows(char32_t code);
};

}  // namespace engine::ui
