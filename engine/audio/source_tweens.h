#pragma once
// Tween shortcuts on audio sources; the source is the target, so a destroyed
// source ends its tweens quietly.
#include "engine/tween/tween.h"

namespace engine::audio {
class Source;
}

namespace engine::tween {

Tweener<float> Fade(audio::Source& source, float endVolume, float duration);
Tweener<float> Pitch(audio::Source& source, float endPitch, float duration);

}  // namespace engine::tween
