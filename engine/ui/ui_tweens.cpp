/*
 * Tweens a graphic's colour or alpha through the shared colour helpers, and an image's fill
 * through its own getter and setter.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/tween/color_target.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine::tween {

Tweener<engine::Color> Color(ui::Graphic& graphic, engine::Color end, float duration) {
    return detail::ColorOf(graphic, end, duration);
}

Tweener<float> Fade(ui::Graphic& graphic, float end, float duration) {
    return detail::AlphaOf(graphic, end, duration);
}

Tweener<float> Fill(ui::Image& image, float end, float duration) {
    // Both lambdas copy this Ref, so neither refers to the reference parameter after returning.
    Ref<ui::Image> ref(&image);
    return To<float>([ref] { return ref->FillAmount(); }, [ref](float f) { ref->SetFillAmount(f); }, end,
                     duration)
        .SetTarget(image);
}

}  // namespace engine::tween
