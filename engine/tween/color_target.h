#pragma once
// Colour and alpha tweens of any object with Color()/SetColor(), the object as
// target, so a destroyed one ends the tween quietly.
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/tween/tween.h"

namespace engine::tween::detail {

template <class T>
Tweener<engine::Color> ColorOf(T& target, engine::Color end, float duration) {
    Ref<T> ref(&target);
    return To<engine::Color>([ref] { return ref->Color(); }, [ref](engine::Color c) { ref->SetColor(c); }, end,
                             duration)
        .SetTarget(target);
}

template <class T>
Tweener<float> AlphaOf(T& target, float end, float duration) {
    Ref<T> ref(&target);
    return To<float>([ref] { return ref->Color().a; },
                     [ref](float a) {
                         engine::Color c = ref->Color();
                         c.a = a;
                         ref->SetColor(c);
                     },
                     end, duration)
        .SetTarget(target);
}

}  // namespace engine::tween::detail
