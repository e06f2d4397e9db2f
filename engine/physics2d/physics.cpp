/*
 * Checks the arguments of physics queries, hands them to the shared World and wraps the colliders
 * it finds in Refs. Settings live in GetSettings, outside the World, so they can be changed before
 * one exists; a change that a running world must hear of is also pushed to it. Queries go through
 * World::Get, which creates the world on demand. Non-finite input yields an empty result instead
 * of reaching Box2D. Most single-result queries take the front of their All counterpart, so they
 * depend on the order in which World returns hits.
 */
#include "engine/physics2d/physics.h"

#include <box2d/box2d.h>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/layers.h"
#include "engine/physics2d/world.h"

namespace engine::physics2d {
namespace {

// Keeps the order of the hits, which callers of front() rely on.
std::vector<Ref<Collider>> Refs(const std::vector<Collider*>& hits) {
    std::vector<Ref<Collider>> out;
    out.reserve(hits.size());
    for (Collider* c : hits) out.push_back(Ref<Collider>(c));
    return out;
}

// The ignore table has 32 rows of 32 bits, so a layer outside 0..31 would index past it or shift
// too far.
void CheckLayer(int layer) {
    if (layer < 0 || layer >= 32) throw ArgumentOutOfRangeException("layer must be in 0..31");
}

bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The second vector defaults to zero, so a query with one vector passes it unnoticed.
bool CheckQuery(const char* name, Vector2 a, Vector2 b = {}) {
    if (Finite(a) && Finite(b)) return true;
    Log::Error(std::string("Physics::") + name + ": non-finite argument");
    return false;
}

}  // namespace

Collider& Collision::Other() const {
    return *collider;
}

RaycastHit::operator bool() const {
    return static_cast<bool>(collider);
}

Vector2 Physics::Gravity() {
    return GetSettings().gravity;
}

void Physics::SetGravity(Vector2 gravity) {
    GetSettings().gravity = gravity;
    // b2World holds its own copy of gravity. With no world yet, the setting is enough, because the
    // World constructor reads it.
    if (World* w = World::GetOrNull()) w->Native().SetGravity({gravity.x, gravity.y});
}

bool Physics::HitTriggers() {
    return GetSettings().hitTriggers;
}
void Physics::SetHitTriggers(bool hit) {
    GetSettings().hitTriggers = hit;
}
bool Physics::HitStartInside() {
    return GetSettings().hitStartInside;
}
void Physics::SetHitStartInside(bool hit) {
    GetSettings().hitStartInside = hit;
}

int Physics::DefaultQueryMask() {
    return static_cast<int>(~(1u << Layers::kIgnoreRaycast));
}

void Physics::SetLayerPairIgnored(int a, int b, bool ignored) {
    CheckLayer(a);
    CheckLayer(b);
    auto& table = GetSettings().ignored;
    // Both rows are written so that a lookup gives the same answer in either order. For layers 3
    // and 5, row 3 gets bit 5 and row 5 gets bit 3.
    if (ignored) {
        table[a] |= 1u << b;
        table[b] |= 1u << a;
    } else {
        table[a] &= ~(1u << b);
        table[b] &= ~(1u << a);
    }
    if (World* w = World::GetOrNull()) w->Refilter();
}

bool Physics::IsLayerPairIgnored(int a, int b) {
    CheckLayer(a);
    CheckLayer(b);
    return LayersIgnored(a, b);
}

void Physics::SyncTransforms() {
    World::Get().Sync();
}

std::vector<RaycastHit> Physics::RaycastAll(Vector2 origin, Vector2 direction, float distance, int mask) {
    // An infinite distance is allowed and means unbounded; a NaN distance returns nothing and is
    // not logged.
    if (!CheckQuery("Raycast", origin, direction) || std::isnan(distance)) return {};
    return World::Get().RayHits(origin, direction, distance, mask);
}

RaycastHit Physics::Raycast(Vector2 origin, Vector2 direction, float distance, int mask) {
    auto hits = RaycastAll(origin, direction, distance, mask);
    return hits.empty() ? RaycastHit{} : hits.front();
}

std::vector<Ref<Collider>> Physics::OverlapPointAll(Vector2 point, int mask) {
    if (!CheckQuery("OverlapPoint", point)) return {};
    return Refs(World::Get().PointHits(point, mask, HitTriggers()));
}

Ref<Collider> Physics::OverlapPoint(Vector2 point, int mask) {
    if (!CheckQuery("OverlapPoint", point)) return {};
    Collider* first = World::Get().FirstPointHit(point, mask, HitTriggers());
    return first ? Ref<Collider>(first) : Ref<Collider>();
}

std::vector<Ref<Collider>> Physics::PointerHits(Vector2 worldPoint) {
    if (!CheckQuery("PointerHits", worldPoint)) return {};
    // Passes true for triggers whatever the HitTriggers setting says.
    return Refs(World::Get().PointHits(worldPoint, DefaultQueryMask(), true));
}

std::vector<Ref<Collider>> Physics::OverlapCircleAll(Vector2 point, float radius, int mask) {
    if (!CheckQuery("OverlapCircle", point) || !std::isfinite(radius)) return {};
    // A circle without area falls back to the point query, with its ordering and trigger setting.
    if (radius <= 0) return OverlapPointAll(point, mask);
    b2CircleShape circle;
    circle.m_p = {point.x, point.y};
    circle.m_radius = radius;
    b2Transform xf;
    // The centre is already in world space, so the shape needs no further transform.
    xf.SetIdentity();
    return Refs(World::Get().ShapeHits(circle, xf, mask));
}

Ref<Collider> Physics::OverlapCircle(Vector2 point, float radius, int mask) {
    auto hits = OverlapCircleAll(point, radius, mask);
    return hits.empty() ? Ref<Collider>() : hits.front();
}

std::vector<Ref<Collider>> Physics::OverlapBoxAll(Vector2 point, Vector2 size, float angleDegrees, int mask) {
    if (!CheckQuery("OverlapBox", point, size) || !std::isfinite(angleDegrees)) return {};
    // Box2D takes half extents. The sign of the size is dropped and a thin side is widened to
    // b2_linearSlop, so the polygon never collapses: size (0, -2) gives hx = b2_linearSlop and hy
    // = 1.
    float hx = std::max(std::fabs(size.x) * 0.5f, b2_linearSlop);
    float hy = std::max(std::fabs(size.y) * 0.5f, b2_linearSlop);
    b2PolygonShape box;
    box.SetAsBox(hx, hy, {point.x, point.y}, angleDegrees * math::Deg2Rad);
    b2Transform xf;
    xf.SetIdentity();
    return Refs(World::Get().ShapeHits(box, xf, mask));
}

Ref<Collider> Physics::OverlapBox(Vector2 point, Vector2 size, float angleDegrees, int mask) {
    auto hits = OverlapBoxAll(point, size, angleDegrees, mask);
    return hits.empty() ? Ref<Collider>() : hits.front();
}

std::vector<RaycastHit> Physics::BoxCastAll(Vector2 origin, Vector2 size, float angleDegrees,
                                            Vector2 direction, float distance, int mask) {
    // CheckQuery takes two vectors, so direction is tested separately, and a bad direction fails
    // without a log entry.
    if (!CheckQuery("BoxCast", origin, size) || !Finite(direction) || std::isnan(distance) ||
        !std::isfinite(angleDegrees))
        return {};
    return World::Get().BoxCastHits(origin, size, angleDegrees, direction, distance, mask);
}

RaycastHit Physics::BoxCast(Vector2 origin, Vector2 size, float angleDegrees, Vector2 direction,
                            float distance, int mask) {
    auto hits = BoxCastAll(origin, size, angleDegrees, direction, distance, mask);
    return hits.empty() ? RaycastHit{} : hits.front();
}

}  // namespace engine::physics2d
