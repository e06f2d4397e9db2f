#pragma once
// Writes a clip's curves at a time into the objects under an animated root.
// Targets are found once per clip (and again after the clip is edited).
#include <vector>

#include "engine/anim/bindings.h"
#include "engine/anim/clip.h"

namespace engine::anim {

class ClipSampler {
public:
    // `time` in clip seconds; looping clips wrap, others clamp.
    void Sample(SceneObject& root, const Clip& clip, double time);
    // Forget the resolved targets (the hierarchy changed).
    void Reset() { m_Clip = nullptr; }

private:
    struct FloatTarget {
        Ref<Object> target;
        const FloatSetter* set;
        const FloatCurve* curve;
    };
    struct ReferenceTarget {
        Ref<Object> target;
        const ReferenceSetter* set;
        const ReferenceCurve* curve;
    };
    void Resolve(SceneObject& root, const Clip& clip);

    const Clip* m_Clip = nullptr;
    int m_Version = -1;
    std::vector<FloatTarget> m_Floats;
    std::vector<ReferenceTarget> m_References;
};

// Clip time for an unwrapped playback time.
double WrapClipTime(const Clip& clip, double time);

}  // namespace engine::anim
