#pragma once
// A curve of keys with tangents, evaluated piecewise by cubic Hermite
// interpolation. An infinite tangent makes the segment a step.
#include <vector>

#include "engine/reflect/enum_info.h"

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float in, float out)
        : time(t), value(v), inTangent(in), outTangent(out) {}
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// What the curve does before its first and after its last key.
ENGINE_ENUM(WrapMode, (Default, 0), (Once, 1), (Loop, 2), (PingPong, 4), (ClampForever, 8))

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // 0 without keys; the only key's value with one.
    float Evaluate(float time) const;

    // Keys stay sorted by time; -1 when a key already sits at that time.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    // Replaces key `index`, keeping order; returns its new index (-1 on a clash or bad index).
    int MoveKey(int index, const Keyframe& key);
    void RemoveKey(int index);
    const std::vector<Keyframe>& Keys() const { return m_Keys; }
    void SetKeys(std::vector<Keyframe> keys);
    int Length() const { return static_cast<int>(m_Keys.size()); }
    const Keyframe& operator[](int index) const { return m_Keys.at(static_cast<size_t>(index)); }

    // Default, Once and ClampForever clamp.
    WrapMode PreWrapMode() const { return m_PreWrap; }
    void SetPreWrapMode(WrapMode mode) { m_PreWrap = mode; }
    WrapMode PostWrapMode() const { return m_PostWrap; }
    void SetPostWrapMode(WrapMode mode) { m_PostWrap = mode; }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> m_Keys;
    WrapMode m_PreWrap = WrapMode::ClampForever;
    WrapMode m_PostWrap = WrapMode::ClampForever;
};

}  // namespace engine
