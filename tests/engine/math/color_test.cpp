/*
 * Checks colors converted from HTML text and to hex digits and bytes, including the clamping and
 * rounding on the way.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Color, TryParseHtmlTable) {
    struct Case {
        const char* text;
        bool ok;
        Color expected;
    };
    const Color sentinel{0.1f, 0.2f, 0.3f, 0.4f};
    // In the short forms each digit is doubled, so the alpha in "#0f08" is 0x88, or 136. Names
    // work only without "#", hex only with it.
    const Case cases[] = {
        {"#FF0000", true, {1, 0, 0, 1}},
        {"#00ff0080", true, {0, 1, 0, 128 / 255.0f}},
        {"#F00", true, {1, 0, 0, 1}},
        {"#0f08", true, {0, 1, 0, 136 / 255.0f}},
        {"#aBcDeF", true, {0xAB / 255.0f, 0xCD / 255.0f, 0xEF / 255.0f, 1}},
        {"red", true, Color::Red()},
        {"grey", true, Color::Gray()},
        {"gray", true, Color::Gray()},
        {"clear", true, Color::Clear()},
        {"magenta", true, Color::Magenta()},
        {"#12345", false, sentinel},
        {"#GG0000", false, sentinel},
        {"FF0000", false, sentinel},
        {"", false, sentinel},
        {"#", false, sentinel},
        {"orange", false, sentinel},
        {"#FF0000 ", false, sentinel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Color out = sentinel;
        EXPECT_EQ(Color::TryParseHtml(c.text, out), c.ok);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(Color, HtmlAndBytes) {
    // 0.5 * 255 is 127.5, which rounds up to 128, or hex 80.
    EXPECT_EQ(Color(1, 0.5f, 0).ToHtmlRGB(), "FF8000");
    // Channels outside 0 to 1 are clamped first: 2 becomes FF and -1 becomes 00.
    EXPECT_EQ(Color(2, -1, 0.2f, 0.5f).ToHtmlRGBA(), "FF003380");
    EXPECT_EQ(Color32(Color(1, 0, 0.5f, 1)), Color32(255, 0, 128, 255));
    EXPECT_EQ(Color(Color32(255, 0, 0, 255)), Color::Red());
}

}  // namespace
}  // namespace engine
