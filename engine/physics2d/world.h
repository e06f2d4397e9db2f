#pragma once
// Engine-internal: the Box2D world behind the physics components, the
// transform sync, the contact bookkeeping and the queries.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics2d/pair_table.h"
#include "engine/physics2d/physics.h"

namespace engine {
class Component;
}

namespace engine::physics2d {

class Body;
class Collider;
class HingeJoint;

class World {
public:
    static World& Get();
    static World* GetOrNull();
    static void Reset();

    World();
    ~World();

    b2World& Native() { return *m_World; }

    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    // Takes the collider out of the world now (its contacts end at the next delivery).
    void TakeOut(Collider* c);
    void AddBody(Body* b);
    void RemoveBody(Body* b);
    void AddJoint(HingeJoint* j);
    void RemoveJoint(HingeJoint* j);
    void MarkDirty() { m_Dirty = true; }
    // The body's material changed: its colliders rebuild their fixtures.
    void MarkMaterialsDirty(Body* b);

    void Sync();
    void Step(float dt);
    void ApplyMass(Body& b);
    // Layer pair table changed: existing contacts are filtered again.
    void Refilter();
    void Deliver();

    // Queries (transforms synced first).
    std::vector<Collider*> PointHits(Vector2 p, int mask, bool hitTriggers);
    // The first of PointHits' order without building the list.
    Collider* FirstPointHit(Vector2 p, int mask, bool hitTriggers);
    std::vector<Collider*> ShapeHits(const b2Shape& shape, const b2Transform& xf, int mask);
    std::vector<RaycastHit> RayHits(Vector2 origin, Vector2 direction, float distance, int mask);
    std::vector<RaycastHit> BoxCastHits(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                        float distance, int mask);
    bool Accepts(const Collider& c, int mask, bool hitTriggers) const;

    struct PairKey {
        Collider* a;
        Collider* b;
        uint32_t ea, eb;
        bool trigger;
        bool operator==(const PairKey& o) const {
            return a == o.a && b == o.b && ea == o.ea && eb == o.eb && trigger == o.trigger;
        }
    };
    struct PairHash {
        size_t operator()(const PairKey& k) const;
    };

private:
    class Listener;
    struct Pair {
        uint64_t seq = 0;
        uint64_t seenStep = 0;  // the step that last found the pair touching
        Ref<Collider> a, b;
        Vector2 firstVelocity;  // a's velocity minus b's at first touch
        uint32_t fresh = 0;     // index into m_Fresh in that step
    };
    enum class EventKind {
        TriggerExit,
        TriggerEnter,
        TriggerStay,
        CollisionExit,
        CollisionEnter,
        CollisionStay
    };
    struct Event {
        EventKind kind;
        uint64_t seq;
        Ref<Collider> a, b;
        uint32_t ea, eb;
        Collision forA, forB;
    };

    void SyncBody(Body& b);
    void SyncCollider(Collider& c);
    void SyncJoint(HingeJoint& j);
    void DestroyBodyNative(Body& b);
    void DestroyJointNative(HingeJoint& j);
    void BuildFixtures(Collider& c, b2Body* target, const float* affine);
    void DestroyFixtures(Collider& c);
    void CollectPairs();
    // True when a component on the collider's object or its body's takes contact hooks (cached per step).
    bool Listened(Collider& c);
    void AddEvent(EventKind kind, const PairKey& key, Pair& pair, bool withContacts);
    void FillCollision(Collision& out, Collider& self, Collider& other, Vector2 relVelocity);
    float QueryReach(Vector2 origin);
    void RecordFirstTouch(b2Contact* contact);

    std::unique_ptr<b2World> m_World;
    std::unique_ptr<Listener> m_Listener;
    b2Body* m_Ground = nullptr;
    std::vector<Collider*> m_Colliders;       // creation order
    std::vector<b2Fixture*> m_PointFixtures;  // point-query scratch, kept to spare allocations
    std::vector<Body*> m_Bodies;
    std::vector<HingeJoint*> m_Joints;
    PairTable<PairKey, Pair, PairHash> m_Pairs;
    PairTable<PairKey, Vector2, PairHash> m_FirstTouch;
    std::vector<Event> m_Events;
    std::vector<Event> m_Delivery;  // the events being delivered
    struct Saved {
        Body* body;
        b2Vec2 velocity;
        b2Vec2 position;
    };
    std::vector<Saved> m_Saved;  // bodies of the running step
    struct Fresh {
        PairKey key;
        bool entered;
        bool listened;
        uint32_t pointBegin, pointCount;  // in m_Points
    };
    std::vector<Fresh> m_Fresh;  // pairs touching in this step
    struct FreshPoint {
        uint32_t fresh;
        ContactPoint point;
    };
    std::vector<FreshPoint> m_Points;
    std::vector<const PairKey*> m_Born;
    std::vector<Component*> m_Receivers;
    uint64_t m_StepCount = 0;
    uint64_t m_NextPairSeq = 1;
    uint64_t m_SyncedWrites = ~0ull;
    bool m_Dirty = true;     // sync everything
    bool m_Recheck = false;  // sync what moved or changed wanting
    bool m_Delivering = false;
};

struct Settings {
    Vector2 gravity{0, -9.81f};
    bool hitTriggers = true;
    bool hitStartInside = true;
    uint32_t ignored[32] = {};
};
Settings& GetSettings();
bool LayersIgnored(int a, int b);

}  // namespace engine::physics2d
