#include "engine/ui/ui_tweens.h"

#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine::tween {

Tweener<engine::Color> Color(ui::Graphic& graphic, engine::Color end, float duration) {
    Ref<ui::Graphic> ref(&graphic);
    return To<engine::Color>([ref] { return ref->Color(); }, [ref](engine::Color c) { ref->SetColor(c); }, end,
                             duration)
        .SetTarget(graphic);
}

Tweener<float> Fade(ui::Graphic& graphic, float end, float duration) {
    Ref<ui::Graphic> ref(&graphic);
    return To<float>([ref] { return ref->Color().a; },
                     [ref](float a) {
                         engine::Color c = ref->Color();
                         c.a = a;
                         ref->SetColor(c);
                     },
                     end, duration)
        .SetTarget(graphic);
}

Tweener<float> Fill(ui::Image& image, float end, float duration) {
    Ref<ui::Image> ref(&image);
    return To<float>([ref] { return ref->FillAmount(); }, [ref](float f) { ref->SetFillAmount(f); }, end,
                     duration)
        .SetTarget(image);
}

}  // namespace engine::tween
