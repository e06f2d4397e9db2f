#pragma once
// How a tweener reads and writes its value. Shortcuts with their own maths
// (punch, jump, path) derive from Plugin; To() uses ValuePlugin.
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

#include "engine/events/action.h"
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine::tween::detail {

struct ApplyContext {
    float eased = 0;     // eased normalised time of the loop
    float u = 0;         // raw normalised time (reversed on yoyo back passes)
    int increments = 0;  // completed loops to add on incremental loops
    int loop = 0;        // loop index
    bool yoyo = false;   // loop type is yoyo (loops continue without a jump)
    bool snapping = false;
    bool callbacks = true;  // false for silent jumps (rewinds, Goto, Complete(false))
    const Action<int>* onWaypoint = nullptr;
};

class Plugin {
public:
    virtual ~Plugin() = default;
    // Plugins come from size-class pools the tween world keeps: no heap allocation per tween once warm.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Reads the start values (when the tween starts, after its delay).
    virtual void Start(bool relative) = 0;
    // Distance the tween covers, for speed-based durations; valid after Start.
    virtual float Distance() const { return 0.0f; }
    virtual void Apply(const ApplyContext& c) = 0;
    virtual bool UsesEase() const { return true; }
    // From(): false when the tween kind has no from form.
    virtual bool FromCurrent(bool /*relative*/) { return false; }
    virtual bool FromValue(const void* /*value*/, const std::type_info& /*type*/) { return false; }
};

// Value maths per supported type.
template <class T>
struct ValueOps {
    static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
    static T Step(const T& a, const T& b, int n) { return (b - a) * static_cast<float>(n); }
    static T Add(const T& a, const T& b) { return a + b; }
};

inline float Snap(float v) {
    return std::nearbyint(v);
}
inline Vector2 Snap(Vector2 v) {
    return {Snap(v.x), Snap(v.y)};
}
inline Vector3 Snap(Vector3 v) {
    return {Snap(v.x), Snap(v.y), Snap(v.z)};
}
inline Color Snap(Color c) {
    return {Snap(c.r), Snap(c.g), Snap(c.b), Snap(c.a)};
}
inline int Snap(int v) {
    return v;
}
inline Quat Snap(Quat q) {
    return q;
}

inline float DistanceOf(float a, float b) {
    return std::fabs(b - a);
}
inline float DistanceOf(int a, int b) {
    return std::fabs(static_cast<float>(b) - static_cast<float>(a));
}
inline float DistanceOf(Vector2 a, Vector2 b) {
    return Vector2::Distance(a, b);
}
inline float DistanceOf(const Vector3& a, const Vector3& b) {
    return Vector3::Distance(a, b);
}
inline float DistanceOf(const Color& a, const Color& b) {
    Color d = b - a;
    return std::sqrt(d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a);
}
inline float DistanceOf(const Quat& a, const Quat& b) {
    return Quat::Angle(a, b);
}

template <>
struct ValueOps<int> {
    // The eased value truncated toward zero.
    static int Lerp(int a, int b, float t) {
        return static_cast<int>(static_cast<float>(a) + static_cast<float>(b - a) * t);
    }
    static int Step(int a, int b, int n) { return (b - a) * n; }
    static int Add(int a, int b) { return a + b; }
};

template <>
struct ValueOps<Quat> {
    static Quat Lerp(const Quat& a, const Quat& b, float t) { return Quat::SlerpUnclamped(a, b, t); }
    static Quat Step(const Quat&, const Quat&, int) { return Quat::Identity(); }
    static Quat Add(const Quat& a, const Quat& b) { return a * b; }
};

template <class T>
class ValuePlugin : public Plugin {
public:
    ValuePlugin(std::function<T()> getter, std::function<void(T)> setter, T end)
        : m_Set(std::move(setter)), m_Get(std::move(getter)), m_Given(end) {}

    void Start(bool relative) override {
        if (m_FromCurrent) return;  // both ends fixed at the From() call
        if (!m_FromValue) m_Start = Read();
        m_End = relative ? ValueOps<T>::Add(m_Start, m_Given) : m_Given;
        AdjustEnds();
    }
    float Distance() const override { return DistanceOf(m_Start, m_End); }
    void Apply(const ApplyContext& c) override {
        T v = ValueOps<T>::Lerp(m_Start, m_End, c.eased);
        if (c.increments) v = ValueOps<T>::Add(v, ValueOps<T>::Step(m_Start, m_End, c.increments));
        if (c.snapping) v = Snap(v);
        Write(v);
    }
    bool FromCurrent(bool relative) override {
        T current = Read();
        m_End = current;
        m_Start = relative ? ValueOps<T>::Add(current, m_Given) : m_Given;
        m_FromCurrent = true;
        AdjustEnds();
        Write(m_Start);
        return true;
    }
    bool FromValue(const void* value, const std::type_info& type) override {
        if (type != typeid(T)) return false;
        m_Start = *static_cast<const T*>(value);
        m_FromValue = true;
        Write(m_Start);
        return true;
    }

protected:
    virtual T Read() { return m_Get(); }
    virtual void Write(const T& v) { m_Set(v); }
    // Lets a derived plugin rework the ends once both are known (rotation modes).
    virtual void AdjustEnds() {}

    // What a frame reads first (with the vtable pointer, one cache line for most types).
    std::function<void(T)> m_Set;
    T m_Start{};
    T m_End{};
    bool m_FromCurrent = false;
    bool m_FromValue = false;
    std::function<T()> m_Get;
    T m_Given{};
};

}  // namespace engine::tween::detail

namespace engine::tween {

template <class T>
Tweener<T> To(Getter<T> getter, Setter<T> setter, T end, float duration) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vector2> ||
                      std::is_same_v<T, Vector3> || std::is_same_v<T, Color> || std::is_same_v<T, Quat>,
                  "To() tweens float, int, Vector2, Vector3, Color or Quat");
    if (!getter || !setter) throw ArgumentNullException("To() needs a getter and a setter");
    return Tweener<T>(detail::CreateTweener(
        std::make_unique<detail::ValuePlugin<T>>(std::move(getter), std::move(setter), end), duration));
}

}  // namespace engine::tween
