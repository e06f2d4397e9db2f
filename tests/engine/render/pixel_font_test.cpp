// The built-in pixel font and the labelled placeholders drawn with it.
#include "engine/render/pixel_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/render/scene_pieces.h"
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

// The stand-in's box is the name's soft colour in a darker frame; the name is written by the
// renderer on the screen: crisp (whole font pixels at most twice their size), inside the box, the
// same pixels whether the piece is flipped or not, and small in the corner of a background.
TEST_F(PlaceholderTest, MissingArtIsASoftBoxWithItsNameWrittenOnTheScreen) {
    auto spriteOnly = [](const std::shared_ptr<engine::Object>& a) -> std::shared_ptr<engine::Object> {
        return std::dynamic_pointer_cast<engine::Sprite>(a) ? a : nullptr;
    };
    struct Case {
        const char* name;
        float size;  // units of 10 pixels
        bool background;
    };
    const Case cases[] = {{"I", 3, false},
                          {"Dad_Head", 8, false},
                          {"Zinnie_Bow_Left_Long_Name_That_Does_Not_Fit", 6, false},
                          {"room", 40, true}};
    auto cam = rendertest::MakeCamera(200);
    for (const Case& k : cases) {
        auto sprite = std::dynamic_pointer_cast<engine::Sprite>(
            engine::Resources::StandInFor(std::string("Characters/") + k.name, spriteOnly));
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->IsPlaceholder());
        EXPECT_EQ(sprite->Name(), k.name);
        const engine::Texture2D& t = *sprite->GetTexture();
        const Color32 fill(engine::Sprite::PlaceholderColor(k.name)), frame(engine::Sprite::PlaceholderFrameColor(k.name));
        EXPECT_EQ(Color32(t.GetPixel(0, 0)), frame) << k.name;
        EXPECT_EQ(Color32(t.GetPixel(t.Width() / 2, t.Height() / 2)), fill) << k.name;

        auto o = engine::SceneObject::Create(k.name);
        o->GetTransform().SetLocalScale({k.size, k.size, 1});  // a one-unit sprite
        auto r = o->AddComponent<engine::SpriteRenderer>();
        r->SetSprite(engine::Ref<engine::Sprite>(sprite));
        const Color32 ink(engine::Sprite::PlaceholderInkColor(k.name));
        auto inked = [&] {
            Step();
            std::vector<std::pair<int, int>> at;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x)
                    if (rendertest::PixelAt(*cam, x, y) == ink) at.emplace_back(x, y);
            return at;
        };
        const auto plain = inked();
        ASSERT_FALSE(plain.empty()) << k.name;
        int x0 = 200, x1 = 0, y0 = 200, y1 = 0;
        for (auto [x, y] : plain) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (k.background) {
            EXPECT_LT(x0, 20) << k.name;  // top-left corner of the screen, one line
            EXPECT_GT(y1, 180) << k.name;
            EXPECT_LE(y1 - y0 + 1, 2 * font::kGlyphHeight) << k.name;
        } else {
            const float half = k.size * 10 / 2;
            EXPECT_GT(x0, 100 - half) << k.name;
            EXPECT_LT(x1, 100 + half) << k.name;
            EXPECT_GT(y0, 100 - half) << k.name;
            EXPECT_LT(y1, 100 + half) << k.name;
        }
        r->SetFlipX(true);
        EXPECT_EQ(inked(), plain) << k.name << ": the flipped piece's name is not mirrored";
        engine::DestroyImmediate(*o);
    }
}

}  // namespace
