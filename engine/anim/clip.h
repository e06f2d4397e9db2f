#pragma once
// Animation clips (*.anim.json): float curves and reference curves bound to
// properties by (relative object path, component type, property), and events.
// Clips are shared assets: event edits reach every animator that plays them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/field_visitor.h"
#include "engine/math/animation_curve.h"

namespace engine::anim {

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    int intParameter = 0;
    float floatParameter = 0;
    Ref<Object> objectReferenceParameter;

    void Fields(FieldVisitor& v) {
        v("time", time);
        v("functionName", functionName);
        v("stringParameter", stringParameter);
        v("intParameter", intParameter);
        v("floatParameter", floatParameter);
        v("objectReferenceParameter", objectReferenceParameter);
    }
};

// Where a curve writes: "" is the animated object itself, "Body/Wing" a descendant.
struct CurveBinding {
    std::string path;
    std::string type;      // "Transform", "SpriteRenderer", "Image", a registered component name, ...
    std::string property;  // "localPosition.x", "color.a", "active", ...

    void Fields(FieldVisitor& v) {
        v("path", path);
        v("type", type);
        v("property", property);
    }
};

struct FloatCurve {
    CurveBinding binding;
    AnimationCurve curve;

    void Fields(FieldVisitor& v) {
        binding.Fields(v);
        v("curve", curve);
    }
};

// Holds each key's value until the next key (sprite frames).
struct ReferenceKey {
    float time = 0;
    Ref<Object> value;

    void Fields(FieldVisitor& v) {
        v("time", time);
        v("value", value);
    }
};

struct ReferenceCurve {
    CurveBinding binding;
    std::vector<ReferenceKey> keys;

    void Fields(FieldVisitor& v) {
        binding.Fields(v);
        v("keys", keys);
    }
    // The key in force at `time` (the first before the first key); null without keys.
    const Ref<Object>* At(float time) const;
};

class Clip : public Object {
public:
    Clip() = default;

    float Length() const { return m_Length; }
    void SetLength(float length) { m_Length = length > 0 ? length : 0; }
    float FrameRate() const { return m_FrameRate; }
    void SetFrameRate(float rate) { m_FrameRate = rate; }
    bool IsLooping() const { return m_Loop; }
    void SetLooping(bool loop) { m_Loop = loop; }

    const std::vector<FloatCurve>& Curves() const { return m_Curves; }
    const std::vector<ReferenceCurve>& ReferenceCurves() const { return m_ReferenceCurves; }
    void AddCurve(CurveBinding binding, AnimationCurve curve);
    void AddReferenceCurve(CurveBinding binding, std::vector<ReferenceKey> keys);

    // Sorted by time.
    const std::vector<AnimationEvent>& Events() const { return m_Events; }
    void SetEvents(std::vector<AnimationEvent> events);
    void AddEvent(AnimationEvent event);
    // Bumped by every edit, so users re-resolve what they cached.
    int Version() const { return m_Version; }

    // Record JSON of a clip; the length defaults to the last key's time.
    // Throws ArgumentException on malformed text.
    static std::shared_ptr<Clip> FromJson(const std::string& text, const std::string& name);

    struct Data;

private:
    float m_Length = 0;
    float m_FrameRate = 60;
    bool m_Loop = false;
    std::vector<FloatCurve> m_Curves;
    std::vector<ReferenceCurve> m_ReferenceCurves;
    std::vector<AnimationEvent> m_Events;
    int m_Version = 0;
};

}  // namespace engine::anim
