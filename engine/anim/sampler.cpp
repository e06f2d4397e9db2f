/*
 * Drives the objects under a root from a clip's curves. Sample refreshes the cached targets
 * through Resolve when the clip's address or version differs from the last call, wraps or clamps
 * the time, then passes each curve's value to its setter. The cache keeps pointers to curves
 * inside the clip and does not record the root, so moving a sampler to another root needs Reset
 * first.
 */
#include "engine/anim/sampler.h"

#include <cmath>

#include "engine/base/log.h"

namespace engine::anim {

double WrapClipTime(const Clip& clip, double time) {
    double len = clip.Length();
    if (len <= 0) return 0;
    if (clip.IsLooping()) {
        double t = std::fmod(time, len);
        // fmod keeps the sign of its first argument: -0.5 s in a 2 s clip gives -0.5, which
        // becomes 1.5.
        return t < 0 ? t + len : t;
    }
    return time < 0 ? 0 : time > len ? len : time;
}

void ClipSampler::Resolve(SceneObject& root, const Clip& clip) {
    m_Clip = &clip;
    m_Version = clip.Version();
    m_Floats.clear();
    m_References.clear();
    for (const FloatCurve& c : clip.Curves()) {
        const FloatSetter* set = PropertyBindings::FindFloat(c.binding);
        Object* target = set ? PropertyBindings::FindTarget(root, c.binding) : nullptr;
        if (target) m_Floats.push_back({Ref<Object>(target), set, &c});
    }
    for (const ReferenceCurve& c : clip.ReferenceCurves()) {
        const ReferenceSetter* set = PropertyBindings::FindReference(c.binding);
        Object* target = set ? PropertyBindings::FindTarget(root, c.binding) : nullptr;
        if (target) m_References.push_back({Ref<Object>(target), set, &c});
    }
}

void ClipSampler::Sample(SceneObject& root, const Clip& clip, double time) {
    if (m_Clip != &clip || m_Version != clip.Version()) Resolve(root, clip);
    const float t = static_cast<float>(WrapClipTime(clip, time));
    for (FloatTarget& f : m_Floats) {
        if (!f.target) continue;
        // A setter that throws is logged here so that the curves after it are still applied.
        try {
            (*f.set)(*f.target, f.curve->curve.Evaluate(t));
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
    for (ReferenceTarget& r : m_References) {
        if (!r.target) continue;
        const Ref<Object>* value = r.curve->At(t);
        if (!value) continue;
        try {
            (*r.set)(*r.target, *value);
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
}

}  // namespace engine::anim
