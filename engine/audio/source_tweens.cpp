/*
 * Builds float tweens that read and write a source's volume or pitch through its own getter and
 * setter, so each step passes the setter's clamp; SetTarget ties the tween to the source.
 */
#include "engine/audio/source_tweens.h"

#include "engine/audio/source.h"

namespace engine::tween {

Tweener<float> Fade(audio::Source& source, float endVolume, float duration) {
    Ref<audio::Source> ref(&source);
    return To<float>([ref] { return ref->Volume(); }, [ref](float v) { ref->SetVolume(v); }, endVolume,
                     duration)
        .SetTarget(source);
}

Tweener<float> Pitch(audio::Source& source, float endPitch, float duration) {
    Ref<audio::Source> ref(&source);
    return To<float>([ref] { return ref->Pitch(); }, [ref](float p) { ref->SetPitch(p); }, endPitch, duration)
        .SetTarget(source);
}

}  // namespace engine::tween
