/*
 * Builds tweens from a getter and a setter for the property being animated. Sprite renderers and
 * material fades share the helpers in the detail namespace, while named material properties and
 * the camera's orthographic size spell out their own pair here.
 */
#include "engine/render/render_tweens.h"

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/color_target.h"

namespace engine::tween {

Tweener<engine::Color> Color(SpriteRenderer& renderer, engine::Color end, float duration) {
    return detail::ColorOf(renderer, end, duration);
}

Tweener<float> Fade(SpriteRenderer& renderer, float end, float duration) {
    return detail::AlphaOf(renderer, end, duration);
}

Tweener<engine::Color> Color(Material& material, engine::Color end, float duration) {
    return Color(material, end, "_Color", duration);
}

Tweener<engine::Color> Color(Material& material, engine::Color end, const std::string& property,
                             float duration) {
    // Both lambdas run after this call has returned, so they capture the reference and the
    // property name by value; a captured const std::string& could dangle by then.
    Ref<Material> ref(&material);
    return To<engine::Color>([ref, property] { return ref->GetColor(property); },
                             [ref, property](engine::Color c) { ref->SetColor(property, c); }, end, duration)
        .SetTarget(material);
}

Tweener<float> Fade(Material& material, float end, float duration) {
    return detail::AlphaOf(material, end, duration);
}

Tweener<float> Float(Material& material, float end, const std::string& property, float duration) {
    Ref<Material> ref(&material);
    return To<float>([ref, property] { return ref->GetFloat(property); },
                     [ref, property](float v) { ref->SetFloat(property, v); }, end, duration)
        .SetTarget(material);
}

Tweener<float> OrthoSize(Camera& camera, float end, float duration) {
    // The lambdas hold this Ref rather than the caller's Camera&, and SetTarget ties the tween to
    // the same object.
    Ref<Camera> ref(&camera);
    return To<float>([ref] { return ref->OrthographicSize(); },
                     [ref](float s) { ref->SetOrthographicSize(s); }, end, duration)
        .SetTarget(camera);
}

}  // namespace engine::tween
