// The built-in pixel font and the labelled placeholders drawn with it.
#include "engine/render/pixel_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Color32;
namespace font = engine::pixel_font;

struct Canvas {
    Canvas(int w, int h, Color32 c) : pixels(size_t(w * h), c), surface{pixels.data(), w, h} {}
    // Top-left origin, as the font measures.
    Color32 At(int x, int y) const { return surface.Row(surface.height - 1 - y)[x]; }
    std::vector<Color32> pixels;
    engine::raster::Surface surface;
};

const Color32 kPaper(10, 20, 30, 255), kInk(250, 250, 250, 255);

TEST(PixelFontTest, WrapsAtBreaksAndMarksACut) {
    struct Case {
        const char32_t* text;
        int columns, maxLines;
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        {U"Dad_Head_Left", 8, 3, {U"Dad_", U"Head_", U"Left"}},
        {U"  big  tree ", 4, 3, {U"big", U"tree"}},
        {U"abcdefghij", 4, 2, {U"abcd", U"ef.."}},
        {U"abcdefghij", 4, 9, {U"abcd", U"efgh", U"ij"}},
        {U"one two three", 9, 1, {U"one two.."}},
        {U"long", 1, 1, {U"."}},
        {U"long", 0, 3, {}},
        {U"long", 3, 0, {}},
        {U"", 5, 5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font::Wrap(c.text, c.columns, c.maxLines), c.lines)
            << std::string(c.text, c.text + std::char_traits<char32_t>::length(c.text)).size();
}

TEST(PixelFontTest, DrawsGlyphsCentredAndStaysInsideTheBox) {
    // A box exactly one glyph large holds the glyph's own bits.
    Canvas one(7, 9, kPaper);
    ASSERT_EQ(font::DrawCentred(one.surface, 1, 1, 5, 7, "A", kInk), 1);
    const uint8_t* a = font::Glyph('A');
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool inGlyph = x >= 1 && x < 6 && y >= 1 && y < 8;
            const bool set = inGlyph && (a[y - 1] >> (5 - x) & 1);
            EXPECT_EQ(one.At(x, y), set ? kInk : kPaper) << x << "," << y;
        }

    // Characters outside ASCII draw as '?'.
    Canvas a1(5, 7, kPaper), a2(5, 7, kPaper);
    font::DrawCentred(a1.surface, 0, 0, 5, 7, "Ж", kInk);
    font::DrawCentred(a2.surface, 0, 0, 5, 7, "?", kInk);
    EXPECT_EQ(a1.pixels, a2.pixels);

    // Long text in a small box, and a box hanging off the surface: nothing drawn outside.
    Canvas c(40, 30, kPaper);
    EXPECT_EQ(font::DrawCentred(c.surface, 5, 4, 20, 16, "Grandma_Bow_Sprite_Long", kInk), 2);
    EXPECT_EQ(font::DrawCentred(c.surface, 30, 20, 40, 40, "WWWWWWWW", kInk), 2);  // 6 columns
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inBox = (x >= 5 && x < 25 && y >= 4 && y < 20) || (x >= 30 && y >= 20);
            if (c.At(x, y) == kInk) {
                ++inked;
                EXPECT_TRUE(inBox) << x << "," << y;
            }
        }
    EXPECT_GT(inked, 40);
}

class PlaceholderTest : public test::EngineTest {};

TEST_F(PlaceholderTest, MissingArtIsABoxInItsNamesColourWithItsNameWritten) {
    auto spriteOnly = [](const std::shared_ptr<engine::Object>& a) -> std::shared_ptr<engine::Object> {
        return std::dynamic_pointer_cast<engine::Sprite>(a) ? a : nullptr;
    };
    for (const char* name : {"I", "Dad_Head", "Zinnie_Bow_Left_Long_Name_That_Does_Not_Fit"}) {
        auto sprite = std::dynamic_pointer_cast<engine::Sprite>(
            engine::Resources::StandInFor(std::string("Characters/") + name, spriteOnly));
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->IsPlaceholder());
        EXPECT_EQ(sprite->Name(), name);
        engine::Texture2D& t = *sprite->GetTexture();
        const Color32 fill(engine::Sprite::PlaceholderColor(name));
        EXPECT_EQ(Color32(t.GetPixel(0, 0)), Color32(255, 0, 255, 255));
        EXPECT_EQ(Color32(t.GetPixel(6, 6)), fill);
        EXPECT_EQ(Color32(t.GetPixel(t.Width() - 7, t.Height() - 7)), fill);
        // The ink contrasts with the fill, and only the label uses it.
        int ink = 0;
        Color32 inkColour;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                const Color32 p(t.GetPixel(x, y));
                if (p == fill || p == Color32(255, 0, 255, 255)) continue;
                inkColour = p;
                ++ink;
            }
        const float light = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
        EXPECT_EQ(inkColour, light > 127.5f ? Color32(0, 0, 0, 255) : Color32(255, 255, 255, 255)) << name;
        if (std::string(name) == "I")
            EXPECT_EQ(ink, 11);  // the glyph's bits, each once
        else
            EXPECT_GT(ink, 60) << name;
    }
}

}  // namespace
