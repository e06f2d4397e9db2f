/*
 * Owns the shared World and its settings, keeps the lists of registered colliders, bodies and
 * joints, and tears native state down. Adding a component only lists it and sets m_Dirty, leaving
 * the native objects to a later sync, while removing one drops its native side at once. The nested
 * Listener answers Box2D's layer filtering and passes on new touches. Two frame hooks drive the
 * world: one steps it, the other delivers the queued contact events.
 */
#include "engine/physics2d/world.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/core/object_lists.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/hinge_joint.h"
#include "engine/physics2d/material.h"
#include "engine/physics2d/shape_builder.h"
#include "engine/physics2d/world_internal.h"
#include "engine/runtime/runtime.h"

namespace engine::physics2d {
using namespace internal;
namespace {

// A function-local static is built on first use, so callers do not depend on static initialisation
// order.
std::unique_ptr<World>& Instance() {
    static std::unique_ptr<World> world;
    return world;
}

}  // namespace

Settings& GetSettings() {
    static Settings settings;
    return settings;
}

// Out-of-range layers count as not ignored instead of reading past the table. Reading a's row is
// enough because SetLayerPairIgnored keeps both rows in step.
bool LayersIgnored(int a, int b) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (GetSettings().ignored[a] >> b & 1u) != 0;
}

// Mixes in the same fields that PairKey's equality compares, so equal keys hash alike. The lowest
// bit holds trigger.
size_t World::PairHash::operator()(const PairKey& k) const {
    size_t h = std::hash<const void*>()(k.a);
    h = h * 31 + std::hash<const void*>()(k.b);
    h = h * 31 + k.ea;
    h = h * 31 + k.eb;
    return h * 2 + (k.trigger ? 1 : 0);
}

class World::Listener : public b2ContactFilter, public b2ContactListener {
public:
    explicit Listener(World& w) : m_World(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        Collider* ca = ColliderOf(a);
        Collider* cb = ColliderOf(b);
        // Fixtures that belong to no collider have no layer to check, so they are allowed to
        // collide.
        if (!ca || !cb) return true;
        return !LayersIgnored(ca->GetSceneObject().Layer(), cb->GetSceneObject().Layer());
    }
    // Box2D calls this from inside its step while the world is locked, so bodies and fixtures must
    // not be created or destroyed here.
    void BeginContact(b2Contact* contact) override { m_World.RecordFirstTouch(contact); }

private:
    World& m_World;
};

World& World::Get() {
    auto& w = Instance();
    if (!w) w = std::make_unique<World>();
    return *w;
}

// Does not create a world, so callers can skip work when physics has not been used.
World* World::GetOrNull() {
    return Instance().get();
}

void World::Reset() {
    Instance().reset();
}

World::World()
    : m_World(std::make_unique<b2World>(B2(GetSettings().gravity))),
      m_Listener(std::make_unique<Listener>(*this)) {
    m_World->SetContactFilter(m_Listener.get());
    m_World->SetContactListener(m_Listener.get());
}

World::~World() {
    // Components may outlive the world (graveyard, templates): leave them without native state.
    for (Collider* c : m_Colliders) {
        // The fixtures are just forgotten here; b2World frees them when it is destroyed itself.
        c->m_Fixtures.clear();
        c->m_OwnBody = nullptr;
        c->m_Attached = nullptr;
        c->m_InWorld = false;
        c->m_Registered = false;
        c->m_BuiltVersion = 0;
    }
    for (Body* b : m_Bodies) {
        // The component takes over the last velocity before the native body goes. Box2D uses
        // radians, the component degrees.
        if (b->m_Body) {
            b->m_Velocity = V2(b->m_Body->GetLinearVelocity());
            b->m_AngularVelocity = b->m_Body->GetAngularVelocity() * math::Rad2Deg;
        }
        b->m_Body = nullptr;
        b->m_Registered = false;
        b->m_Synced = false;
    }
    for (HingeJoint* j : m_Joints) {
        j->m_Joint = nullptr;
        j->m_Registered = false;
        j->m_Dirty = true;
    }
    m_Pairs.Clear();
    m_Events.clear();
    // Members are destroyed in reverse order, so m_Listener goes before m_World, which must not
    // keep a pointer to it.
    m_World->SetContactFilter(nullptr);
    m_World->SetContactListener(nullptr);
}

// ---- registration ----

void World::AddCollider(Collider* c) {
    if (!c->m_Registered) {
        // Keeps the list in creation order even when a collider comes back late: with indices 1
        // and 4 listed, 3 goes between them.
        auto at = std::upper_bound(m_Colliders.begin(), m_Colliders.end(), c, [](Collider* x, Collider* y) {
            return x->CreationIndex() < y->CreationIndex();
        });
        m_Colliders.insert(at, c);
        c->m_Registered = true;
    }
    m_Dirty = true;
}

void World::RemoveCollider(Collider* c) {
    TakeOut(c);
    if (c->m_Registered) {
        m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), c), m_Colliders.end());
        c->m_Registered = false;
    }
    m_Dirty = true;
}

// Unlike RemoveCollider, leaves the collider listed in m_Colliders.
void World::TakeOut(Collider* c) {
    DestroyFixtures(*c);
    c->m_InWorld = false;
    c->m_Attached = nullptr;
    m_Dirty = true;
}

void World::AddBody(Body* b) {
    if (!b->m_Registered) {
        m_Bodies.push_back(b);
        b->m_Registered = true;
    }
    m_Dirty = true;
}

void World::RemoveBody(Body* b) {
    if (b->m_Body) DestroyBodyNative(*b);
    if (b->m_Registered) {
        m_Bodies.erase(std::remove(m_Bodies.begin(), m_Bodies.end(), b), m_Bodies.end());
        b->m_Registered = false;
    }
    m_Dirty = true;
}

void World::AddJoint(HingeJoint* j) {
    if (!j->m_Registered) {
        m_Joints.push_back(j);
        j->m_Registered = true;
    }
    m_Dirty = true;
}

void World::RemoveJoint(HingeJoint* j) {
    DestroyJointNative(*j);
    if (j->m_Registered) {
        m_Joints.erase(std::remove(m_Joints.begin(), m_Joints.end(), j), m_Joints.end());
        j->m_Registered = false;
    }
    m_Dirty = true;
}

void World::MarkMaterialsDirty(Body* b) {
    for (Collider* c : m_Colliders)
        if (c->m_Attached == b) ++c->m_ShapeVersion;
    m_Dirty = true;
}

// Box2D only flags the contacts here; ShouldCollide is asked again during the next step.
void World::Refilter() {
    for (b2Body* b = m_World->GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

// ---- frame loop ----

ENGINE_STATIC_RESET([] {
    // The old world holds the old gravity, so it goes too; the next World::Get builds one from the
    // default settings.
    World::Reset();
    GetSettings() = Settings{};
});
ENGINE_FRAME_HOOK(FixedStep, [] {
    if (World* w = World::GetOrNull()) w->Step(Time::FixedDelta());
});
// Events wait in m_Events until this hook, so scripts run outside Box2D's step and may change the
// world.
ENGINE_FRAME_HOOK(FixedCallbacks, [] {
    if (World* w = World::GetOrNull()) w->Deliver();
});

}  // namespace engine::physics2d
