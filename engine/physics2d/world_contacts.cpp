// Contact and trigger pairs found after a step, and their delivery to scripts.
#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/lifecycle.h"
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

// A side with no body, or whose body has no native counterpart, counts as standing still.
Vector2 BodyVelocity(const Collider& c) {
    Ref<Body> body = c.AttachedBody();
    if (!body.IsSet() || !body.Get()->Native()) return {};
    return V2(body.Get()->Native()->GetLinearVelocity());
}

}  // namespace

// Turns the state after a step into events. Solid pairs come from Box2D's contact list and trigger
// pairs from overlap queries; both are stamped with the step number through mark. New pairs then
// get their sequence numbers, listened pairs get enter or stay events, and pairs without this
// step's stamp get exit events and are erased. The queue is sorted last.
void World::CollectPairs() {
    // Has to come first: a new Pair has seenStep 0, so real stamps start at 1.
    ++m_StepCount;
    m_Fresh.clear();
    m_Points.clear();

    // Pairs are tracked whether or not anyone listens (a hook added later sees the touch go on);
    // contact points and events are made only for pairs a side listens to.
    // The pair's entry of this step (a pair of multi-fixture colliders touches more than once).
    auto mark = [&](const PairKey& key) -> uint32_t {
        bool inserted = false;
        Pair& pair = m_Pairs.FindOrInsert(key, inserted);
        // A further touch of the same pair returns the existing entry, so two colliders with
        // several fixtures still produce one event.
        if (!inserted && pair.seenStep == m_StepCount) return pair.fresh;
        pair.seenStep = m_StepCount;
        // An index is stored instead of a pointer because m_Fresh may reallocate as it grows.
        pair.fresh = static_cast<uint32_t>(m_Fresh.size());
        if (inserted) {
            pair.a = Ref<Collider>(key.a);
            pair.b = Ref<Collider>(key.b);
            // The solver has already changed the velocities by now, so the value recorded when the
            // touch began is preferred; the current velocities are the fallback.
            if (const Vector2* first = m_FirstTouch.Find(key))
                pair.firstVelocity = *first;
            else
                pair.firstVelocity = Vector2{BodyVelocity(*key.a).x - BodyVelocity(*key.b).x,
                                             BodyVelocity(*key.a).y - BodyVelocity(*key.b).y};
        }
        m_Fresh.push_back({key, inserted, Listened(*key.a) || Listened(*key.b), 0, 0});
        return pair.fresh;
    };

    for (b2Contact* ct = m_World->GetContactList(); ct; ct = ct->GetNext()) {
        // The contact list also holds pairs whose bounding boxes overlap while the shapes do not
        // touch.
        if (!ct->IsTouching() || !ct->IsEnabled()) continue;
        b2Fixture* fa = ct->GetFixtureA();
        b2Fixture* fb = ct->GetFixtureB();
        // Trigger pairs are gathered by the overlap queries further down.
        if (fa->IsSensor() || fb->IsSensor()) continue;
        Collider* ca = ColliderOf(fa);
        Collider* cb = ColliderOf(fb);
        // The lower instance id goes first, so a pair has one key whatever order Box2D reports.
        // Ids 9 and 4 give a = 4, b = 9 either way.
        bool swapped = cb->InstanceId() < ca->InstanceId();
        if (swapped) std::swap(ca, cb);
        // The epochs are part of the key: when a collider's epoch changes, the old pair ends and a
        // new one begins.
        PairKey key{ca, cb, ca->m_Epoch, cb->m_Epoch, false};
        const uint32_t fresh = mark(key);
        // The pair is already marked, so skipping here saves the manifold work without losing
        // track of the touch.
        if (!m_Fresh[fresh].listened) continue;
        b2WorldManifold wm;
        ct->GetWorldManifold(&wm);
        // Box2D's normal points from fixture A to B; ours from the other side towards a.
        b2Vec2 n = swapped ? wm.normal : -wm.normal;
        for (int i = 0; i < ct->GetManifold()->pointCount; ++i)
            m_Points.push_back({fresh, {V2(wm.points[i]), V2(n)}});
    }
    // Each pair's points together, in contact-list order.
    std::stable_sort(m_Points.begin(), m_Points.end(),
                     [](const FreshPoint& x, const FreshPoint& y) { return x.fresh < y.fresh; });
    // The points are now grouped, so each entry needs just a start and a count. Points with fresh
    // 0, 0, 2 give entry 0 the range 0..1 and entry 2 the single index 2; entry 1 keeps a count of
    // zero.
    for (uint32_t i = 0; i < m_Points.size(); ++i) {
        Fresh& f = m_Fresh[m_Points[i].fresh];
        if (f.pointCount++ == 0) f.pointBegin = i;
    }

    QueryCollector query;
    // Box2D creates contacts only when at least one body is dynamic, so triggers are looked up by
    // their bounding boxes instead, which also finds pairs of static or kinematic bodies.
    for (Collider* c : m_Colliders) {
        if (!c->m_InWorld || !c->m_Trigger) continue;
        for (b2Fixture* f : c->m_Fixtures) {
            for (int ci = 0; ci < f->GetShape()->GetChildCount(); ++ci) {
                // The collector is reused, so the hits of the previous child shape must go first.
                query.fixtures.clear();
                m_World->QueryAABB(&query, f->GetAABB(ci));
                for (b2Fixture* g : query.fixtures) {
                    Collider* o = ColliderOf(g);
                    // Parts of one native body do not trigger each other.
                    if (o == c || g->GetBody() == f->GetBody() || !o->m_InWorld) continue;
                    // Two triggers find each other from both sides; the one with the lower id
                    // handles the pair.
                    if (o->m_Trigger && o->InstanceId() < c->InstanceId()) continue;  // found from o's side
                    // Without a body on either side, a trigger and a solid collider make no pair,
                    // but two triggers do.
                    if (!c->m_Attached && !o->m_Attached && !o->m_Trigger) continue;
                    // An AABB query does not go through the contact filter, so the layer table is
                    // applied by hand.
                    if (LayersIgnored(c->GetSceneObject().Layer(), o->GetSceneObject().Layer())) continue;
                    Collider* a = c->InstanceId() < o->InstanceId() ? c : o;
                    Collider* b = a == c ? o : c;
                    PairKey key{a, b, a->m_Epoch, b->m_Epoch, true};
                    // Another fixture has already proved this overlap in the current step, so the
                    // exact test can be skipped.
                    if (const Pair* known = m_Pairs.Find(key); known && known->seenStep == m_StepCount)
                        continue;
                    // Overlapping boxes are only candidates; the real shapes decide, and one
                    // touching child is enough.
                    bool overlap = false;
                    for (int gi = 0; gi < g->GetShape()->GetChildCount() && !overlap; ++gi)
                        overlap = b2TestOverlap(f->GetShape(), ci, g->GetShape(), gi,
                                                f->GetBody()->GetTransform(), g->GetBody()->GetTransform());
                    if (overlap) mark(key);
                }
            }
        }
    }
    // Cleared after the last mark, so a velocity recorded in this step cannot be taken for a later
    // touch.
    m_FirstTouch.Clear();

    // Pairs born in the same step are numbered by their colliders' creation order.
    m_Born.clear();
    // The pointers into m_Fresh hold because nothing is added to it after this point.
    for (const Fresh& f : m_Fresh)
        if (f.entered) m_Born.push_back(&f.key);
    // Makes the numbering independent of the order of Box2D's contact list; a solid pair comes
    // before a trigger pair of the same colliders.
    std::sort(m_Born.begin(), m_Born.end(), [](const PairKey* x, const PairKey* y) {
        if (x->a->CreationIndex() != y->a->CreationIndex())
            return x->a->CreationIndex() < y->a->CreationIndex();
        if (x->b->CreationIndex() != y->b->CreationIndex())
            return x->b->CreationIndex() < y->b->CreationIndex();
        return x->trigger < y->trigger;
    });
    // Unlistened pairs are numbered too, so their place is settled if a listener appears later.
    for (const PairKey* key : m_Born) m_Pairs[*key].seq = m_NextPairSeq++;

    for (const Fresh& f : m_Fresh) {
        if (!f.listened) continue;
        const PairKey& key = f.key;
        const bool entered = f.entered;
        Pair& pair = m_Pairs[key];
        EventKind kind = key.trigger ? (entered ? EventKind::TriggerEnter : EventKind::TriggerStay)
                                     : (entered ? EventKind::CollisionEnter : EventKind::CollisionStay);
        // The event copies what delivery needs, since the pair itself may be erased before then.
        Event ev{kind, pair.seq, pair.a, pair.b, key.ea, key.eb, {}, {}};
        if (!key.trigger) {
            Vector2 rel = entered ? pair.firstVelocity
                                  : Vector2{BodyVelocity(*key.a).x - BodyVelocity(*key.b).x,
                                            BodyVelocity(*key.a).y - BodyVelocity(*key.b).y};
            // Each side gets its own view. With a moving at (3,0) and b at (1,0), a sees a
            // relative velocity of (2,0) and b sees (-2,0).
            FillCollision(ev.forA, *key.a, *key.b, rel);
            FillCollision(ev.forB, *key.b, *key.a, {-rel.x, -rel.y});
            for (uint32_t i = f.pointBegin; i < f.pointBegin + f.pointCount; ++i) {
                const ContactPoint& p = m_Points[i].point;
                ev.forA.contacts.push_back(p);
                // The stored normal points towards a, so b's copy is reversed.
                ev.forB.contacts.push_back({p.point, {-p.normal.x, -p.normal.y}});
            }
        }
        m_Events.push_back(std::move(ev));
    }
    // Each entry of this step is one pair seen: when they are all there, no pair ended.
    for (std::size_t i = 0; m_Pairs.Size() > m_Fresh.size() && i < m_Pairs.Capacity();) {
        auto& slot = m_Pairs.At(i);
        // The size check in the loop condition is repeated each round, so the walk stops once the
        // ended pairs are gone: with 5 pairs tracked and 3 seen, it ends after 2 erasures.
        if (!slot.used || slot.value.seenStep == m_StepCount) {
            ++i;
            continue;
        }
        const PairKey& key = slot.key;
        Pair& pair = slot.value;
        // An ended pair that nobody listens to is still erased below, but makes no event.
        if (Listened(*key.a) || Listened(*key.b)) {
            Event ev{key.trigger ? EventKind::TriggerExit : EventKind::CollisionExit,
                     pair.seq,
                     pair.a,
                     pair.b,
                     key.ea,
                     key.eb,
                     {},
                     {}};
            // The shapes have parted, so an exit carries the current velocities and no contact
            // points.
            if (!key.trigger) {
                Vector2 va = BodyVelocity(*key.a), vb = BodyVelocity(*key.b);
                FillCollision(ev.forA, *key.a, *key.b, {va.x - vb.x, va.y - vb.y});
                FillCollision(ev.forB, *key.b, *key.a, {vb.x - va.x, vb.y - va.y});
            }
            m_Events.push_back(std::move(ev));
        }
        m_Pairs.EraseAt(i);  // slot i now holds the next entry of its run
    }
    // Kinds go in the order of EventKind, so trigger exits come first and collision stays last;
    // within a kind the older pair goes first.
    std::stable_sort(m_Events.begin(), m_Events.end(), [](const Event& x, const Event& y) {
        if (x.kind != y.kind) return x.kind < y.kind;
        return x.seq < y.seq;
    });
}

// Describes the other collider as seen from one side; the caller adds the contact points.
void World::FillCollision(Collision& out, Collider&, Collider& other, Vector2 relVelocity) {
    out.collider = Ref<Collider>(&other);
    out.body = other.AttachedBody();
    out.relativeVelocity = relVelocity;
}

// ---- delivery ----

void World::Deliver() {
    // A callback that leads back here must not disturb the m_Delivery list being walked.
    if (m_Delivering || m_Events.empty()) return;
    m_Delivering = true;
    // Raw pointers below stay valid: destroyed memory is kept until the walk ends.
    engine::detail::WalkScope walk;
    // Events queued while callbacks run land in m_Events and wait for the next delivery.
    m_Delivery.swap(m_Events);
    m_Events.clear();
    // A collider that is alive but has a different epoch than the event recorded is not the one
    // that touched, so it counts as gone.
    auto live = [](const Ref<Collider>& c, uint32_t epoch) {
        Collider* p = c.Get();
        return p && !p->IsDestroyed() && p->m_InWorld && p->m_Epoch == epoch;
    };
    for (auto& ev : m_Delivery) {
        bool exit = ev.kind == EventKind::TriggerExit || ev.kind == EventKind::CollisionExit;
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& self = side == 0 ? ev.a : ev.b;
            const Ref<Collider>& other = side == 0 ? ev.b : ev.a;
            uint32_t selfEpoch = side == 0 ? ev.ea : ev.eb;
            uint32_t otherEpoch = side == 0 ? ev.eb : ev.ea;
            if (!live(self, selfEpoch)) continue;
            // An exit is delivered even if the other collider has gone, so a script can hear that
            // a touch ended because its partner was removed.
            if (!exit && !live(other, otherEpoch)) continue;
            const Collision& collision = side == 0 ? ev.forA : ev.forB;
            Collider& me = *self.Get();
            SceneObject* receivers[2] = {&me.GetSceneObject(), nullptr};
            // A collider on a child object reports to its own object and to the one holding its
            // body; when both are the same object, it is told once.
            if (Body* body = me.m_Attached; body && body->SceneObjectOrNull() != receivers[0])
                receivers[1] = body->SceneObjectOrNull();
            for (SceneObject* obj : receivers) {
                if (!obj) continue;
                // Who receives is fixed before the first call (a hook may add or remove components).
                m_Receivers.clear();
                for (auto& comp : obj->Components())
                    if (comp->HookMask() & kHookContacts) m_Receivers.push_back(comp.get());
                for (Component* comp : m_Receivers) {
                    // An earlier callback may have destroyed this collider or taken it out of the
                    // world, which ends the calls for its side.
                    if (!live(self, selfEpoch)) break;
                    // Checked just before the call, since a previous receiver may have disabled or
                    // destroyed this one.
                    if (!comp->IsHookEnabled() || comp->IsDestroyed()) continue;
                    Collider& o = *other.Get();
                    Guarded([&] {
                        switch (ev.kind) {
                            case EventKind::TriggerExit:
                                comp->OnTriggerExit(o);
                                break;
                            case EventKind::TriggerEnter:
                                comp->OnTriggerEnter(o);
                                break;
                            case EventKind::TriggerStay:
                                comp->OnTriggerStay(o);
                                break;
                            case EventKind::CollisionExit:
                                comp->OnCollisionExit(collision);
                                break;
                            case EventKind::CollisionEnter:
                                comp->OnCollisionEnter(collision);
                                break;
                            case EventKind::CollisionStay:
                                comp->OnCollisionStay(collision);
                                break;
                        }
                    }, "a physics callback");
                }
            }
        }
    }
    // Clearing releases the references but keeps the capacity, which the next swap hands to
    // m_Events.
    m_Delivery.clear();
    m_Delivering = false;
}

}  // namespace engine::physics2d
