#pragma once
// Immediate-mode overlay controls, valid inside OnOverlayGUI. Coordinates are
// screen pixels from the top-left, y down. Each control handles the pointer
// and records what it draws; the overlay never consumes input.
//
//   void OnOverlayGUI() override {
//       if (engine::overlay::Button({10, 10, 120, 30}, "Reset")) Reset();
//   }
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/ui/text_anchor.h"

namespace engine::overlay {

struct Style {
    int fontSize = 14;
    ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
    bool richText = true;
    bool wordWrap = false;
    Color textColor = Color::White();
    Color background = Color::Clear();

    // Pixels per line of text at this style's font size.
    float LineHeight() const;
};

struct Skin {
    Style button;
    Style label;
    static const Skin& Default();
};

enum class CommandKind { Label, Button, Slider, ScrollBegin, ScrollEnd };

// One control as drawn this frame. Rects are on screen (scroll offsets applied).
struct DrawCommand {
    CommandKind kind = CommandKind::Label;
    Rect rect;
    std::string text;
    Style style;
    float value = 0;  // sliders: the value; scroll views: unused
    Rect clip;        // the clip rect; zero size: none
    bool hasClip = false;
    bool pressed = false;  // a button held down inside
};

bool Button(const Rect& position, const std::string& text, const Style* style = nullptr);
void Label(const Rect& position, const std::string& text, const Style* style = nullptr);
float HorizontalSlider(const Rect& position, float value, float min, float max);
Vector2 BeginScrollView(const Rect& position, Vector2 scroll, const Rect& view);
void EndScrollView();

// Commands of the frame being drawn, and of the last completed frame.
const std::vector<DrawCommand>& CurrentFrame();
const std::vector<DrawCommand>& LastFrame();

}  // namespace engine::overlay
