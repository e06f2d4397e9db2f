/*
 * Turns a string, with optional rich-text tags, into placed glyphs inside a rect, and searches for
 * a font size when best fit is on. Tags are tokenized, paired and flattened into styled spans;
 * LayoutText decodes these from UTF-8, breaks them into lines, drops or flags what does not fit
 * and positions the rest. Layout, UsedFontSize and the preferred-size queries run LayoutText
 * afresh and cache nothing. The metrics come from BuiltinFont and depend on the font size alone.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/ui/builtin_font.h"

namespace engine::ui {
namespace {

// Holds the one shared built-in font. GetBuiltin fills it on first use, and the static reset below
// empties it so that a later call builds a new one.
Ref<Font>& BuiltinSlot() {
    static Ref<Font> font;
    return font;
}

ENGINE_STATIC_RESET([] { BuiltinSlot().Reset(); });

enum class TagKind { Bold, Italic, Size, Color };

// raw keeps the source text even for tags, so that a tag left without a partner can be shown as
// typed. matched is set later, by ParseRichText.
struct Token {
    bool isTag = false;
    bool closing = false;
    bool matched = false;
    TagKind kind = TagKind::Bold;
    std::string raw;  // the text, or the tag as written
    float size = 0;
    engine::Color color;
};

// Takes the text between the brackets and accepts exact, lower-case tag names without extra
// spaces. On failure t may already be marked as a tag, so the caller must discard it.
bool ParseTag(std::string_view inner, Token& t) {
    auto value = [&](std::string_view prefix, std::string_view& out) {
        if (inner.size() <= prefix.size() || inner.substr(0, prefix.size()) != prefix) return false;
        out = inner.substr(prefix.size());
        // Strips one pair of matching quotes. The length test stops a lone quote from counting as
        // both ends.
        if (out.size() >= 2 && (out.front() == '"' || out.front() == '\'') && out.back() == out.front())
            out = out.substr(1, out.size() - 2);
        return !out.empty();
    };
    t.isTag = true;
    if (inner == "b" || inner == "/b") {
        t.kind = TagKind::Bold;
        t.closing = inner[0] == '/';
        return true;
    }
    if (inner == "i" || inner == "/i") {
        t.kind = TagKind::Italic;
        t.closing = inner[0] == '/';
        return true;
    }
    if (inner == "/size" || inner == "/color") {
        t.kind = inner == "/size" ? TagKind::Size : TagKind::Color;
        t.closing = true;
        return true;
    }
    std::string_view v;
    if (value("size=", v)) {
        std::string s(v);
        char* end = nullptr;
        float n = std::strtof(s.c_str(), &end);
        // The whole value must be a number, so "12px" is refused. Writing !(n > 0) also catches
        // NaN.
        if (end != s.c_str() + s.size() || !(n > 0) || !std::isfinite(n)) return false;
        t.kind = TagKind::Size;
        t.size = n;
        return true;
    }
    if (value("color=", v)) {
        engine::Color c;
        if (!engine::Color::TryParseHtml(v, c)) return false;
        t.kind = TagKind::Color;
        t.color = c;
        return true;
    }
    return false;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    auto literal = [&](std::string_view s) {
        if (tokens.empty() || tokens.back().isTag) tokens.push_back(Token{});
        tokens.back().raw += s;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            size_t nextOpen = text.find('<', i + 1);
            // An opening bracket starts a tag only if its closing bracket comes before the next
            // opening one. Anything else, unknown tags included, falls through as a single literal
            // character, and scanning resumes right after it.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close)) {
                Token t;
                if (ParseTag(text.substr(i + 1, close - i - 1), t)) {
                    t.raw = std::string(text.substr(i, close - i + 1));
                    tokens.push_back(std::move(t));
                    i = close + 1;
                    continue;
                }
            }
        }
        literal(text.substr(i, 1));
        ++i;
    }
    return tokens;
}

void AppendText(std::vector<RichSpan>& spans, const RichSpan& style, const std::string& text) {
    if (text.empty()) return;
    if (!spans.empty()) {
        RichSpan& b = spans.back();
        // Neighbouring runs of equal style merge into one span. Colours are compared only when
        // both runs have one, since the field carries no meaning otherwise.
        if (b.bold == style.bold && b.italic == style.italic && b.size == style.size &&
            b.hasColor == style.hasColor && (!b.hasColor || b.color == style.color)) {
            b.text += text;
            return;
        }
    }
    RichSpan s = style;
    s.text = text;
    spans.push_back(std::move(s));
}

struct StyledChar {
    char32_t code;
    float size;
    engine::Color color;
    bool bold, italic;
};

struct Line {
    std::vector<StyledChar> chars;
    float width = 0;
    float maxSize = 0;
};

float Advance(float size) {
    return BuiltinFont::Advance(size);
}

void Recompute(Line& l, float base) {
    l.width = 0;
    l.maxSize = 0;
    for (auto& c : l.chars) {
        l.width += Advance(c.size);
        l.maxSize = std::max(l.maxSize, c.size);
    }
    // A line without characters takes the base size, so blank lines keep their height.
    if (l.maxSize == 0) l.maxSize = base;
}

}  // namespace

// A malformed or cut-off sequence yields one U+FFFD for its first byte, and decoding resumes at
// the next byte. The bytes E2 82 at the end of the input thus give two.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The high bits of the lead byte tell how many continuation bytes follow: 110 one, 1110
        // two, 11110 three. Others, such as a stray continuation byte, give 0 and fail. C3 A9
        // decodes to (3 << 6) | 0x29 = 0xE9.
        size_t extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
        bool ok = extra > 0;
        char32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; ok && k <= extra; ++k) {
            if (i + k >= s.size()) {
                ok = false;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// The size of the code point picks one to four bytes, six bits in each continuation byte: U+20AC
// becomes E2 82 AC.
std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The first pass pairs tags with a stack: a closing tag matches only when the innermost open tag
// has the same kind. If bold opens, italic opens, bold closes and italic closes, only the italic
// pair matches and both bold tags appear as text. The second pass can then trust matched and emit
// styled spans.
std::vector<RichSpan> ParseRichText(std::string_view text) {
    std::vector<Token> tokens = Tokenize(text);
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (!t.isTag) continue;
        if (!t.closing) {
            open.push_back(i);
        } else if (!open.empty() && tokens[open.back()].kind == t.kind) {
            tokens[open.back()].matched = true;
            t.matched = true;
            open.pop_back();
        }
    }
    std::vector<RichSpan> spans;
    std::vector<RichSpan> styles{RichSpan{}};
    for (auto& t : tokens) {
        if (!t.isTag || !t.matched) {
            AppendText(spans, styles.back(), t.raw);
            continue;
        }
        if (t.closing) {
            if (styles.size() > 1) styles.pop_back();
            continue;
        }
        // Starts from the enclosing style, so nested tags add up and a closing tag restores what
        // was around it.
        RichSpan s = styles.back();
        switch (t.kind) {
            case TagKind::Bold:
                s.bold = true;
                break;
            case TagKind::Italic:
                s.italic = true;
                break;
            case TagKind::Size:
                s.size = t.size;
                break;
            case TagKind::Color:
                s.hasColor = true;
                s.color = t.color;
                break;
        }
        styles.push_back(s);
    }
    return spans;
}

// ---- font ----

Ref<Font> Font::GetBuiltin(const std::string& name) {
    if (name != "LegacyRuntime.ttf") throw ArgumentException(name + " is not a valid built-in font");
    Ref<Font>& slot = BuiltinSlot();
    if (!slot.IsSet()) {
        auto font = std::make_shared<Font>();
        font->SetName("LegacyRuntime");
        slot = Ref<Font>(std::move(font));
    }
    return slot;
}

bool Font::HasCharacter(char32_t code) const {
    return BuiltinFont::HasGlyph(code);
}
float Font::Advance(float fontSize) const {
    return BuiltinFont::Advance(fontSize);
}
float Font::LineHeight(float fontSize) const {
    return BuiltinFont::LineHeight(fontSize);
}

// ---- layout ----

TextLayout Text::LayoutText(std::string_view text, bool richText, float fontSize, const Rect& rect,
                            TextAnchor alignment, float lineSpacing, HorizontalWrap wrap,
                            VerticalWrap vertical) {
    // Works in three stages: break into lines, total the heights, place the glyphs. fits turns
    // false when a word is split, a line is too wide or the text is too tall; the best-fit search
    // relies on it.
    std::vector<RichSpan> spans;
    if (richText) {
        spans = ParseRichText(text);
    } else {
        RichSpan s;
        s.text = std::string(text);
        spans.push_back(std::move(s));
    }
    TextLayout layout;
    layout.fontSize = fontSize;
    bool wrapping = wrap == HorizontalWrap::Wrap;
    float width = rect.width;

    std::vector<Line> lines(1);
    // Index of the last space in the current line, or -1. It must be reset whenever a new line
    // starts.
    int lastSpace = -1;
    for (auto& span : spans) {
        float size = span.size > 0 ? span.size : fontSize;
        for (char32_t code : DecodeUtf8(span.text)) {
            // Dropping the carriage return makes a CR LF pair count as one line break.
            if (code == U'\r') continue;
            if (code == U'\n') {
                Recompute(lines.back(), fontSize);
                lines.emplace_back();
                lastSpace = -1;
                continue;
            }
            Line* line = &lines.back();
            float adv = Advance(size);
            // The small tolerance absorbs rounding. An empty line takes any character, so a rect
            // narrower than one glyph still makes progress.
            if (wrapping && !line->chars.empty() && line->width + adv > width + 1e-3f) {
                if (code == U' ') {
                    Recompute(*line, fontSize);
                    lines.emplace_back();
                    lastSpace = -1;
                    continue;
                }
                Line next;
                // With room for four characters, "ab cd" overflows at d: c moves to the next line,
                // the space is dropped, "ab" stays, and d is then added after c.
                if (lastSpace >= 0) {
                    next.chars.assign(line->chars.begin() + lastSpace + 1, line->chars.end());
                    line->chars.resize(static_cast<size_t>(lastSpace));
                } else {
                    layout.fits = false;  // a word wider than the rect
                }
                Recompute(*line, fontSize);
                lines.push_back(std::move(next));
                // push_back may reallocate the vector, so the earlier pointer must be fetched
                // again. Recompute then counts the carried characters.
                line = &lines.back();
                Recompute(*line, fontSize);
                lastSpace = -1;
            }
            if (code == U' ') lastSpace = static_cast<int>(line->chars.size());
            line->chars.push_back(StyledChar{code, size, span.hasColor ? span.color : engine::Color::White(),
                                             span.bold, span.italic});
            line->width += adv;
            line->maxSize = std::max(line->maxSize, size);
        }
    }
    Recompute(lines.back(), fontSize);

    // Lines below the rect are dropped when truncating.
    float total = 0;
    size_t kept = 0;
    for (auto& l : lines) {
        // Line spacing scales the lines after the first. The first line is kept even when it is
        // too tall, so truncation cannot remove everything.
        float h = BuiltinFont::LineHeight(l.maxSize) * (kept == 0 ? 1.0f : lineSpacing);
        if (vertical == VerticalWrap::Truncate && total + h > rect.height + 1e-3f && kept > 0) {
            layout.fits = false;
            break;
        }
        if (total + h > rect.height + 1e-3f) layout.fits = false;
        total += h;
        ++kept;
    }
    lines.resize(kept);
    float maxWidth = 0;
    for (auto& l : lines) {
        maxWidth = std::max(maxWidth, l.width);
        if (l.width > width + 1e-3f) layout.fits = false;
    }
    layout.size = {maxWidth, total};

    // y grows upwards. The anchor factor shares out the spare height: height 100, total 40 and
    // factor 0.5 start the text 30 below the top.
    float top = rect.YMax() - (rect.height - total) * AnchorYFromTop(alignment);
    float y = top;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& l = lines[li];
        float h = BuiltinFont::LineHeight(l.maxSize) * (li == 0 ? 1.0f : lineSpacing);
        y -= h;
        // y is the bottom of the line, so extra spacing ends up above it. The largest size sets
        // the baseline, and each glyph is lowered by its own descent so that mixed sizes share it.
        float baseline = y + (BuiltinFont::LineHeight(l.maxSize) - BuiltinFont::Ascent(l.maxSize));
        float x = rect.x + (rect.width - l.width) * AnchorX(alignment);
        for (auto& c : l.chars) {
            PlacedGlyph g;
            g.code = c.code;
            g.size = c.size;
            g.position = {x, baseline - (BuiltinFont::LineHeight(c.size) - BuiltinFont::Ascent(c.size))};
            g.color = c.color;
            g.bold = c.bold;
            g.italic = c.italic;
            g.line = static_cast<int>(li);
            x += Advance(c.size);
            // Spaces advance x but produce no glyph.
            if (c.code != U' ') layout.glyphs.push_back(g);
        }
        layout.lineWidths.push_back(l.width);
    }
    return layout;
}

TextLayout Text::Layout() const {
    Rect rect;
    if (SceneObject* o = SceneObjectOrNull())
        if (auto* rt = o->GetRectTransform()) rect = rt->GetRect();
    if (m_BestFit) {
        // Tries sizes from the largest down, with vertical overflow so that no line is dropped
        // while testing. The minimum is taken even if it does not fit, and the chosen size is laid
        // out again with the real vertical mode. Spans with an explicit size do not shrink. If the
        // minimum is 0 or less and nothing fits, m_FontSize is used below.
        for (int s = std::max(m_MaxSize, m_MinSize); s >= m_MinSize && s > 0; --s) {
            TextLayout l = LayoutText(m_Text, m_RichText, static_cast<float>(s), rect, m_Alignment,
                                      m_LineSpacing, m_HorizontalOverflow, VerticalWrap::Overflow);
            if (l.fits || s == m_MinSize)
                return LayoutText(m_Text, m_RichText, static_cast<float>(s), rect, m_Alignment, m_LineSpacing,
                                  m_HorizontalOverflow, m_VerticalOverflow);
        }
    }
    return LayoutText(m_Text, m_RichText, static_cast<float>(m_FontSize), rect, m_Alignment, m_LineSpacing,
                      m_HorizontalOverflow, m_VerticalOverflow);
}

int Text::UsedFontSize() const {
    return static_cast<int>(Layout().fontSize);
}

// Wrapping is off, so only newlines break lines and the result is the longest line's width at
// m_FontSize, whatever best fit would choose.
float Text::PreferredWidth() const {
    TextLayout l =
        LayoutText(m_Text, m_RichText, static_cast<float>(m_FontSize), Rect(0, 0, 1e9f, 1e9f),
                   TextAnchor::UpperLeft, m_LineSpacing, HorizontalWrap::Overflow, VerticalWrap::Overflow);
    return l.size.x;
}

float Text::PreferredHeight() const {
    // The real width replaces the huge one because wrapping decides the number of lines; the
    // height stays practically unlimited.
    Rect rect(0, 0, 1e9f, 1e9f);
    if (SceneObject* o = SceneObjectOrNull())
        if (auto* rt = o->GetRectTransform()) rect.width = rt->GetRect().width;
    TextLayout l = LayoutText(m_Text, m_RichText, static_cast<float>(m_FontSize), rect, TextAnchor::UpperLeft,
                              m_LineSpacing, m_HorizontalOverflow, VerticalWrap::Overflow);
    return l.size.y;
}

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("m_Text", m_Text);
    v("m_Font", m_Font);
    v("m_FontSize", m_FontSize);
    v("m_Alignment", m_Alignment);
    v("m_RichText", m_RichText);
    v("m_BestFit", m_BestFit);
    v("m_MinSize", m_MinSize);
    v("m_MaxSize", m_MaxSize);
    v("m_LineSpacing", m_LineSpacing);
    v("m_HorizontalOverflow", m_HorizontalOverflow);
    v("m_VerticalOverflow", m_VerticalOverflow);
}

void Text::Awake() {
    Graphic::Awake();
    // A font assigned beforehand is kept; only an unset one falls back to the built-in font.
    if (!m_Font.IsSet()) m_Font = Font::GetBuiltin("LegacyRuntime.ttf");
}

// Gives the four diagonal combinations of the distance, so its signs change only their order. A
// zero component makes pairs of them equal.
std::vector<Vector2> Outline::Offsets() const {
    Vector2 d = m_EffectDistance;
    return {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
}

void Outline::Fields(FieldVisitor& v) {
    v("m_EffectColor", m_EffectColor);
    v("m_EffectDistance", m_EffectDistance);
}

ENGINE_COMPONENT(Text, "engine::ui::Text");
ENGINE_COMPONENT(Outline, "engine::ui::Outline");

}  // namespace engine::ui
