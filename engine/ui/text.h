#pragma once
// Text with the built-in bitmap font: rich-text spans, line layout with
// wrapping, alignment, truncation and best fit. The layout is what the
// renderer draws: glyph cells in the text's local space.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_anchor.h"

namespace engine::ui {

enum class HorizontalWrap { Wrap = 0, Overflow = 1 };
enum class VerticalWrap { Truncate = 0, Overflow = 1 };

class Font : public Object {
public:
    // "LegacyRuntime.ttf" is the built-in bitmap font; any other name throws ArgumentException.
    static Ref<Font> GetBuiltin(const std::string& name);

    bool HasCharacter(char32_t code) const;
    float Advance(float fontSize) const;
    float LineHeight(float fontSize) const;
};

// A piece of text in one style.
struct RichSpan {
    std::string text;
    bool bold = false;
    bool italic = false;
    float size = 0;  // 0: the text's font size
    bool hasColor = false;
    engine::Color color = engine::Color::White();
};

// <b>, <i>, <size=n> and <color=#rrggbb[aa]|name> with proper nesting; unknown
// or unbalanced tags stay literal text.
std::vector<RichSpan> ParseRichText(std::string_view text);
// Code points of UTF-8 text; invalid bytes read as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

struct PlacedGlyph {
    char32_t code = 0;
    Vector2 position;                              // bottom-left of the glyph's cell, local units
    float size = 0;                                // cell height
    engine::Color color = engine::Color::White();  // multiplies the text's DrawColor
    bool bold = false;
    bool italic = false;
    int line = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> lineWidths;
    float fontSize = 0;  // after best fit
    Vector2 size;        // of the laid-out block
    bool fits = true;    // every line within the rect (best fit's test)
};

class Text : public Graphic {
public:
    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    Ref<engine::ui::Font> Font() const { return m_Font; }
    void SetFont(Ref<engine::ui::Font> font) { m_Font = std::move(font); }
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    TextAnchor Alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor a) { m_Alignment = a; }
    bool RichText() const { return m_RichText; }
    void SetRichText(bool on) { m_RichText = on; }
    bool BestFit() const { return m_BestFit; }
    void SetBestFit(bool on) { m_BestFit = on; }
    int MinSize() const { return m_MinSize; }
    void SetMinSize(int s) { m_MinSize = s; }
    int MaxSize() const { return m_MaxSize; }
    void SetMaxSize(int s) { m_MaxSize = s; }
    float LineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float s) { m_LineSpacing = s; }
    HorizontalWrap HorizontalOverflow() const { return m_HorizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrap w) { m_HorizontalOverflow = w; }
    VerticalWrap VerticalOverflow() const { return m_VerticalOverflow; }
    void SetVerticalOverflow(VerticalWrap w) { m_VerticalOverflow = w; }

    // The layout in the rect (best fit applied).
    TextLayout Layout() const;
    // The font size the layout uses.
    int UsedFontSize() const;
    float PreferredWidth() const;
    float PreferredHeight() const;

    // A layout of any text in any rect with these settings.
    static TextLayout LayoutText(std::string_view text, bool richText, float fontSize, const Rect& rect,
                                 TextAnchor alignment, float lineSpacing, HorizontalWrap wrap,
                                 VerticalWrap vertical);

    void Fields(FieldVisitor& v) override;
    void Awake() override;

    std::string m_Text;
    Ref<engine::ui::Font> m_Font;
    int m_FontSize = 14;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_RichText = true;
    bool m_BestFit = false;
    int m_MinSize = 10;
    int m_MaxSize = 40;
    float m_LineSpacing = 1;
    HorizontalWrap m_HorizontalOverflow = HorizontalWrap::Wrap;
    VerticalWrap m_VerticalOverflow = VerticalWrap::Truncate;
};

// Draws the text of its object's Text four more times, offset by +-EffectDistance, beneath it.
class Outline : public Behaviour {
public:
    engine::Color EffectColor() const { return m_EffectColor; }
    void SetEffectColor(const engine::Color& c) { m_EffectColor = c; }
    Vector2 EffectDistance() const { return m_EffectDistance; }
    void SetEffectDistance(Vector2 d) { m_EffectDistance = d; }
    // The four offsets, in draw order.
    std::vector<Vector2> Offsets() const;

    void Fields(FieldVisitor& v) override;

    engine::Color m_EffectColor{0, 0, 0, 0.5f};
    Vector2 m_EffectDistance{1, -1};
};

}  // namespace engine::ui
