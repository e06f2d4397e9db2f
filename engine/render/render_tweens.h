#pragma once
// Shortcut tweens on sprite renderers, materials and cameras. Each makes the
// tweened object its target, so a destroyed one ends the tween quietly.
#include <string>

#include "engine/math/color.h"
#include "engine/tween/tween.h"

namespace engine {
class Camera;
class Material;
class SpriteRenderer;
}  // namespace engine

namespace engine::tween {

Tweener<engine::Color> Color(SpriteRenderer& renderer, engine::Color end, float duration);
// Alpha only.
Tweener<float> Fade(SpriteRenderer& renderer, float end, float duration);

// "_Color", or the named colour property.
Tweener<engine::Color> Color(Material& material, engine::Color end, float duration);
Tweener<engine::Color> Color(Material& material, engine::Color end, const std::string& property,
                             float duration);
Tweener<float> Fade(Material& material, float end, float duration);
Tweener<float> Float(Material& material, float end, const std::string& property, float duration);

Tweener<float> OrthoSize(Camera& camera, float end, float duration);

}  // namespace engine::tween
