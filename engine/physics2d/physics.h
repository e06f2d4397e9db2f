#pragma once
// World settings and queries. Every query first pushes changed transforms to
// the simulation, so it sees objects moved earlier in the same frame.
#include <limits>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {
class Transform;
}

namespace engine::physics2d {

class Body;
class Collider;

struct RaycastHit {
    Ref<Collider> collider;
    Vector2 point;
    Vector2 normal;
    float distance = 0;
    // Of the query distance (of the clipped ray for an unbounded one).
    float fraction = 0;
    Ref<Body> body;
    Transform* transform = nullptr;

    explicit operator bool() const;
};

struct ContactPoint {
    Vector2 point;
    // Points from the other collider towards this one.
    Vector2 normal;
};

class Collision {
public:
    Ref<Collider> collider;  // the other collider
    Ref<Body> body;          // the other body (unset when it has none)
    std::vector<ContactPoint> contacts;
    // This side's velocity minus the other side's, at first touch.
    Vector2 relativeVelocity;

    Collider& Other() const;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector2 Gravity();
    static void SetGravity(Vector2 gravity);
    static bool HitTriggers();
    static void SetHitTriggers(bool hit);
    static bool HitStartInside();
    static void SetHitStartInside(bool hit);
    // Every layer except "Ignore Raycast".
    static int DefaultQueryMask();
    // Layers 0..31; throws ArgumentOutOfRangeException otherwise.
    static void SetLayerPairIgnored(int a, int b, bool ignored = true);
    static bool IsLayerPairIgnored(int a, int b);
    static void SyncTransforms();

    // Nearest first (ascending fraction), ties by z (nearest the camera first), then creation order.
    static RaycastHit Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                              int mask = DefaultQueryMask());
    static std::vector<RaycastHit> RaycastAll(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                              int mask = DefaultQueryMask());
    // By ascending z of the collider's transform, ties by creation order.
    static Ref<Collider> OverlapPoint(Vector2 point, int mask = DefaultQueryMask());
    static std::vector<Ref<Collider>> OverlapPointAll(Vector2 point, int mask = DefaultQueryMask());
    // Collider pointer input: every layer but "Ignore Raycast", triggers always included, point-query order.
    static std::vector<Ref<Collider>> PointerHits(Vector2 worldPoint);
    static Ref<Collider> OverlapCircle(Vector2 point, float radius, int mask = DefaultQueryMask());
    static std::vector<Ref<Collider>> OverlapCircleAll(Vector2 point, float radius,
                                                       int mask = DefaultQueryMask());
    static Ref<Collider> OverlapBox(Vector2 point, Vector2 size, float angleDegrees,
                                    int mask = DefaultQueryMask());
    static std::vector<Ref<Collider>> OverlapBoxAll(Vector2 point, Vector2 size, float angleDegrees,
                                                    int mask = DefaultQueryMask());
    // A collider overlapping the box at its start comes first: distance 0,
    // normal = -direction, point = its point nearest the box centre.
    static RaycastHit BoxCast(Vector2 origin, Vector2 size, float angleDegrees, Vector2 direction,
                              float distance = kInfinity, int mask = DefaultQueryMask());
    static std::vector<RaycastHit> BoxCastAll(Vector2 origin, Vector2 size, float angleDegrees,
                                              Vector2 direction, float distance = kInfinity,
                                              int mask = DefaultQueryMask());
};

}  // namespace engine::physics2d
