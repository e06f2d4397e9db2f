/*
 * Evaluates a curve through time-sorted keys and edits its key list. Evaluate first brings the
 * time into the key range by the wrap mode, then finds the two neighbouring keys by binary search
 * and blends them in Segment. That search relies on sorted keys, so SetKeys sorts its input and
 * AddKey inserts in place; MoveKey goes through AddKey for the same reason.
 */
#include "engine/math/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/base/exceptions.h"
#include "engine/math/mathf.h"

namespace engine {
namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Tangents are slopes in value per unit of time, so they are scaled by dt to fit s, which runs
// from 0 to 1. With flat tangents, keys (0, 0) and (2, 10) at t = 1 give s = 0.5, weights h00 =
// h01 = 0.5 and the result 5.
float Segment(const Keyframe& a, const Keyframe& b, float t) {
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    // A step holds the left value until the right key is reached; an infinite tangent on either
    // side is enough. Blending would spread the infinity into the result.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// Maps a time outside [start, end] into it by the wrap mode.
float Wrap(float t, float start, float end, WrapMode mode) {
    float length = end - start;
    if (length <= 0.0f) return start;
    switch (mode) {
        case WrapMode::Loop:
            return start + math::Repeat(t - start, length);
        case WrapMode::PingPong:
            return start + math::PingPong(t - start, length);
        default:
            return math::Clamp(t, start, end);
    }
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // The stable sort keeps keys of equal time in the order given. Such duplicates are accepted
    // here, though AddKey refuses them, and make the value jump at that time.
    std::stable_sort(keys.begin(), keys.end(), ByTime);
    m_Keys = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero in the slope, so the curve becomes a single key and v1 is
    // dropped.
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    return AnimationCurve({Keyframe(t0, v0, 0.0f, 0.0f), Keyframe(t1, v1, 0.0f, 0.0f)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({Keyframe(t0, value, 0.0f, 0.0f), Keyframe(t1, value, 0.0f, 0.0f)});
}

float AnimationCurve::Evaluate(float time) const {
    if (m_Keys.empty()) return 0.0f;
    if (m_Keys.size() == 1) return m_Keys[0].value;
    float start = m_Keys.front().time, end = m_Keys.back().time;
    if (time < start) time = Wrap(time, start, end, m_PreWrap);
    if (time > end) time = Wrap(time, start, end, m_PostWrap);
    // Wrapping can land exactly on an end, so both ends are answered here. For a time strictly
    // between them, the search below finds a key that has a predecessor.
    if (time <= start) return m_Keys.front().value;
    if (time >= end) return m_Keys.back().value;
    auto it = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    return Segment(*std::prev(it), *it, time);
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe(time, value));
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), key, ByTime);
    // Times are compared exactly; keys that differ by the smallest step can coexist.
    if (it != m_Keys.end() && it->time == key.time) return -1;
    auto inserted = m_Keys.insert(it, key);
    return static_cast<int>(inserted - m_Keys.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= Length()) return -1;
    // The clash test runs before the erase, so a refused move leaves the curve unchanged. The
    // moved key itself is skipped, which lets it keep its time and change only its value or
    // tangents.
    for (int i = 0; i < Length(); ++i)
        if (i != index && m_Keys[static_cast<size_t>(i)].time == key.time) return -1;
    m_Keys.erase(m_Keys.begin() + index);
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= Length()) throw ArgumentOutOfRangeException("Key index out of range.");
    m_Keys.erase(m_Keys.begin() + index);
}

}  // namespace engine
