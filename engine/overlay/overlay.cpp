/*
 * Records immediate-mode controls as draw commands and works out clicks, drags and scrolling
 * within the same calls. A hook in the render phase opens the pass, clears the list and samples
 * the pointer once; a hook in the overlay phase closes it and turns the finished list into the
 * last frame. Controls called in between are placed through the innermost scroll view and append
 * to the current list. A press is remembered by kind, screen rect and text, so a control that
 * moves or changes its text while pressed loses it.
 */
#include "engine/overlay/overlay.h"

#include <algorithm>
#include <functional>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/input/input.h"
#include "engine/runtime/frame_order.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/builtin_font.h"
#include "engine/ui/canvas_scaler.h"

namespace engine::overlay {
namespace {

// One open scroll view. The offset turns positions inside the view into screen positions and
// already includes the outer views; the clip is already cut to theirs.
struct ScrollFrame {
    Rect clip;
    Vector2 offset;
};

struct State {
    std::vector<DrawCommand> current;
    std::vector<DrawCommand> last;
    bool inPass = false;
    bool warned = false;
    std::vector<ScrollFrame> scrolls;
    // The control the pointer pressed, by kind and rect.
    bool hasHot = false;
    CommandKind hotKind = CommandKind::Label;
    Rect hotRect;
    std::string hotText;
    Vector2 pointer;  // top-left, y down
    Vector2 pointerDelta;
    bool down = false, held = false, up = false;
};

State& S() {
    static State s;
    return s;
}

ENGINE_STATIC_RESET([] { S() = State{}; });

bool Usable(const char* call) {
    State& s = S();
    if (s.inPass) return true;
    // Only the first misuse is logged, since these calls tend to repeat every frame; a static
    // reset arms the message again.
    if (!s.warned) {
        Log::Error(std::string("overlay::") + call + " can only be called from OnOverlayGUI");
        s.warned = true;
    }
    return false;
}

Vector2 Offset() {
    return S().scrolls.empty() ? Vector2{} : S().scrolls.back().offset;
}

Rect Place(const Rect& r) {
    Vector2 o = Offset();
    return Rect(r.x + o.x, r.y + o.y, r.width, r.height);
}

bool Inside(const Rect& screenRect, Vector2 p) {
    if (!screenRect.Contains(p)) return false;
    State& s = S();
    // Testing the innermost clip is enough, because BeginScrollView has intersected it with the
    // outer ones.
    return s.scrolls.empty() || s.scrolls.back().clip.Contains(p);
}

DrawCommand Make(CommandKind kind, const Rect& screenRect, std::string text, const Style& style) {
    DrawCommand c;
    c.kind = kind;
    c.rect = screenRect;
    c.text = std::move(text);
    c.style = style;
    if (!S().scrolls.empty()) {
        c.clip = S().scrolls.back().clip;
        c.hasClip = true;
    }
    return c;
}

bool IsHot(CommandKind kind, const Rect& r, const std::string& text) {
    State& s = S();
    return s.hasHot && s.hotKind == kind && s.hotRect == r && s.hotText == text;
}

// The last taker wins. A button inside a scroll view is called after the view began, so it takes
// the press over and dragging it does not scroll.
void TakeHot(CommandKind kind, const Rect& r, const std::string& text) {
    State& s = S();
    s.hasHot = true;
    s.hotKind = kind;
    s.hotRect = r;
    s.hotText = text;
}

void BeginPass() {
    State& s = S();
    s.current.clear();
    s.scrolls.clear();
    s.inPass = true;
    const Input::Pointer& p = Input::PrimaryPointer();
    float h = ui::CanvasSpace::ScreenSize().y;
    // Input counts y upwards: on a screen 1080 high, y 1000 becomes 80. A delta only changes its
    // sign.
    s.pointer = {p.position.x, h - p.position.y};
    s.pointerDelta = {p.delta.x, -p.delta.y};
    s.down = p.down;
    s.held = p.held;
    s.up = p.up;
}

void EndPass() {
    State& s = S();
    if (!s.scrolls.empty()) Log::Error("overlay: BeginScrollView without EndScrollView");
    s.scrolls.clear();
    // The press survives the frame of the release so the control can still see it there. It is
    // also dropped when the pointer is neither down nor held, which covers a release no pass saw.
    if (s.up || (!s.held && !s.down)) s.hasHot = false;
    // Swapping reuses both buffers. Afterwards the current list is empty until the next pass.
    s.last.swap(s.current);
    s.current.clear();
    s.inPass = false;
}

// These constants exist so that both hooks are registered during static initialization.
[[maybe_unused]] const int g_Begin =
    FrameHooks::Register(FramePhase::Render, &BeginPass, frame_order::kRenderOverlayBegin);
[[maybe_unused]] const int g_End =
    FrameHooks::Register(FramePhase::Overlay, &EndPass, frame_order::kOverlayEnd);

}  // namespace

float Style::LineHeight() const {
    return ui::BuiltinFont::LineHeight(static_cast<float>(fontSize));
}

const Skin& Skin::Default() {
    static const Skin skin = [] {
        Skin k;
        k.button.alignment = ui::TextAnchor::MiddleCenter;
        k.button.background = Color(0.25f, 0.25f, 0.25f, 0.9f);
        k.label.wordWrap = true;
        return k;
    }();
    return skin;
}

bool Button(const Rect& position, const std::string& text, const Style* style) {
    if (!Usable("Button")) return false;
    State& s = S();
    Rect r = Place(position);
    bool inside = Inside(r, s.pointer);
    bool clicked = false;
    if (s.down && inside) TakeHot(CommandKind::Button, r, text);
    // A click needs the press and the release on the same button. As the press is taken just
    // above, both may fall in one frame.
    if (s.up && IsHot(CommandKind::Button, r, text) && inside) clicked = true;
    DrawCommand c = Make(CommandKind::Button, r, text, style ? *style : Skin::Default().button);
    c.pressed = IsHot(CommandKind::Button, r, text) && inside && s.held;
    s.current.push_back(std::move(c));
    return clicked;
}

void Label(const Rect& position, const std::string& text, const Style* style) {
    if (!Usable("Label")) return;
    S().current.push_back(
        Make(CommandKind::Label, Place(position), text, style ? *style : Skin::Default().label));
}

float HorizontalSlider(const Rect& position, float value, float min, float max) {
    if (!Usable("HorizontalSlider")) return value;
    State& s = S();
    Rect r = Place(position);
    // min may be larger than max for a reversed slider, so the clamp needs the sorted pair while
    // the interpolation keeps the given order.
    float lo = std::min(min, max), hi = std::max(min, max);
    if (s.down && Inside(r, s.pointer)) TakeHot(CommandKind::Slider, r, {});
    // Once pressed, the slider follows the pointer even outside its rect. With x 100, width 200
    // and the pointer at 150, t is 0.25, which gives 2.5 for a range of 0 to 10. The width test
    // avoids dividing by zero.
    if (IsHot(CommandKind::Slider, r, {}) && (s.held || s.up) && r.width > 0) {
        float t = math::Clamp01((s.pointer.x - r.x) / r.width);
        value = math::LerpUnclamped(min, max, t);
    }
    value = math::Clamp(value, lo, hi);
    DrawCommand c = Make(CommandKind::Slider, r, {}, Skin::Default().button);
    c.value = value;
    s.current.push_back(std::move(c));
    return value;
}

Vector2 BeginScrollView(const Rect& position, Vector2 scroll, const Rect& view) {
    if (!Usable("BeginScrollView")) return scroll;
    State& s = S();
    Rect r = Place(position);
    if (s.down && Inside(r, s.pointer)) TakeHot(CommandKind::ScrollBegin, r, {});
    // Subtracting makes the content follow the pointer: dragging down by 5 lowers scroll.y by 5.
    if (IsHot(CommandKind::ScrollBegin, r, {}) && s.held) scroll = scroll - s.pointerDelta;
    // Content smaller than the visible area leaves a range of zero, so it cannot scroll.
    float maxX = std::max(0.0f, view.width - position.width);
    float maxY = std::max(0.0f, view.height - position.height);
    scroll = {math::Clamp(scroll.x, 0.0f, maxX), math::Clamp(scroll.y, 0.0f, maxY)};
    // Made before the push, so this command carries the outer clip, not its own.
    DrawCommand c = Make(CommandKind::ScrollBegin, r, {}, Skin::Default().label);
    s.current.push_back(std::move(c));
    Rect clip = r;
    if (!s.scrolls.empty()) {
        const Rect& outer = s.scrolls.back().clip;
        float x0 = std::max(clip.XMin(), outer.XMin()), y0 = std::max(clip.YMin(), outer.YMin());
        float x1 = std::min(clip.XMax(), outer.XMax()), y1 = std::min(clip.YMax(), outer.YMax());
        // The inner max calls turn views that do not overlap into an empty rect instead of a
        // negative size.
        clip = Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
    }
    // With the view at y 10, its content origin at 0 and scroll.y 30, the offset is -20, so a
    // control at y 50 appears at 30.
    s.scrolls.push_back(ScrollFrame{clip, Vector2{r.x - scroll.x - view.x, r.y - scroll.y - view.y}});
    return scroll;
}

void EndScrollView() {
    if (!Usable("EndScrollView")) return;
    State& s = S();
    if (s.scrolls.empty()) {
        Log::Error("overlay: EndScrollView without BeginScrollView");
        return;
    }
    // Popped first, so the end command carries the same outer clip as its begin command.
    s.scrolls.pop_back();
    s.current.push_back(Make(CommandKind::ScrollEnd, {}, {}, Skin::Default().label));
}

const std::vector<DrawCommand>& CurrentFrame() {
    return S().current;
}
const std::vector<DrawCommand>& LastFrame() {
    return S().last;
}

}  // namespace engine::overlay
