#pragma once
// Shortcut tweens on interface graphics. Each makes the graphic its target,
// so a destroyed graphic ends the tween quietly.
#include "engine/math/color.h"
#include "engine/tween/tween.h"

namespace engine::ui {
class Graphic;
class Image;
}  // namespace engine::ui

namespace engine::tween {

Tweener<engine::Color> Color(ui::Graphic& graphic, engine::Color end, float duration);
// Alpha only.
Tweener<float> Fade(ui::Graphic& graphic, float end, float duration);
// The image's fill amount (the image keeps it within 0..1).
Tweener<float> Fill(ui::Image& image, float end, float duration);

}  // namespace engine::tween
