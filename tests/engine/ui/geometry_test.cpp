// Canvas scaling, layout groups, rich text, text layout and image fills.
#include <gtest/gtest.h>

#include "engine/base/exceptions.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::ui::CanvasScaler;
using engine::ui::ScaleMode;
using engine::ui::ScreenMatch;

// The reference size 1280 x 720 and the fixed factor 1.5 are shared by all rows. On a 2560 x 1080
// screen the width ratio is 2 and the height ratio 1.5: Expand takes the smaller, Shrink the
// larger, and Blend goes from width at weight 0 to height at weight 1. Half way is the geometric
// mean, sqrt(2 x 1.5) = sqrt(3), about 1.732, not the plain average of 1.75.
TEST(CanvasScalerTest, ScaleFormulas) {
    struct Case {
        ScaleMode mode;
        ScreenMatch match;
        float weight;
        Vector2 screen;
        float expected;
    } cases[] = {
        {ScaleMode::Fixed, ScreenMatch::Blend, 0, {1280, 720}, 1.5f},  // the fixed factor
        {ScaleMode::FromScreenSize, ScreenMatch::Expand, 0, {1280, 720}, 1.0f},
        {ScaleMode::FromScreenSize, ScreenMatch::Expand, 0, {2560, 1080}, 1.5f},
        {ScaleMode::FromScreenSize, ScreenMatch::Shrink, 0, {2560, 1080}, 2.0f},
        {ScaleMode::FromScreenSize, ScreenMatch::Blend, 0, {2560, 1080}, 2.0f},
        {ScaleMode::FromScreenSize, ScreenMatch::Blend, 1, {2560, 1080}, 1.5f},
        {ScaleMode::FromScreenSize, ScreenMatch::Blend, 0.5f, {2560, 1080}, std::sqrt(3.0f)},
    };
    for (auto& c : cases)
        EXPECT_NEAR(CanvasScaler::ComputeScale(c.mode, {1280, 720}, c.match, c.weight, 1.5f, c.screen),
                    c.expected, 1e-5f)
            << static_cast<int>(c.match) << " " << c.screen.x;
}

TEST_F(UiTest, OverlayCanvasCoversTheScreenAtItsScale) {
    auto canvas = MakeCanvas("Canvas");
    auto scaler = canvas->AddComponent<CanvasScaler>();
    scaler->SetMode(ScaleMode::FromScreenSize);
    scaler->SetReferenceResolution({640, 360});
    Step();
    auto& rt = *canvas->GetRectTransform();
    EXPECT_FLOAT_EQ(canvas->GetComponent<engine::ui::Canvas>()->ScaleFactor(), 2);
    // The size is in canvas units, the screen divided by the scale: 1280 / 2 by 720 / 2. The scale
    // on the transform then brings the corners back to the full screen.
    EXPECT_EQ(rt.SizeDelta(), (Vector2{640, 360}));
    EXPECT_EQ(rt.LocalScale(), (engine::Vector3{2, 2, 2}));
    engine::Vector3 corners[4];
    rt.GetWorldCorners(corners);
    // Corners run clockwise from the bottom-left, so 0 and 2 are opposite each other.
    EXPECT_EQ(corners[0], (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(corners[2], (engine::Vector3{1280, 720, 0}));
}

// Canvases are placed from the list kept as they are enabled and disabled, not from a search.
TEST_F(UiTest, OnlyEnabledCanvasesOnActiveObjectsArePlaced) {
    auto canvasObject = MakeCanvas("Canvas");
    auto canvas = canvasObject->GetComponent<engine::ui::Canvas>();
    auto& rt = *canvasObject->GetRectTransform();
    // Spoils the size first, so that 1280 x 720 afterwards shows that this very Step placed the
    // canvas and is not left over from an earlier round.
    auto placedAfterStep = [&] {
        rt.SetSizeDelta({1, 1});
        Step();
        return rt.SizeDelta() == Vector2{1280, 720};
    };
    EXPECT_TRUE(placedAfterStep());
    canvas->SetEnabled(false);
    EXPECT_FALSE(placedAfterStep());
    canvas->SetEnabled(true);
    EXPECT_TRUE(placedAfterStep());
    canvasObject->SetActive(false);
    EXPECT_FALSE(placedAfterStep());
    canvasObject->SetActive(true);
    EXPECT_TRUE(placedAfterStep());
    engine::Destroy(*canvas);
    // Destroy is deferred, so the list is read after a Step.
    Step();
    EXPECT_TRUE(engine::ui::Canvas::ActiveList().empty());
}

// Children of a 300 x 100 group at the canvas centre, read back as rects relative to the group's top-left (y
// down).
class LayoutTest : public UiTest {
protected:
    Ref<SceneObject> group;
    std::vector<Ref<SceneObject>> children;
    // Stacks the children on one spot until a layout moves them. The index in children is also the
    // sibling order, which the layouts follow.
    void Build(int count, Vector2 childSize) {
        auto canvas = MakeCanvas("Canvas");
        group = MakeRect(canvas, "Group", {490, 310, 300, 100});
        for (int i = 0; i < count; ++i)
            children.push_back(MakeRect(group, "C" + std::to_string(i), {0, 0, childSize.x, childSize.y}));
    }
    // The corners are bottom-left, top-left, top-right, bottom-right. The group's top-left is at
    // (490, 410), where 410 = 310 + 100, and y is flipped: a child whose top-left is at (690, 410)
    // reads as (200, 0).
    Rect Placed(int i) {
        engine::Vector3 c[4];
        children[static_cast<size_t>(i)]->GetRectTransform()->GetWorldCorners(c);
        return Rect(c[1].x - 490, 410 - c[1].y, c[2].x - c[1].x, c[1].y - c[0].y);
    }
};

TEST_F(LayoutTest, HorizontalDefaultsShareTheWidth) {
    Build(3, {10, 10});
    auto h = group->AddComponent<engine::ui::HorizontalLayout>();
    Step();  // the render step's layout pass
    // By default the group sizes its children and shares out the space: 300 / 3 = 100 wide each
    // and the full 100 high, whatever their own 10 x 10.
    EXPECT_EQ(Placed(0), Rect(0, 0, 100, 100));
    EXPECT_EQ(Placed(2), Rect(200, 0, 100, 100));

    h->SetSpacing(10);
    // Left, right, top, bottom. This leaves 290 x 80 inside; the row is 10 + 10 + 10 = 30 wide and
    // starts at 5 + (290 - 30) / 2 = 135, with y at 10 + (80 - 10) / 2 = 45.
    h->SetPadding({5, 5, 10, 10});
    h->SetControlChildWidth(false);
    h->SetControlChildHeight(false);
    h->SetForceExpandWidth(false);
    h->SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
    // An inactive child gets neither a slot nor spacing, so C2 follows C0 directly, at 135 + 10 +
    // 10 = 155.
    children[1]->SetActive(false);
    for (auto& c : children) c->GetRectTransform()->SetSizeDelta({10, 10});  // uncontrolled sizes stay
    // Lays the group out at once, without waiting for a frame.
    engine::ui::Layout::ForceRebuild(*group->GetRectTransform());
    // Two active 10 x 10 children, 10 apart, centred.
    EXPECT_EQ(Placed(0), Rect(135, 45, 10, 10));
    EXPECT_EQ(Placed(2), Rect(155, 45, 10, 10));
}

TEST_F(LayoutTest, VerticalAndGrid) {
    Build(4, {20, 10});
    auto v = group->AddComponent<engine::ui::VerticalLayout>();
    // Heights are left to the children while the width stays controlled by default, hence 300 x
    // 10. Rows start 10 + 2 apart, which puts the fourth at 36.
    v->SetForceExpandHeight(false);
    v->SetControlChildHeight(false);
    v->SetSpacing(2);
    engine::ui::Layout::ForceRebuild(*group->GetRectTransform());
    EXPECT_EQ(Placed(0), Rect(0, 0, 300, 10));
    EXPECT_EQ(Placed(3), Rect(0, 36, 300, 10));

    // Removed immediately, so that the rebuild below does not have two layouts placing the same
    // children.
    engine::DestroyImmediate(*v);
    auto g = group->AddComponent<engine::ui::GridLayout>();
    g->SetCellSize({50, 40});
    g->SetSpacing({10, 5});
    g->SetConstraint(engine::ui::GridConstraint::FixedColumnCount);
    // Columns start 50 + 10 apart, so the third is at 120; the fourth child wraps to the next row,
    // 40 + 5 down. The cell size replaces the children's own sizes.
    g->SetConstraintCount(3);
    engine::ui::Layout::ForceRebuild(*group->GetRectTransform());
    EXPECT_EQ(Placed(0), Rect(0, 0, 50, 40));
    EXPECT_EQ(Placed(2), Rect(120, 0, 50, 40));
    EXPECT_EQ(Placed(3), Rect(0, 45, 50, 40));
}

// Turns spans into one comparable string: the marks b, i, s with the whole-number size and c with
// the colour as RRGGBBAA, in that order, then a colon and the text. An attribute that is not set
// leaves no mark; for the size that means 0 or less.
std::string Describe(const std::vector<engine::ui::RichSpan>& spans) {
    std::string out;
    for (auto& s : spans) {
        out += "[";
        if (s.bold) out += "b";
        if (s.italic) out += "i";
        if (s.size > 0) out += "s" + std::to_string(static_cast<int>(s.size));
        if (s.hasColor) out += "c" + s.color.ToHtmlRGBA();
        out += ":" + s.text + "]";
    }
    return out;
}

// A tag works only as part of a well-formed pair; unknown, unclosed, unopened or badly valued tags
// stay in the text as typed. Where the b and i pairs cross, the opening b stays literal and the i
// pair then encloses the x together with the closing b. A six-digit colour gets alpha FF, an
// eight-digit one brings its own.
TEST(RichTextTest, ParseTable) {
    struct Case {
        const char* text;
        const char* spans;
    } cases[] = {
        {"plain", "[:plain]"},
        {"a<b>b</b>c", "[:a][b:b][:c]"},
        {"<b><i>x</i>y</b>", "[bi:x][b:y]"},
        {"<size=20>big</size>", "[s20:big]"},
        {"<color=#ff0000>r</color>", "[cFF0000FF:r]"},
        {"<color=#00ff0080>g</color>", "[c00FF0080:g]"},
        {"<color=red><b>x</b></color>", "[bcFF0000FF:x]"},
        {"<u>x</u>", "[:<u>x</u>]"},
        {"<b>open", "[:<b>open]"},
        {"close</b>", "[:close</b>]"},
        {"<b><i>x</b></i>", "[:<b>][i:x</b>]"},
        {"<size=abc>x</size>", "[:<size=abc>x</size>]"},
        {"a < b", "[:a < b]"},
        {"Привет, <b>мир</b>", "[:Привет, ][b:мир]"},
    };
    for (auto& c : cases) EXPECT_EQ(Describe(engine::ui::ParseRichText(c.text)), c.spans) << c.text;
}

TEST(TextLayoutTest, WrapsAlignsAndTruncates) {
    using engine::ui::Text;
    using engine::ui::TextAnchor;
    // Size 10: advance 6, line height 10.
    auto l = Text::LayoutText("ab cd", false, 10, Rect(0, 0, 24, 100), TextAnchor::UpperLeft, 1,
                              engine::ui::HorizontalWrap::Wrap, engine::ui::VerticalWrap::Truncate);
    // A width of 24 holds 24 / 6 = 4 glyphs and "ab cd" needs 5, so the line breaks at the space.
    // The space yields no glyph, which makes c index 2.
    ASSERT_EQ(l.lineWidths.size(), 2u);
    EXPECT_EQ(l.glyphs[2].code, U'c');
    EXPECT_FLOAT_EQ(l.glyphs[2].position.x, 0);
    // Measured up from the rect's bottom to the bottom of the line: 100 less two lines of 10.
    EXPECT_FLOAT_EQ(l.glyphs[2].position.y, 80);

    l = Text::LayoutText("ab", false, 10, Rect(0, 0, 100, 100), TextAnchor::MiddleCenter, 1,
                         engine::ui::HorizontalWrap::Wrap, engine::ui::VerticalWrap::Truncate);
    // Two glyphs are 12 wide: (100 - 12) / 2 = 44 across and (100 - 10) / 2 = 45 up.
    EXPECT_FLOAT_EQ(l.glyphs[0].position.x, 44);
    EXPECT_FLOAT_EQ(l.glyphs[0].position.y, 45);

    l = Text::LayoutText("a\nb\nc", false, 10, Rect(0, 0, 100, 25), TextAnchor::UpperLeft, 1,
                         engine::ui::HorizontalWrap::Wrap, engine::ui::VerticalWrap::Truncate);
    // Two lines take 20 of the 25 px and a third would need 30, so it is dropped and fits reports
    // the loss.
    EXPECT_EQ(l.lineWidths.size(), 2u);
    EXPECT_FALSE(l.fits);
}

TEST_F(UiTest, BestFitPicksTheLargestSizeThatFits) {
    auto canvas = MakeCanvas("Canvas");
    auto o = MakeRect(canvas, "Label", {0, 0, 120, 30});
    auto t = o->AddComponent<engine::ui::Text>();
    t->SetText("hello world");  // 11 glyphs
    t->SetBestFit(true);
    t->SetMinSize(5);
    t->SetMaxSize(40);
    // At size 19 the line would be 11 x 11.4 = 125.4 px, over the 120 there are.
    EXPECT_EQ(t->UsedFontSize(), 18);  // one line of 11 x 10.8 px; two lines would need 15 px or less
    t->SetText(std::string(100, 'x'));
    // A single word with no place to break is 100 x 3 = 300 px wide even at size 5. Nothing in the
    // range fits, so the minimum is used.
    EXPECT_EQ(t->UsedFontSize(), 5);
    // The font's name drops the file extension. Asking for a font that is not built in throws
    // instead of falling back to another.
    EXPECT_EQ(engine::ui::Font::GetBuiltin("LegacyRuntime.ttf")->Name(), "LegacyRuntime");
    EXPECT_THROW(engine::ui::Font::GetBuiltin("Arial.ttf"), engine::ArgumentException);
}

TEST(ImageFillTest, FillPolygonsCoverTheRightArea) {
    using engine::ui::FillMethod;
    // Shoelace sum over the edges, with the last vertex joined back to the first. The absolute
    // value makes the winding direction irrelevant, and an empty polygon gives 0.
    auto area = [](const std::vector<Vector2>& p) {
        float a = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const Vector2& u = p[i];
            const Vector2& v = p[(i + 1) % p.size()];
            a += u.x * v.y - v.x * u.y;
        }
        return std::fabs(a) * 0.5f;
    };
    // The polygons lie in a unit square, so the area equals the filled share. The last row shows
    // the clamp: an amount of 7 fills the whole square, area 1.
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area;
    } cases[] = {
        {FillMethod::Horizontal, 0, true, 0.3f, 0.3f},  {FillMethod::Vertical, 1, true, 0.5f, 0.5f},
        {FillMethod::Radial360, 0, true, 0.25f, 0.25f}, {FillMethod::Radial360, 2, false, 0.5f, 0.5f},
        {FillMethod::Radial360, 0, true, 1.0f, 1.0f},   {FillMethod::Radial180, 0, true, 0.5f, 0.5f},
        {FillMethod::Radial90, 0, true, 0.5f, 0.5f},    {FillMethod::Radial90, 0, true, 0, 0},
        {FillMethod::Horizontal, 0, true, 7, 1},
    };
    for (auto& c : cases)
        EXPECT_NEAR(area(engine::ui::Image::FillPolygon(c.method, c.origin, c.clockwise, c.amount)), c.area,
                    1e-4f)
            << static_cast<int>(c.method) << " " << c.amount;
    // Clockwise from the bottom, a quarter covers the bottom-left quadrant.
    for (auto& p : engine::ui::Image::FillPolygon(FillMethod::Radial360, 0, true, 0.25f)) {
        // The area alone cannot tell one quadrant from another, so the vertices are checked too;
        // the slack absorbs rounding.
        EXPECT_LE(p.x, 0.5f + 1e-5f);
        EXPECT_LE(p.y, 0.5f + 1e-5f);
    }
}

TEST_F(UiTest, FillAmountIsClampedAndGroupsMultiplyAlpha) {
    auto canvas = MakeCanvas("Canvas");
    auto outer = MakeRect(canvas, "Outer", {0, 0, 100, 100});
    outer->AddComponent<engine::ui::CanvasGroup>()->SetAlpha(0.5f);
    auto inner = MakeRect(outer, "Inner", {0, 0, 100, 100});
    auto innerGroup = inner->AddComponent<engine::ui::CanvasGroup>();
    innerGroup->SetAlpha(0.5f);
    auto img = MakeImage(inner, "Img", {0, 0, 100, 100})->GetComponent<engine::ui::Image>();
    img->SetColor({1, 1, 1, 0.8f});
    // The image's own alpha times both groups: 0.8 x 0.5 x 0.5 = 0.2.
    EXPECT_FLOAT_EQ(img->DrawColor().a, 0.2f);
    // Cuts off the outer group but keeps this group's own alpha: 0.8 x 0.5 = 0.4.
    innerGroup->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(img->DrawColor().a, 0.4f);
    img->SetFillAmount(1.5f);
    // The getter returns the clamped amount, not the one passed in.
    EXPECT_EQ(img->FillAmount(), 1.0f);
    img->SetFillAmount(-1);
    EXPECT_EQ(img->FillAmount(), 0.0f);
}

}  // namespace
}  // namespace uitest
