/*
 * Builds ready-made tweens for transforms and rect transforms: moves, turns, scaling, punches,
 * jumps and paths. A shortcut wraps the object's property in a plugin, or in a getter and setter
 * pair, and sets the object as the tween's target. The punch, jump and path plugins work in two
 * steps: Start reads the current value and fixes the ends, then Apply turns progress into a value
 * and writes it, so Start has to come first. Plugins built on ValuePlugin supply just their
 * reading and writing, or an adjustment of the ends.
 */
#include "engine/tween/shortcuts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/tween/tween_plugin.h"

namespace engine::tween {
namespace {

using detail::ApplyContext;
using detail::Plugin;

// Swings a value around its start along the punch vector with a fading sine wave, and finishes
// where it began.
class PunchPlugin : public Plugin {
public:
    PunchPlugin(Getter<Vector3> get, Setter<Vector3> set, Vector3 punch, int vibrato, float elasticity)
        : m_Get(std::move(get)),
          m_Set(std::move(set)),
          m_Punch(punch),
          m_Vibrato(std::max(1, vibrato)),
          m_Elasticity(elasticity) {}

    // The relative flag has no meaning here, as the punch is already an offset from the start.
    void Start(bool) override { m_Start = m_Get(); }
    float Distance() const override { return m_Punch.Magnitude(); }
    // Goes with Apply, which reads the raw progress c.u and not c.eased; the fade is part of the
    // wave itself.
    bool UsesEase() const override { return false; }
    void Apply(const ApplyContext& c) override {
        float u = c.u;
        // Both ends write the start value itself, without snapping, so a start that is not on
        // whole units is restored unchanged.
        if (u >= 1.0f || u <= 0.0f) {
            m_Set(m_Start);
            return;
        }
        // Makes m_Vibrato full swings over the tween, and elasticity scales just the backward half
        // of each. With vibrato 1 and elasticity 0.5, u = 0.25 gives 0.75 of the punch and u =
        // 0.75 gives -0.125 of it.
        float wave = std::sin(2.0f * math::PI * static_cast<float>(m_Vibrato) * u);
        if (wave < 0) wave *= m_Elasticity;
        Vector3 v = m_Start + m_Punch * ((1.0f - u) * wave);
        m_Set(c.snapping ? detail::Snap(v) : v);
    }

private:
    Getter<Vector3> m_Get;
    Setter<Vector3> m_Set;
    Vector3 m_Punch;
    int m_Vibrato;
    float m_Elasticity;
    Vector3 m_Start;
};

// Moves in a straight line from start to end and adds a row of equal parabolic hops on the y axis.
class JumpPlugin : public Plugin {
public:
    // At least one hop is kept, so a count of zero or less still gives a single jump.
    JumpPlugin(Getter<Vector3> get, Setter<Vector3> set, Vector3 end, float power, int jumps)
        : m_Get(std::move(get)),
          m_Set(std::move(set)),
          m_Given(end),
          m_Power(power),
          m_Jumps(std::max(1, jumps)) {}

    void Start(bool relative) override {
        m_Start = m_Get();
        // The given end stays untouched in m_Given, so a repeated Start in relative mode adds it
        // to the fresh start and not to an earlier result.
        m_End = relative ? m_Start + m_Given : m_Given;
    }
    float Distance() const override { return Vector3::Distance(m_Start, m_End); }
    void Apply(const ApplyContext& c) override {
        float e = c.eased;
        Vector3 v = Vector3::LerpUnclamped(m_Start, m_End, e);
        // f is the position within the current hop, and 4f(1 - f) peaks at 1 in its middle. With
        // two jumps, e = 0.25 gives f = 0.5 and the full m_Power of height; at e = 1, f is 0 and
        // the value lands on the end. The hops follow eased progress, so an ease changes their
        // timing too.
        float f = static_cast<float>(m_Jumps) * e;
        f -= std::floor(f);
        v.y += m_Power * 4.0f * f * (1.0f - f);
        // Shifts the whole motion by the full start-to-end displacement, once per increment, so a
        // further pass can begin where the previous one ended.
        if (c.increments) v += (m_End - m_Start) * static_cast<float>(c.increments);
        m_Set(c.snapping ? detail::Snap(v) : v);
    }

private:
    Getter<Vector3> m_Get;
    Setter<Vector3> m_Set;
    Vector3 m_Given;
    float m_Power;
    int m_Jumps;
    Vector3 m_Start, m_End;
};

// Catmull-Rom spline between p1 (t = 0) and p2 (t = 1). The outer points p0 and p3 are not
// touched; they just set the direction at the two ends, which makes neighbouring segments join
// smoothly.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// Follows a line or spline through the waypoints by distance travelled, not by segment parameter,
// so equal steps of eased progress cover about equal lengths even when segments differ in size. It
// also remembers the last distance, to report the waypoints passed since then.
class PathPlugin : public Plugin {
public:
    PathPlugin(Getter<Vector3> get, Setter<Vector3> set, std::vector<Vector3> points, PathType type,
               int resolution)
        : m_Get(std::move(get)),
          m_Set(std::move(set)),
          m_Given(std::move(points)),
          m_Type(type),
          m_Resolution(std::max(1, resolution)) {}

    // The value read now becomes point 0, ahead of the given waypoints. Relative waypoints are
    // each measured from that start, not from the waypoint before. Clearing first lets Start run
    // again without piling up points.
    void Start(bool relative) override {
        Vector3 start = m_Get();
        m_Points.clear();
        m_Points.push_back(start);
        for (auto& p : m_Given) m_Points.push_back(relative ? start + p : p);
        BuildTable();
    }
    float Distance() const override { return m_Total; }
    void Apply(const ApplyContext& c) override {
        // The clamp keeps overshooting eases, such as the back and elastic ones, from running off
        // either end of the path.
        float s = std::clamp(c.eased, 0.0f, 1.0f) * m_Total;
        Vector3 v = PointAt(s);
        // Moves the path on by its first-to-last displacement per increment. The waypoint
        // distances below are unaffected, as they are measured within one pass.
        if (c.increments) v += (m_Points.back() - m_Points.front()) * static_cast<float>(c.increments);
        m_Set(c.snapping ? detail::Snap(v) : v);
        // A restart jumps back to the first waypoint; yoyo passes run on continuously.
        if (c.loop != m_LastLoop && !c.yoyo) m_PrevS = -1.0f;
        m_LastLoop = c.loop;
        // The stored distance advances before the early return and before the callbacks run.
        // Waypoints passed while callbacks are off are therefore skipped, not reported late.
        float prev = m_PrevS;
        m_PrevS = s;
        if (!c.callbacks || !c.onWaypoint || !*c.onWaypoint) return;
        int n = static_cast<int>(m_WaypointAt.size());
        // The range excludes prev and includes s, so a waypoint hit exactly fires once. With
        // waypoints at 0, 5 and 12, a step from 4 to 12 reports 1 and then 2, even within one
        // frame.
        if (s > prev) {
            for (int i = 0; i < n; ++i)
                if (m_WaypointAt[i] > prev && m_WaypointAt[i] <= s) (*c.onWaypoint)(i);
        } else if (s < prev) {
            // Going back, the order is reversed and the range includes s but not prev, so the
            // waypoint the motion turned on is not reported again.
            for (int i = n - 1; i >= 0; --i)
                if (m_WaypointAt[i] >= s && m_WaypointAt[i] < prev) (*c.onWaypoint)(i);
        }
    }

private:
    // Clamping repeats the first and last points, which gives the outer spline segments the
    // neighbours they would otherwise lack.
    Vector3 Control(int i) const {
        int last = static_cast<int>(m_Points.size()) - 1;
        return m_Points[std::clamp(i, 0, last)];
    }
    // Precondition: segment + 1 is a valid point index, which holds for the segments stored in the
    // table.
    Vector3 Evaluate(int segment, float t) const {
        if (m_Type == PathType::Linear)
            return Vector3::LerpUnclamped(m_Points[segment], m_Points[segment + 1], t);
        return CatmullRom(Control(segment - 1), Control(segment), Control(segment + 1), Control(segment + 2),
                          t);
    }
    // Arc-length table: `resolution` samples per segment.
    void BuildTable() {
        m_Samples.clear();
        // Index 0 is the start point at distance 0, and index i the i-th given waypoint, so
        // callbacks number the waypoints from the start point on.
        m_WaypointAt.assign(1, 0.0f);
        m_Total = 0;
        int segments = static_cast<int>(m_Points.size()) - 1;
        // This leading sample at distance 0 gives the first real sample a predecessor to
        // interpolate from.
        m_Samples.push_back({0, 0.0f, 0.0f});
        for (int seg = 0; seg < segments; ++seg) {
            Vector3 prev = Evaluate(seg, 0.0f);
            for (int k = 1; k <= m_Resolution; ++k) {
                float t = static_cast<float>(k) / static_cast<float>(m_Resolution);
                Vector3 p = Evaluate(seg, t);
                // Sums straight chords between samples, so on a spline the length is an
                // approximation that improves with the resolution. A linear path gets its exact
                // length up to rounding.
                m_Total += Vector3::Distance(prev, p);
                m_Samples.push_back({seg, t, m_Total});
                prev = p;
            }
            m_WaypointAt.push_back(m_Total);
        }
    }
    Vector3 PointAt(float s) const {
        // Without waypoints the table holds just the leading sample, and the value stays at the
        // start.
        if (m_Samples.size() < 2) return m_Points.front();
        // Returns the last point without interpolation error. It also guarantees that the search
        // below finds an entry, since the last sample's length equals m_Total.
        if (s >= m_Total) return m_Points.back();
        // Finds the first sample at or beyond s. Searching from the second one keeps the step back
        // to its predecessor valid.
        auto it = std::lower_bound(m_Samples.begin() + 1, m_Samples.end(), s,
                                   [](const Sample& a, float v) { return a.length < v; });
        const Sample& hi = *it;
        const Sample& lo = *(it - 1);
        float span = hi.length - lo.length;
        // Coincident points give samples of equal length, and the test avoids dividing by zero
        // there. Between lengths 4 and 6, s = 5 gives k = 0.5.
        float k = span > 0 ? (s - lo.length) / span : 0.0f;
        // At a segment boundary the lower sample is the end of the previous segment, with t = 1.
        // The same spot is t = 0 in the upper sample's segment, which is the one evaluated.
        float loT = lo.segment == hi.segment ? lo.t : 0.0f;
        return Evaluate(hi.segment, loT + (hi.t - loT) * k);
    }

    // One table row: the distance travelled from the start of the path on reaching parameter t of
    // a segment.
    struct Sample {
        int segment;
        float t;
        float length;
    };

    Getter<Vector3> m_Get;
    Setter<Vector3> m_Set;
    std::vector<Vector3> m_Given;
    PathType m_Type;
    int m_Resolution;
    std::vector<Vector3> m_Points;
    std::vector<Sample> m_Samples;
    std::vector<float> m_WaypointAt;
    float m_Total = 0;
    // Lies below the start point's distance of 0, so the first Apply counts that point as passed
    // too.
    float m_PrevS = -1.0f;
    int m_LastLoop = 0;
};

// Tweens Euler angles axis by axis, choosing the end angles according to the mode.
class RotatePlugin : public detail::ValuePlugin<Vector3> {
public:
    RotatePlugin(Getter<Vector3> get, Setter<Vector3> set, Vector3 end, RotateMode mode)
        : ValuePlugin(std::move(get), std::move(set), end), m_Mode(mode) {}

protected:
    void AdjustEnds() override {
        if (m_Mode != RotateMode::Shortest) return;
        // Rewrites each end angle as the start plus the signed difference. From 350 to 10 the end
        // becomes 370, so the axis turns 20 degrees forward instead of 340 back. Other modes keep
        // the end as it was.
        for (int i = 0; i < 3; ++i) m_End[i] = m_Start[i] + math::DeltaAngle(m_Start[i], m_End[i]);
    }

private:
    RotateMode m_Mode;
};

template <class T>
Tweener<T> Targeted(Tweener<T> t, Transform& target) {
    return t.SetTarget(target);
}

// Hands ownership of the plugin to the new tween and wraps that in the typed handle which callers
// chain on.
Tweener<Vector3> Make(std::unique_ptr<Plugin> plugin, float duration) {
    return Tweener<Vector3>(detail::CreateTweener(std::move(plugin), duration));
}

// A transform property written through its member functions: no std::function per tween.
template <class T, class Get, class Set>
class MemberPlugin final : public detail::ValuePlugin<T> {
public:
    // The base gets an empty getter and setter because Read and Write below replace them; both
    // overrides are needed for that reason.
    MemberPlugin(Transform& t, Get get, Set set, T end)
        : detail::ValuePlugin<T>({}, {}, end), m_Ref(&t), m_Get(get), m_Set(set) {}

protected:
    T Read() override { return ((*m_Ref).*m_Get)(); }
    void Write(const T& v) override { ((*m_Ref).*m_Set)(v); }

private:
    Ref<Transform> m_Ref;
    Get m_Get;
    Set m_Set;
};

// One axis of a Vector3 property.
template <class Get, class Set>
class AxisPlugin final : public detail::ValuePlugin<float> {
public:
    AxisPlugin(Transform& t, int axis, Get get, Set set, float end)
        : detail::ValuePlugin<float>({}, {}, end), m_Ref(&t), m_Axis(axis), m_Get(get), m_Set(set) {}

protected:
    float Read() override { return ((*m_Ref).*m_Get)()[m_Axis]; }
    void Write(const float& v) override {
        // Reads the whole vector again on each write and replaces one component. Tweens on
        // different axes of one property can then run together without undoing each other's
        // changes.
        Vector3 p = ((*m_Ref).*m_Get)();
        p[m_Axis] = v;
        ((*m_Ref).*m_Set)(p);
    }

private:
    Ref<Transform> m_Ref;
    int m_Axis;
    Get m_Get;
    Set m_Set;
};

// Get and Set are deduced from the member pointers passed in, so one helper serves position and
// scale alike. The axis is the vector index: 0 for x, 1 for y, 2 for z.
template <class Get, class Set>
Tweener<float> Axis(Transform& t, int axis, float end, float duration, Get get, Set set) {
    return Targeted(Tweener<float>(detail::CreateTweener(
                        std::make_unique<AxisPlugin<Get, Set>>(t, axis, get, set, end), duration)),
                    t);
}

template <class Get, class Set>
Tweener<Vector3> Vec(Transform& t, Vector3 end, float duration, Get get, Set set) {
    return Targeted(Tweener<Vector3>(detail::CreateTweener(
                        std::make_unique<MemberPlugin<Vector3, Get, Set>>(t, get, set, end), duration)),
                    t);
}

// Packs a pair of member functions into closures for the plugins that take a getter and setter.
// The closures hold a Ref, not a reference to the parameter.
template <class Get, class Set>
std::pair<Getter<Vector3>, Setter<Vector3>> Accessors(Transform& t, Get get, Set set) {
    Ref<Transform> ref(&t);
    return {[ref, get] { return ((*ref).*get)(); }, [ref, set](Vector3 v) { ((*ref).*set)(v); }};
}

}  // namespace

Tweener<Vector3> Punch(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 punch, float duration,
                       int vibrato, float elasticity) {
    // An empty function is refused here, at the call, and not later when the tween first reads its
    // value.
    if (!getter || !setter) throw ArgumentNullException("Punch needs a getter and a setter");
    return Make(
        std::make_unique<PunchPlugin>(std::move(getter), std::move(setter), punch, vibrato, elasticity),
        duration);
}

Tweener<Vector3> Jump(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end, float power, int jumps,
                      float duration) {
    if (!getter || !setter) throw ArgumentNullException("Jump needs a getter and a setter");
    return Make(std::make_unique<JumpPlugin>(std::move(getter), std::move(setter), end, power, jumps),
                duration);
}

Tweener<Vector3> PathTo(Getter<Vector3> getter, Setter<Vector3> setter, std::vector<Vector3> waypoints,
                        float duration, PathType type, int resolution) {
    if (!getter || !setter) throw ArgumentNullException("Path needs a getter and a setter");
    return Make(std::make_unique<PathPlugin>(std::move(getter), std::move(setter), std::move(waypoints), type,
                                             resolution),
                duration);
}

Tweener<Vector3> RotateTo(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end, float duration,
                          RotateMode mode) {
    if (!getter || !setter) throw ArgumentNullException("Rotate needs a getter and a setter");
    return Make(std::make_unique<RotatePlugin>(std::move(getter), std::move(setter), end, mode), duration);
}

Tweener<Vector3> Move(Transform& t, Vector3 end, float duration) {
    return Vec(t, end, duration, &Transform::Position, &Transform::SetPosition);
}
Tweener<float> MoveX(Transform& t, float end, float duration) {
    return Axis(t, 0, end, duration, &Transform::Position, &Transform::SetPosition);
}
Tweener<float> MoveY(Transform& t, float end, float duration) {
    return Axis(t, 1, end, duration, &Transform::Position, &Transform::SetPosition);
}
Tweener<float> MoveZ(Transform& t, float end, float duration) {
    return Axis(t, 2, end, duration, &Transform::Position, &Transform::SetPosition);
}
Tweener<Vector3> LocalMove(Transform& t, Vector3 end, float duration) {
    return Vec(t, end, duration, &Transform::LocalPosition, &Transform::SetLocalPosition);
}
Tweener<float> LocalMoveX(Transform& t, float end, float duration) {
    return Axis(t, 0, end, duration, &Transform::LocalPosition, &Transform::SetLocalPosition);
}
Tweener<float> LocalMoveY(Transform& t, float end, float duration) {
    return Axis(t, 1, end, duration, &Transform::LocalPosition, &Transform::SetLocalPosition);
}
Tweener<float> LocalMoveZ(Transform& t, float end, float duration) {
    return Axis(t, 2, end, duration, &Transform::LocalPosition, &Transform::SetLocalPosition);
}

// Interpolates three separate Euler angles, so the mode can choose the way round. RotateQuat
// tweens the rotation as a quaternion and takes no mode.
Tweener<Vector3> Rotate(Transform& t, Vector3 euler, float duration, RotateMode mode) {
    auto [get, set] = Accessors(t, &Transform::EulerAngles, &Transform::SetEulerAngles);
    return Targeted(RotateTo(get, set, euler, duration, mode), t);
}
Tweener<Vector3> LocalRotate(Transform& t, Vector3 euler, float duration, RotateMode mode) {
    auto [get, set] = Accessors(t, &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles);
    return Targeted(RotateTo(get, set, euler, duration, mode), t);
}
// The plugin's template arguments must be written out for make_unique, so the member-pointer types
// are named first.
Tweener<Quat> RotateQuat(Transform& t, Quat end, float duration) {
    using Get = Quat (Transform::*)() const;
    using Set = void (Transform::*)(const Quat&);
    return Targeted(
        Tweener<Quat>(detail::CreateTweener(std::make_unique<MemberPlugin<Quat, Get, Set>>(
                                                t, &Transform::Rotation, &Transform::SetRotation, end),
                                            duration)),
        t);
}

Tweener<Vector3> Scale(Transform& t, Vector3 end, float duration) {
    return Vec(t, end, duration, &Transform::LocalScale, &Transform::SetLocalScale);
}
// Uniform scaling: the single factor is the end value on each of the three axes, whatever the
// proportions at the start.
Tweener<Vector3> Scale(Transform& t, float end, float duration) {
    return Scale(t, Vector3{end, end, end}, duration);
}
Tweener<float> ScaleX(Transform& t, float end, float duration) {
    return Axis(t, 0, end, duration, &Transform::LocalScale, &Transform::SetLocalScale);
}
Tweener<float> ScaleY(Transform& t, float end, float duration) {
    return Axis(t, 1, end, duration, &Transform::LocalScale, &Transform::SetLocalScale);
}
Tweener<float> ScaleZ(Transform& t, float end, float duration) {
    return Axis(t, 2, end, duration, &Transform::LocalScale, &Transform::SetLocalScale);
}

// Works on the local position, so the swing follows a parent that moves during the tween.
Tweener<Vector3> PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    auto [get, set] = Accessors(t, &Transform::LocalPosition, &Transform::SetLocalPosition);
    return Targeted(Punch(get, set, punch, duration, vibrato, elasticity), t);
}
Tweener<Vector3> PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    auto [get, set] = Accessors(t, &Transform::LocalScale, &Transform::SetLocalScale);
    return Targeted(Punch(get, set, punch, duration, vibrato, elasticity), t);
}
Tweener<Vector3> PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    // The punch is an Euler offset on the rotation read at start, so the end restores it exactly.
    Ref<Transform> ref(&t);
    // Shared, because the getter and setter are separate closures and the setter must see the
    // rotation that the getter stored.
    auto start = std::make_shared<Quat>();
    // The getter saves the rotation and returns a zero vector, so the punch swings around zero and
    // the setter receives a pure offset. That offset is applied to the saved rotation and not to
    // the current one, so offsets do not add up from frame to frame.
    return Targeted(
        Punch([ref, start] { return *start = ref->LocalRotation(), Vector3{}; },
              [ref, start](Vector3 offset) { ref->SetLocalRotation(*start * Quat::Euler(offset)); }, punch,
              duration, vibrato, elasticity),
        t);
}

// The waypoints are world positions, or offsets from the starting position when the tween is
// relative. LocalPath does the same in the parent's space.
Tweener<Vector3> Path(Transform& t, std::vector<Vector3> waypoints, float duration, PathType type, PathMode,
                      int resolution) {
    auto [get, set] = Accessors(t, &Transform::Position, &Transform::SetPosition);
    return Targeted(PathTo(get, set, std::move(waypoints), duration, type, resolution), t);
}
Tweener<Vector3> LocalPath(Transform& t, std::vector<Vector3> waypoints, float duration, PathType type,
                           PathMode, int resolution) {
    auto [get, set] = Accessors(t, &Transform::LocalPosition, &Transform::SetLocalPosition);
    return Targeted(PathTo(get, set, std::move(waypoints), duration, type, resolution), t);
}

// Uses the world position. The inner call resolves to the getter and setter overload, which builds
// the plugin.
Tweener<Vector3> Jump(Transform& t, Vector3 end, float power, int jumps, float duration) {
    auto [get, set] = Accessors(t, &Transform::Position, &Transform::SetPosition);
    return Targeted(Jump(get, set, end, power, jumps, duration), t);
}

Tweener<Vector2> AnchorPos(RectTransform& t, Vector2 end, float duration) {
    Ref<RectTransform> ref(&t);
    return To<Vector2>([ref] { return ref->AnchoredPosition(); },
                       [ref](Vector2 v) { ref->SetAnchoredPosition(v); }, end, duration)
        .SetTarget(t);
}
Tweener<float> AnchorPosX(RectTransform& t, float end, float duration) {
    Ref<RectTransform> ref(&t);
    return To<float>([ref] { return ref->AnchoredPosition().x; },
                     [ref](float x) {
                         // Reads the current position at each write, so the y value stays free for
                         // AnchorPosY or other code to change meanwhile.
                         Vector2 p = ref->AnchoredPosition();
                         p.x = x;
                         ref->SetAnchoredPosition(p);
                     },
                     end, duration)
        .SetTarget(t);
}
Tweener<float> AnchorPosY(RectTransform& t, float end, float duration) {
    Ref<RectTransform> ref(&t);
    return To<float>([ref] { return ref->AnchoredPosition().y; },
                     [ref](float y) {
                         // Keeps x as it is at this moment, the counterpart of AnchorPosX.
                         Vector2 p = ref->AnchoredPosition();
                         p.y = y;
                         ref->SetAnchoredPosition(p);
                     },
                     end, duration)
        .SetTarget(t);
}

}  // namespace engine::tween
