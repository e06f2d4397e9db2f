#pragma once
// Plane geometry the quests and dreams share: sampled cubic Bezier curves,
// half ellipses between two objects, angles and a turn counter; and the two
// scene components built on them.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"

namespace engine {
class Transform;
}

class Mathematics {
public:
    ENGINE_NESTED_ENUM(RadialDirection, (First, 0), (Second, 1))

    // t is accumulated in single precision, so many counts give one sample
    // more than asked (12 -> 13, 100 -> 101); the end point is never emitted.
    // A count below 1 gives the start point alone.
    static std::vector<engine::Vector3> BezierCurve(int points, engine::Vector3 current, engine::Vector3 target,
                                                    engine::Vector3 currentControl, engine::Vector3 targetControl);
    // Points on half an ellipse between the two objects (x and y only, z 0).
    static std::vector<engine::Vector3> CicularPoints(int points, const engine::Transform& current,
                                                      const engine::Transform& target, float a, float b,
                                                      RadialDirection radialDirection);
    // Angle of vec2 - vec1 clockwise from the x axis, in degrees.
    static float AngleBetweenVector2(engine::Vector2 vec1, engine::Vector2 vec2);
    // True once the spinning object has made targetRotation degrees of turns.
    static bool DetectRotation(float beforeRotation, float afterRotation, float targetRotation, float speed,
                               int& rotationCounter);
    static float LookAt2D(engine::Vector3 obj, engine::Vector3 target);
    static float WrapAngle(float angle);
    static float UnwrapAngle(float angle);
};

// One curve placed in the scene: start, two controls, end.
class BezierCurve : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Transform>> m_points;

    void Fields(engine::FieldVisitor& v) override;
    std::vector<engine::Ref<engine::Transform>> GetPoints() const { return m_points; }
    // Needs four points; fewer give an empty path (logged).
    std::vector<engine::Vector3> GetPath(int points) const;
};

// Moves its object through scene stations along a Catmull-Rom path.
class TrajectoryMovement : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Transform>> m_Path;

    void Fields(engine::FieldVisitor& v) override;
    // Reads the stations anew each time; the tween is not remembered.
    engine::tween::Tweener<engine::Vector3> Move(float Duration);
    void SetOnFirstPosition();

protected:
    void Awake() override;

private:
    std::vector<engine::Vector3> m_PathVector;
};
