// Point, shape, ray and box queries, nearest first.
#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/core/object_lists.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/hinge_joint.h"
#include "engine/physics2d/material.h"
#include "engine/physics2d/shape_builder.h"
#include "engine/physics2d/world.h"
#include "engine/physics2d/world_internal.h"

namespace engine::physics2d {
using namespace internal;
namespace {

float ZOf(const Collider& c) {
    return c.GetTransform().Position().z;
}

// Orders hits by world z, lowest first, then by creation index so that equal depths do not depend
// on the order fixtures were found in. Each z is read once into the keys because the comparison
// runs many times per hit. Hits with z 2, -1, -1 and creation indices 5, 9, 3 come out as 3, 9, 5.
template <class Hit>
void SortByZ(std::vector<Hit>& v, Collider* (*get)(const Hit&)) {
    std::vector<std::pair<float, Hit>> keyed;
    keyed.reserve(v.size());
    for (auto& h : v) keyed.push_back({ZOf(*get(h)), h});
    std::stable_sort(keyed.begin(), keyed.end(), [&](auto& x, auto& y) {
        if (x.first != y.first) return x.first < y.first;
        return get(x.second)->CreationIndex() < get(y.second)->CreationIndex();
    });
    for (size_t i = 0; i < v.size(); ++i) v[i] = keyed[i].second;
}

// Distance decides first, then z, then creation index, so several hits at distance 0 fall back to
// the order of a point query.
void SortHits(std::vector<RaycastHit>& hits) {
    std::vector<std::pair<float, size_t>> z;
    for (size_t i = 0; i < hits.size(); ++i) z.push_back({ZOf(*hits[i].collider.Get()), i});
    // Indices are sorted instead of the hits, so z[x] keeps matching hits[x] throughout the sort.
    std::vector<size_t> order(hits.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        if (hits[x].distance != hits[y].distance) return hits[x].distance < hits[y].distance;
        if (z[x].first != z[y].first) return z[x].first < z[y].first;
        return hits[x].collider.Get()->CreationIndex() < hits[y].collider.Get()->CreationIndex();
    });
    std::vector<RaycastHit> sorted;
    for (size_t i : order) sorted.push_back(std::move(hits[i]));
    hits = std::move(sorted);
}

}  // namespace

// ---- queries ----

bool World::Accepts(const Collider& c, int mask, bool hitTriggers) const {
    if (!c.m_InWorld || c.IsDestroyed()) return false;
    if (!(hitTriggers || !c.m_Trigger)) return false;
    int layer = c.GetSceneObject().Layer();
    // Bit n of the mask stands for layer n: layer 3 with mask 8 gives 8 >> 3 & 1 = 1 and passes,
    // and a mask of -1 passes them all. The layer must lie in 0 to 31 for the shift to be defined.
    return (static_cast<uint32_t>(mask) >> layer & 1u) != 0;
}

namespace {

// Fixtures whose fat boxes hold the point, into a vector the world keeps.
void CollectAtPoint(b2World& world, Vector2 p, std::vector<b2Fixture*>& out) {
    struct Collector : b2QueryCallback {
        std::vector<b2Fixture*>* out;
        bool ReportFixture(b2Fixture* f) override {
            // A fixture has one broad-phase proxy per child shape, so the same one can be reported
            // more than once.
            if (std::find(out->begin(), out->end(), f) == out->end()) out->push_back(f);
            return true;
        }
    } collector;
    collector.out = &out;
    out.clear();
    b2AABB box;
    box.lowerBound = {p.x - 1e-4f, p.y - 1e-4f};
    box.upperBound = {p.x + 1e-4f, p.y + 1e-4f};
    world.QueryAABB(&collector, box);
}

}  // namespace

// Syncs first so the fixtures match the scene, gathers candidates by box, then keeps those whose
// exact shape holds the point. A collider built from several fixtures is returned once, and the
// list runs from lowest z up.
std::vector<Collider*> World::PointHits(Vector2 p, int mask, bool hitTriggers) {
    Sync();
    CollectAtPoint(*m_World, p, m_PointFixtures);
    std::vector<Collider*> hits;
    for (b2Fixture* f : m_PointFixtures) {
        Collider* c = ColliderOf(f);
        if (!Accepts(*c, mask, hitTriggers)) continue;
        if (std::find(hits.begin(), hits.end(), c) != hits.end()) continue;
        // The broad phase only compared boxes, so the exact test is still needed. Box2D's edge
        // shapes hold no points, so a collider made only of edges is not found here.
        if (f->TestPoint(B2(p))) hits.push_back(c);
    }
    SortByZ<Collider*>(hits, [](Collider* const& c) { return c; });
    return hits;
}

// Gives the collider PointHits would put first, or null when there is none, without building or
// sorting a list. It refills the same m_PointFixtures, so neither method may run while the other
// is still walking it.
Collider* World::FirstPointHit(Vector2 p, int mask, bool hitTriggers) {
    Sync();
    CollectAtPoint(*m_World, p, m_PointFixtures);
    Collider* best = nullptr;
    float bestZ = 0;
    for (b2Fixture* f : m_PointFixtures) {
        Collider* c = ColliderOf(f);
        if (c == best || !Accepts(*c, mask, hitTriggers) || !f->TestPoint(B2(p))) continue;
        float z = ZOf(*c);
        // The same order as SortByZ: with equal z, creation index 4 replaces a best of 7.
        if (!best || z < bestZ || (z == bestZ && c->CreationIndex() < best->CreationIndex())) {
            best = c;
            bestZ = z;
        }
    }
    return best;
}

// Whether triggers count comes from the settings here, not from the caller. Only child 0 of the
// given shape is measured and tested, so it must be a single-child shape such as a circle or
// polygon.
std::vector<Collider*> World::ShapeHits(const b2Shape& shape, const b2Transform& xf, int mask) {
    Sync();
    QueryCollector query;
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    m_World->QueryAABB(&query, box);
    std::vector<Collider*> hits;
    bool triggers = GetSettings().hitTriggers;
    for (b2Fixture* f : query.fixtures) {
        Collider* c = ColliderOf(f);
        if (!Accepts(*c, mask, triggers)) continue;
        if (std::find(hits.begin(), hits.end(), c) != hits.end()) continue;
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            if (b2TestOverlap(&shape, 0, f->GetShape(), i, xf, f->GetBody()->GetTransform())) {
                hits.push_back(c);
                break;
            }
        }
    }
    SortByZ<Collider*>(hits, [](Collider* const& c) { return c; });
    return hits;
}

// Turns an endless cast into a finite one, since Box2D needs a real end point. The result is the
// distance to the farthest corner of any fixture's box plus 1: from (0, 0), a box from (1, 2) to
// (3, 4) gives 5 + 1 = 6. With no fixtures it is 0.
float World::QueryReach(Vector2 origin) {
    float reach = 0;
    for (Collider* c : m_Colliders) {
        for (b2Fixture* f : c->m_Fixtures) {
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
                const b2AABB& box = f->GetAABB(i);
                float dx =
                    std::max(std::fabs(box.lowerBound.x - origin.x), std::fabs(box.upperBound.x - origin.x));
                float dy =
                    std::max(std::fabs(box.lowerBound.y - origin.y), std::fabs(box.upperBound.y - origin.y));
                reach = std::max(reach, std::sqrt(dx * dx + dy * dy));
            }
        }
    }
    return reach > 0 ? reach + 1.0f : 0.0f;
}

static RaycastHit MakeHit(Collider* c, Vector2 point, Vector2 normal, float distance, float reach) {
    RaycastHit h;
    h.collider = Ref<Collider>(c);
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    h.fraction = reach > 0 ? distance / reach : 0.0f;
    h.body = c->AttachedBody();
    h.transform = &c->GetTransform();
    return h;
}

// Collects colliders holding the origin at distance 0 when the settings ask for it, then adds what
// the ray meets beyond, one hit per collider. A ray without length or direction becomes a point
// query whose hits have a zero normal.
std::vector<RaycastHit> World::RayHits(Vector2 origin, Vector2 direction, float distance, int mask) {
    Sync();
    const Settings& s = GetSettings();
    std::vector<RaycastHit> hits;
    Vector2 dn = direction.Normalized();
    // Written as a negation so that a NaN distance also counts as zero length.
    bool zeroLength = !(distance > 0) || (dn.x == 0 && dn.y == 0);
    if (zeroLength || s.hitStartInside) {
        for (Collider* c : PointHits(origin, mask, s.hitTriggers))
            hits.push_back(MakeHit(c, origin, zeroLength ? Vector2{} : Vector2{-dn.x, -dn.y}, 0, 0));
    }
    if (zeroLength) return hits;  // already in point-query order
    float reach = std::isfinite(distance) ? distance : QueryReach(origin);
    if (reach > 0) {
        struct Cb : b2RayCastCallback {
            World* w;
            int mask;
            bool triggers;
            std::vector<std::pair<Collider*, std::pair<b2Vec2, std::pair<b2Vec2, float>>>> found;
            float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
                Collider* c = ColliderOf(f);
                // Returning -1 skips this fixture, while the 1 returned below keeps the ray at
                // full length. Returning the fraction instead would clip the ray and lose the
                // colliders behind the first one.
                if (!w->Accepts(*c, mask, triggers)) return -1;
                for (auto& e : found) {
                    if (e.first != c) continue;
                    // Box2D reports fixtures in no fixed order, so a collider first met at 0.6 and
                    // then at 0.25 keeps 0.25.
                    if (fraction < e.second.second.second) e.second = {p, {n, fraction}};
                    return 1;
                }
                found.push_back({c, {p, {n, fraction}}});
                return 1;
            }
        } cb;
        cb.w = this;
        cb.mask = mask;
        cb.triggers = s.hitTriggers;
        b2Vec2 p1 = B2(origin), p2{origin.x + dn.x * reach, origin.y + dn.y * reach};
        m_World->RayCast(&cb, p1, p2);
        for (auto& [c, hit] : cb.found) {
            bool inside = false;
            for (auto& h : hits)
                if (h.collider.Get() == c) inside = true;
            // A collider that holds the origin already has its hit at distance 0; another of its
            // fixtures farther along must not add a second.
            if (inside) continue;
            // The direction has length 1 and the ray length is reach, so fraction times reach is
            // the distance.
            hits.push_back(MakeHit(c, V2(hit.first), V2(hit.second.first), hit.second.second * reach, reach));
        }
    }
    for (auto& h : hits) h.fraction = reach > 0 ? h.distance / reach : 0.0f;
    SortHits(hits);
    return hits;
}

// Sweeps a rotated box and returns the nearest hit per collider. The box's position and angle are
// baked into its vertices, which is why its transform is the identity in the tests below. Without
// movement only the overlaps at the start are found.
std::vector<RaycastHit> World::BoxCastHits(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                           float distance, int mask) {
    Sync();
    const Settings& s = GetSettings();
    // A flat or zero size would not make a valid polygon, so each half side is at least
    // b2_linearSlop; negative sizes count by magnitude.
    float hx = std::max(std::fabs(size.x) * 0.5f, b2_linearSlop),
          hy = std::max(std::fabs(size.y) * 0.5f, b2_linearSlop);
    b2PolygonShape box;
    box.SetAsBox(hx, hy, B2(origin), angle * math::Deg2Rad);
    b2Transform identity;
    identity.SetIdentity();
    Vector2 dn = direction.Normalized();
    bool moving = distance > 0 && (dn.x != 0 || dn.y != 0);
    float reach = !moving ? 0.0f : std::isfinite(distance) ? distance : QueryReach(origin) + std::max(hx, hy);
    b2Vec2 translation{dn.x * reach, dn.y * reach};

    b2AABB from, to, swept;
    box.ComputeAABB(&from, identity, 0);
    to.lowerBound = from.lowerBound + translation;
    to.upperBound = from.upperBound + translation;
    // The movement is a straight line, so the box around the start and end bounds covers each
    // position between them.
    swept.Combine(from, to);
    QueryCollector query;
    m_World->QueryAABB(&query, swept);

    std::vector<RaycastHit> hits;
    for (b2Fixture* f : query.fixtures) {
        Collider* c = ColliderOf(f);
        if (!Accepts(*c, mask, s.hitTriggers)) continue;
        const b2Transform& xf = f->GetBody()->GetTransform();
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            RaycastHit hit;
            bool found = false;
            // Box2D's shape cast reports no hit for shapes that overlap from the start, so that
            // case is handled apart, at distance 0. Its hit point is taken from a distance query
            // between the box's centre and the fixture.
            if (b2TestOverlap(&box, 0, f->GetShape(), i, identity, xf)) {
                b2DistanceInput in;
                b2Vec2 centre = B2(origin);
                in.proxyA.Set(&centre, 1, 0.0f);
                in.proxyB.Set(f->GetShape(), i);
                in.transformA = identity;
                in.transformB = xf;
                in.useRadii = true;
                b2SimplexCache cache;
                // b2Distance reads the cache as a starting guess, and a count of 0 tells it there
                // is none.
                cache.count = 0;
                b2DistanceOutput out;
                b2Distance(&out, &cache, &in);
                hit = MakeHit(c, V2(out.pointB), {-dn.x, -dn.y}, 0, reach);
                found = true;
            } else if (moving) {
                b2ShapeCastInput in;
                in.proxyA.Set(f->GetShape(), i);
                in.proxyB.Set(&box, 0);
                in.transformA = xf;
                in.transformB = identity;
                in.translationB = translation;
                b2ShapeCastOutput out;
                if (b2ShapeCast(&out, &in)) {
                    b2Vec2 n = out.normal;
                    // The normal should face the oncoming box: moving along (1, 0), a normal of
                    // (1, 0) has a positive dot product and becomes (-1, 0).
                    if (b2Dot(n, B2(dn)) > 0) n = -n;
                    hit = MakeHit(c, V2(out.point), V2(n), out.lambda * reach, reach);
                    found = true;
                }
            }
            if (!found) continue;
            bool replaced = false;
            for (auto& h : hits) {
                if (h.collider.Get() != c) continue;
                if (hit.distance < h.distance) h = hit;
                replaced = true;
            }
            if (!replaced) hits.push_back(std::move(hit));
        }
    }
    SortHits(hits);
    return hits;
}

}  // namespace engine::physics2d
