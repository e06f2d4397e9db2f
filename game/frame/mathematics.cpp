/*
 * Turns positions and angles into sampled paths and turn checks, with no state kept in the static
 * helpers. The two components feed them, or the tween library, with the positions of scene objects
 * read at the time of the call, so stations that move are picked up by the next call. Angles are
 * in degrees throughout; only the trigonometry calls work in radians.
 */
#include "game/frame/mathematics.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kRad2Deg = 57.29578f;
}

ENGINE_COMPONENT(BezierCurve, "BezierCurve");
ENGINE_COMPONENT(TrajectoryMovement, "TrajectoryMovement");

// Each sample blends the four points with the cubic Bernstein weights, which add up to 1. For 4
// points the step is 0.25 and t takes 0, 0.25, 0.5 and 0.75; at 0.5 the weights are 1/8, 3/8, 3/8
// and 1/8.
std::vector<Vector3> Mathematics::BezierCurve(int points, Vector3 current, Vector3 target, Vector3 currentControl,
                                              Vector3 targetControl) {
    std::vector<Vector3> out;
    if (points < 1) {
        out.push_back(current);
        return out;
    }
    const float step = 1.0f / static_cast<float>(points);
    // volatile keeps t a float sum even where the compiler could widen it.
    volatile float t = 0.0f;
    while (true) {
        const float ti = t;
        const float u = 1.0f - ti;
        out.push_back(current * (u * u * u) + currentControl * (3.0f * ti * u * u) +
                      targetControl * (3.0f * ti * ti * u) + target * (ti * ti * ti));
        t = ti + step;
        // The test comes after the push, so the start point is emitted even for a count of 1,
        // where t reaches 1 at once.
        if (!(t < 1.0f)) break;
    }
    return out;
}

std::vector<Vector3> Mathematics::CicularPoints(int points, const engine::Transform& current,
                                                const engine::Transform& target, float a, float b,
                                                RadialDirection radialDirection) {
    std::vector<Vector3> out;
    if (points <= 0) return out;
    const Vector3 p3 = current.Position(), q3 = target.Position();
    const Vector2 p{p3.x, p3.y}, q{q3.x, q3.y};
    const float d = Vector2::Distance(p, q);
    const Vector2 m{(p.x + q.x) / 2.0f, (p.y + q.y) / 2.0f};
    const float alpha =
        radialDirection == RadialDirection::First ? AngleBetweenVector2(p, q) : AngleBetweenVector2(q, p);
    // Whole degrees by integer division: 4 points give 45, so the last point lies 135 degrees
    // after the first, one step short of the half turn.
    const int s = 180 / points;
    // AngleBetweenVector2 measures clockwise while cos and sin run counterclockwise, hence the
    // subtraction from 360.
    float theta = 360.0f - alpha;
    out.resize(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        const double rad = static_cast<double>(theta) * 3.14159265358979323846 / 180.0;
        out[i] = Vector3{m.x + 0.5f * d * a * static_cast<float>(std::cos(rad)),
                         m.y + 0.5f * d * b * static_cast<float>(std::sin(rad)), 0.0f};
        theta += static_cast<float>(s);
    }
    // First starts its sweep at the target, so it is reversed to run from current towards target
    // like Second. With a and b at 1, from (0,0) to (2,0), First passes above and ends on the
    // target, while Second starts on current and passes below.
    if (radialDirection == RadialDirection::First) std::reverse(out.begin(), out.end());
    return out;
}

float Mathematics::AngleBetweenVector2(Vector2 vec1, Vector2 vec2) {
    const Vector2 d{vec2.x - vec1.x, vec2.y - vec1.y};
    const float length = d.Magnitude();
    // Coinciding points have no direction; returning 0 avoids a division by zero.
    if (length < 1e-15f) return 0.0f;
    float cosine = d.x / length;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
    const float angle = std::acos(cosine) * kRad2Deg;
    return vec1.y < vec2.y ? -angle : angle;
}

// Counts passes through the 0/360 seam, then compares the remainder. For 450 at positive speed,
// turns is 1 and rest 90: a step from 350 to 10 raises the counter to 1, and the result turns true
// once the angle reaches 90. The caller keeps the counter between calls and starts it at 0.
bool Mathematics::DetectRotation(float beforeRotation, float afterRotation, float targetRotation, float speed,
                                 int& rotationCounter) {
    const int turns = static_cast<int>(targetRotation / 360.0f);
    const int dir = speed > 0 ? 1 : (speed < 0 ? -1 : 0);
    if ((beforeRotation > 180 && afterRotation < 180 && dir == 1) ||
        (beforeRotation < 180 && afterRotation > 180 && dir == -1))
        ++rotationCounter;
    if (rotationCounter != turns) return false;
    const float rest = targetRotation - static_cast<float>(turns) * 360.0f;
    return (rest <= afterRotation && dir == 1) || (rest >= afterRotation && dir == -1);
}

float Mathematics::LookAt2D(Vector3 obj, Vector3 target) {
    return std::atan2(target.y - obj.y, target.x - obj.x) * kRad2Deg;
}

// For input from 0 up the result lies above -180 and up to 180: 630 leaves 270, which becomes -90.
float Mathematics::WrapAngle(float angle) {
    const float r = std::fmod(angle, 360.0f);
    return r > 180.0f ? r - 360.0f : r;
}

// Negative angles are lifted by full turns, so -450 leaves 90 and gives 270; others pass
// unchanged.
float Mathematics::UnwrapAngle(float angle) {
    if (angle >= 0) return angle;
    return 360.0f - std::fmod(-angle, 360.0f);
}

void BezierCurve::Fields(engine::FieldVisitor& v) {
    v("m_points", m_points);
}

std::vector<Vector3> BezierCurve::GetPath(int points) const {
    if (m_points.size() < 4 || !m_points[0] || !m_points[1] || !m_points[2] || !m_points[3]) {
        engine::Log::Error("BezierCurve on '" + Name() + "' needs four points.");
        return {};
    }
    // The array is stored start, control, control, end, but the function takes both ends first,
    // hence the index order 0, 3, 1, 2.
    return Mathematics::BezierCurve(points, m_points[0]->Position(), m_points[3]->Position(),
                                    m_points[1]->Position(), m_points[2]->Position());
}

void TrajectoryMovement::Fields(engine::FieldVisitor& v) {
    v("m_Path", m_Path);
}

void TrajectoryMovement::Awake() {
    m_PathVector.assign(m_Path.size(), Vector3{});
}

// A station that is no longer there keeps the position last read from it, or the origin if none
// was ever read.
engine::tween::Tweener<Vector3> TrajectoryMovement::Move(float Duration) {
    // The array keeps the size the path had when the component was made.
    for (size_t i = 0; i < m_PathVector.size() && i < m_Path.size(); ++i)
        if (m_Path[i]) m_PathVector[i] = m_Path[i]->Position();
    return engine::tween::Path(GetTransform(), m_PathVector, Duration, engine::tween::PathType::CatmullRom,
                               engine::tween::PathMode::Full3D, 10);
}

void TrajectoryMovement::SetOnFirstPosition() {
    if (m_Path.empty() || !m_Path[0]) {
        engine::Log::Error("TrajectoryMovement on '" + Name() + "' has no first station.");
        return;
    }
    auto& object = GetSceneObject();
    // The object is inactive while it jumps, and ends up active whatever its state was before.
    object.SetActive(false);
    GetTransform().SetPosition(m_Path[0]->Position());
    object.SetActive(true);
}
