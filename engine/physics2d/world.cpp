#include "engine/physics2d/world.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/hinge_joint.h"
#include "engine/physics2d/material.h"
#include "engine/physics2d/shape_builder.h"
#include "engine/runtime/runtime.h"

namespace engine::physics2d {
namespace {

std::unique_ptr<World>& Instance() {
    static std::unique_ptr<World> world;
    return world;
}

// A global count of transform writes lets the sync skip unchanged frames; without it every sync walks
// everything.
template <class T = Transform>
constexpr bool kHasWriteCount = requires {
    T::WriteCount();
};

template <class T = Transform>
uint64_t TransformWrites() {
    if constexpr (kHasWriteCount<T>)
        return static_cast<uint64_t>(T::WriteCount());
    else
        return 0;
}

struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    float MaxScale() const { return std::max(std::sqrt(a * a + c * c), std::sqrt(b * b + d * d)); }
    bool ZeroAxis() const { return std::sqrt(a * a + c * c) < 1e-6f || std::sqrt(b * b + d * d) < 1e-6f; }
};

struct Pose {
    float x = 0, y = 0, angle = 0;
    bool operator==(const Pose&) const = default;
};

Affine AffineOf(const Transform& t) {
    Matrix4x4 m = t.LocalToWorld();
    return {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[0][3], m.m[1][3]};
}

Pose PoseOf(const Affine& A) {
    float angle = (A.a == 0 && A.c == 0) ? 0.0f : std::atan2(A.c, A.a);
    return {A.tx, A.ty, angle};
}

// The affine seen from a body frame.
Affine Relative(const Pose& f, const Affine& A) {
    float c = std::cos(f.angle), s = std::sin(f.angle);
    float dx = A.tx - f.x, dy = A.ty - f.y;
    return {c * A.a + s * A.c,  c * A.b + s * A.d, -s * A.a + c * A.c,
            -s * A.b + c * A.d, c * dx + s * dy,   -s * dx + c * dy};
}

bool Differs(const Affine& x, const float* y) {
    const float v[6] = {x.a, x.b, x.c, x.d, x.tx, x.ty};
    for (int i = 0; i < 6; ++i)
        if (std::fabs(v[i] - y[i]) > 1e-5f) return true;
    return false;
}

Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}
b2Vec2 B2(Vector2 v) {
    return {v.x, v.y};
}
Vector2 V2(const b2Vec2& v) {
    return {v.x, v.y};
}

// Keeps the vertices Box2D would not weld away; false when too small to be a polygon.
bool CleanPolygon(std::vector<b2Vec2>& pts) {
    std::vector<b2Vec2> kept;
    const float weld = 0.5f * b2_linearSlop;
    for (auto& p : pts) {
        bool unique = true;
        for (auto& k : kept)
            if (b2DistanceSquared(p, k) < weld * weld) unique = false;
        if (unique) kept.push_back(p);
    }
    if (kept.size() < 3 || kept.size() > b2_maxPolygonVertices) return false;
    float area = 0;
    for (size_t i = 0; i < kept.size(); ++i) area += b2Cross(kept[i], kept[(i + 1) % kept.size()]);
    if (std::fabs(area) * 0.5f < 1e-6f) return false;
    pts = std::move(kept);
    return true;
}

Vector2 BodyVelocity(const Collider& c) {
    Ref<Body> body = c.AttachedBody();
    if (!body.IsSet() || !body.Get()->Native()) return {};
    return V2(body.Get()->Native()->GetLinearVelocity());
}

float ZOf(const Collider& c) {
    return c.GetTransform().Position().z;
}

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

void SortHits(std::vector<RaycastHit>& hits) {
    std::vector<std::pair<float, size_t>> z;
    for (size_t i = 0; i < hits.size(); ++i) z.push_back({ZOf(*hits[i].collider.Get()), i});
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

template <class F>
void Guarded(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Error("Unknown exception in a physics callback");
    }
}

class QueryCollector : public b2QueryCallback {
public:
    std::vector<b2Fixture*> fixtures;
    bool ReportFixture(b2Fixture* f) override {
        if (std::find(fixtures.begin(), fixtures.end(), f) == fixtures.end()) fixtures.push_back(f);
        return true;
    }
};

}  // namespace

Settings& GetSettings() {
    static Settings settings;
    return settings;
}

bool LayersIgnored(int a, int b) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (GetSettings().ignored[a] >> b & 1u) != 0;
}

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
        if (!ca || !cb) return true;
        return !LayersIgnored(ca->GetSceneObject().Layer(), cb->GetSceneObject().Layer());
    }
    void BeginContact(b2Contact* contact) override { m_World.RecordFirstTouch(contact); }

private:
    World& m_World;
};

World& World::Get() {
    auto& w = Instance();
    if (!w) w = std::make_unique<World>();
    return *w;
}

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
        c->m_Fixtures.clear();
        c->m_OwnBody = nullptr;
        c->m_Attached = nullptr;
        c->m_InWorld = false;
        c->m_Registered = false;
        c->m_BuiltVersion = 0;
    }
    for (Body* b : m_Bodies) {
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
    m_World->SetContactFilter(nullptr);
    m_World->SetContactListener(nullptr);
}

// ---- registration ----

void World::AddCollider(Collider* c) {
    if (!c->m_Registered) {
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

void World::Refilter() {
    for (b2Body* b = m_World->GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

// ---- sync ----

void World::Sync() {
    if (!m_Dirty && !m_Recheck && TransformWrites() == m_SyncedWrites) return;
    // Not dirty: sync only what moved since its last sync (a write stamps the transform and its
    // subtree) or what came to be wanted or unwanted in the world (a pending destroy).
    bool all = m_Dirty;
    m_Dirty = false;
    m_Recheck = false;
    for (size_t i = 0; i < m_Bodies.size(); ++i) {
        Body& b = *m_Bodies[i];
        SceneObject* o = b.SceneObjectOrNull();
        const uint64_t stamp = o ? o->GetTransform().WriteStamp() : 0;
        const bool want = b.IsHookEnabled() && !b.IsDestroyed();
        if (!all && stamp == b.m_SyncedStamp && want == (b.m_Body != nullptr)) continue;
        b.m_SyncedStamp = stamp;
        SyncBody(b);
    }
    // A body leaving the world rebuilds its colliders.
    all = all || m_Dirty;
    m_Dirty = false;
    for (size_t i = 0; i < m_Colliders.size(); ++i) {
        Collider& c = *m_Colliders[i];
        SceneObject* o = c.SceneObjectOrNull();
        const uint64_t stamp = o ? o->GetTransform().WriteStamp() : 0;
        const bool want = c.IsHookEnabled() && !c.IsDestroyed();
        if (!all && stamp == c.m_SyncedStamp && want == c.m_InWorld) continue;
        c.m_SyncedStamp = stamp;
        SyncCollider(c);
    }
    for (size_t i = 0; i < m_Joints.size(); ++i) SyncJoint(*m_Joints[i]);
    m_SyncedWrites = TransformWrites();
}

void World::SyncBody(Body& b) {
    bool want = b.IsHookEnabled() && !b.IsDestroyed();
    if (!want) {
        if (b.m_Body) DestroyBodyNative(b);
        return;
    }
    Pose p = PoseOf(AffineOf(b.GetTransform()));
    if (!b.m_Body) {
        b2BodyDef def;
        def.type = b.m_Type == BodyType::Dynamic     ? b2_dynamicBody
                   : b.m_Type == BodyType::Kinematic ? b2_kinematicBody
                                                     : b2_staticBody;
        def.position.Set(p.x, p.y);
        def.angle = p.angle;
        if (b.m_Type != BodyType::Static) {
            def.linearVelocity = B2(b.m_Velocity);
            def.angularVelocity = b.m_AngularVelocity * math::Deg2Rad;
        }
        def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
        b.m_Body = m_World->CreateBody(&def);
        b.ApplySettings();
        b.m_Synced = true;
    } else if (!b.m_Synced || p.x != b.m_SyncedX || p.y != b.m_SyncedY || p.angle != b.m_SyncedAngle) {
        b.m_Body->SetTransform({p.x, p.y}, p.angle);
        b.m_Body->SetAwake(true);
        b.m_Synced = true;
    } else {
        return;
    }
    b.m_SyncedX = p.x;
    b.m_SyncedY = p.y;
    b.m_SyncedAngle = p.angle;
    b.m_NativeAngle = p.angle;
}

static Body* FindBody(const Collider& c) {
    for (const SceneObject* o = c.SceneObjectOrNull(); o; o = o->Parent()) {
        for (auto& comp : o->Components()) {
            auto* b = dynamic_cast<Body*>(comp.get());
            if (b && b->IsHookEnabled() && !b->IsDestroyed()) return b;
        }
    }
    return nullptr;
}

void World::SyncCollider(Collider& c) {
    bool want = c.IsHookEnabled() && !c.IsDestroyed();
    Body* body = nullptr;
    Affine A;
    if (want) {
        body = FindBody(c);
        if (body && (!body->m_Body || !body->m_Simulated)) want = false;
    }
    if (want) {
        A = AffineOf(c.GetTransform());
        if (A.ZeroAxis()) want = false;
    }
    if (!want) {
        if (c.m_InWorld) TakeOut(&c);
        return;
    }
    Pose frame = body ? PoseOf(AffineOf(body->GetTransform())) : PoseOf(A);
    Affine rel = Relative(frame, A);
    bool entering = !c.m_InWorld;
    bool rebuild =
        entering || body != c.m_Attached || c.m_BuiltVersion != c.m_ShapeVersion || Differs(rel, c.m_Affine);
    if (entering) {
        c.m_InWorld = true;
        ++c.m_Epoch;
    }
    if (rebuild) {
        DestroyFixtures(c);
        b2Body* target = nullptr;
        if (body) {
            target = body->m_Body;
        } else {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(frame.x, frame.y);
            def.angle = frame.angle;
            c.m_OwnBody = m_World->CreateBody(&def);
            target = c.m_OwnBody;
        }
        const float aff[6] = {rel.a, rel.b, rel.c, rel.d, rel.tx, rel.ty};
        std::copy(aff, aff + 6, c.m_Affine);
        c.m_Attached = body;
        c.m_BuiltVersion = c.m_ShapeVersion;
        BuildFixtures(c, target, aff);
        if (body) ApplyMass(*body);
    } else if (!body && c.m_OwnBody) {
        const b2Transform& xf = c.m_OwnBody->GetTransform();
        if (xf.p.x != frame.x || xf.p.y != frame.y || c.m_OwnBody->GetAngle() != frame.angle)
            c.m_OwnBody->SetTransform({frame.x, frame.y}, frame.angle);
    }
}

void World::BuildFixtures(Collider& c, b2Body* target, const float* aff) {
    Affine A{aff[0], aff[1], aff[2], aff[3], aff[4], aff[5]};
    ShapeBuilder sb;
    sb.offset = c.m_Offset;
    c.BuildShapes(sb);
    float scale = A.MaxScale();

    float friction = 0.4f, bounciness = 0.0f;
    const Material* mat = c.m_Material.Get();
    if (!mat && c.m_Attached) mat = c.m_Attached->m_Material.Get();
    if (mat) {
        friction = mat->Friction();
        bounciness = mat->Bounciness();
    }
    b2FixtureDef def;
    def.density = 1;
    def.friction = friction;
    def.restitution = bounciness;
    def.isSensor = c.m_Trigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);

    for (auto& s : sb.Shapes()) {
        switch (s.kind) {
            case ShapeBuilder::Kind::Circle: {
                float r = s.radius * scale;
                if (!(r > 1e-6f)) continue;
                b2CircleShape shape;
                shape.m_p = B2(A.Apply(s.points[0]));
                shape.m_radius = r;
                def.shape = &shape;
                c.m_Fixtures.push_back(target->CreateFixture(&def));
                break;
            }
            case ShapeBuilder::Kind::Polygon: {
                std::vector<b2Vec2> pts;
                for (auto p : s.points) pts.push_back(B2(A.Apply(p)));
                if (!CleanPolygon(pts)) continue;
                b2PolygonShape shape;
                shape.Set(pts.data(), static_cast<int32>(pts.size()));
                shape.m_radius = std::max(b2_polygonRadius, s.radius * scale);
                def.shape = &shape;
                c.m_Fixtures.push_back(target->CreateFixture(&def));
                break;
            }
            case ShapeBuilder::Kind::Edge: {
                b2Vec2 a = B2(A.Apply(s.points[0])), b = B2(A.Apply(s.points[1]));
                if (b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop) continue;
                b2EdgeShape shape;
                shape.SetTwoSided(a, b);
                def.shape = &shape;
                c.m_Fixtures.push_back(target->CreateFixture(&def));
                break;
            }
        }
    }
}

void World::DestroyFixtures(Collider& c) {
    Body* attached = c.m_Attached;
    for (b2Fixture* f : c.m_Fixtures) f->GetBody()->DestroyFixture(f);
    bool had = !c.m_Fixtures.empty();
    c.m_Fixtures.clear();
    if (c.m_OwnBody) {
        m_World->DestroyBody(c.m_OwnBody);
        c.m_OwnBody = nullptr;
    }
    c.m_BuiltVersion = 0;
    if (had && attached && attached->m_Body) ApplyMass(*attached);
}

void World::ApplyMass(Body& b) {
    if (!b.m_Body || b.m_Body->GetType() != b2_dynamicBody) return;
    b.m_Body->ResetMassData();
    b2MassData md;
    b.m_Body->GetMassData(&md);
    float cc = b2Dot(md.center, md.center);
    if (md.mass > 0) {
        float centred = md.I - md.mass * cc;
        md.I = centred * (b.m_Mass / md.mass) + b.m_Mass * cc;
    }
    md.mass = b.m_Mass;
    b.m_Body->SetMassData(&md);
}

void World::DestroyBodyNative(Body& b) {
    for (HingeJoint* j : m_Joints) {
        if (!j->m_Joint) continue;
        if (j->m_Joint->GetBodyA() == b.m_Body || j->m_Joint->GetBodyB() == b.m_Body) DestroyJointNative(*j);
    }
    for (Collider* c : m_Colliders)
        if (c->m_Attached == &b) TakeOut(c);
    b.m_Velocity = V2(b.m_Body->GetLinearVelocity());
    b.m_AngularVelocity = b.m_Body->GetAngularVelocity() * math::Rad2Deg;
    m_World->DestroyBody(b.m_Body);
    b.m_Body = nullptr;
    b.m_Synced = false;
    m_Dirty = true;
}

void World::DestroyJointNative(HingeJoint& j) {
    if (!j.m_Joint) return;
    m_World->DestroyJoint(j.m_Joint);
    j.m_Joint = nullptr;
    j.m_Dirty = true;
}

void World::SyncJoint(HingeJoint& j) {
    Body* own = nullptr;
    if (SceneObject* o = j.SceneObjectOrNull())
        if (auto b = o->GetComponent<Body>(); b.IsSet()) own = b.Get();
    Body* other = j.m_Connected.Get();
    bool want = j.IsHookEnabled() && !j.IsDestroyed() && own && own->m_Body && own->m_Simulated;
    if (want && j.m_Connected.IsSet())
        want = other && !other->IsDestroyed() && other->m_Body && other->m_Simulated && other != own;
    if (j.m_Joint && (!want || j.m_Dirty)) DestroyJointNative(j);
    if (!want || j.m_Joint) return;
    if (!other && !m_Ground) {
        b2BodyDef def;
        m_Ground = m_World->CreateBody(&def);
    }
    // The connected side is Box2D's body A, so the joint angle, its limits and
    // the motor all read as this body's turn against it, counter-clockwise positive.
    b2RevoluteJointDef def;
    def.bodyA = other ? other->m_Body : m_Ground;
    def.bodyB = own->m_Body;
    def.localAnchorA = B2(j.m_ConnectedAnchor);
    def.localAnchorB = B2(j.m_Anchor);
    def.referenceAngle = def.bodyB->GetAngle() - def.bodyA->GetAngle();
    def.enableLimit = j.m_UseLimits;
    def.lowerAngle = std::min(j.m_Limits.min, j.m_Limits.max) * math::Deg2Rad;
    def.upperAngle = std::max(j.m_Limits.min, j.m_Limits.max) * math::Deg2Rad;
    def.enableMotor = j.m_UseMotor;
    def.motorSpeed = j.m_Motor.motorSpeed * math::Deg2Rad;
    def.maxMotorTorque = j.m_Motor.maxMotorTorque;
    def.collideConnected = false;
    j.m_Joint = m_World->CreateJoint(&def);
    j.m_Dirty = false;
}

// ---- step ----

void World::Step(float dt) {
    Sync();
    auto& saved = m_Saved;
    saved.clear();
    for (Body* b : m_Bodies) {
        b2Body* n = b->m_Body;
        if (!n || !b->m_Simulated) continue;
        saved.push_back({b, n->GetLinearVelocity(), n->GetPosition()});
        if (b->m_HasMove) {
            if (b->m_Type == BodyType::Static || dt <= 0) {
                n->SetTransform(B2(b->m_MoveTarget), n->GetAngle());
            } else {
                b2Vec2 v = (1.0f / dt) * (B2(b->m_MoveTarget) - n->GetPosition());
                n->SetLinearVelocity(v);
                n->SetAwake(true);
            }
        }
        if (b->m_Constraints & kFreezePosition) {
            b2Vec2 v = n->GetLinearVelocity();
            if (b->m_Constraints & kFreezePositionX) v.x = 0;
            if (b->m_Constraints & kFreezePositionY) v.y = 0;
            n->SetLinearVelocity(v);
        }
    }
    m_World->Step(dt, 8, 3);
    const bool wasSynced = TransformWrites() == m_SyncedWrites;
    const uint64_t writesBefore = TransformWrites();
    uint64_t ownWrites = 0;
    for (auto& s : saved) {
        Body* b = s.body;
        b2Body* n = b->m_Body;
        if (b->m_HasMove) {
            n->SetTransform(B2(b->m_MoveTarget), n->GetAngle());
            n->SetLinearVelocity(s.velocity);
            b->m_HasMove = false;
        }
        if (b->m_Constraints & kFreezePosition) {
            b2Vec2 p = n->GetPosition(), v = n->GetLinearVelocity();
            if (b->m_Constraints & kFreezePositionX) p.x = s.position.x, v.x = 0;
            if (b->m_Constraints & kFreezePositionY) p.y = s.position.y, v.y = 0;
            n->SetTransform(p, n->GetAngle());
            n->SetLinearVelocity(v);
        }
        if (n->GetType() == b2_staticBody) continue;
        b2Vec2 p = n->GetPosition();
        float angle = n->GetAngle();
        if (p.x == b->m_SyncedX && p.y == b->m_SyncedY && angle == b->m_NativeAngle) continue;
        Transform& t = b->GetTransform();
        const bool wasCurrent = t.WriteStamp() == b->m_SyncedStamp;
        Vector3 wp = t.Position();
        t.SetPosition({p.x, p.y, wp.z});
        ++ownWrites;
        if (angle != b->m_NativeAngle) {
            t.SetRotation(Quat::AngleAxis((angle - b->m_NativeAngle) * math::Rad2Deg, {0, 0, 1}) *
                          t.Rotation());
            ++ownWrites;
        }
        // The step's own write-back is no change to sync back.
        if (wasCurrent) b->m_SyncedStamp = t.WriteStamp();
        Pose now = PoseOf(AffineOf(t));
        b->m_SyncedX = now.x;
        b->m_SyncedY = now.y;
        b->m_SyncedAngle = now.angle;
        b->m_NativeAngle = angle;
    }
    // Everything was synced when the step began. Colliders on a moved body's own object only moved
    // with it; ones further down the hierarchy are synced again.
    for (Collider* c : m_Colliders) {
        Body* b = c->m_Attached;
        if (!b || !c->m_InWorld || c->SceneObjectOrNull() != b->SceneObjectOrNull()) continue;
        const uint64_t stamp = c->GetTransform().WriteStamp();
        if (stamp == b->m_SyncedStamp) c->m_SyncedStamp = stamp;
    }
    // Every write was one of ours on a childless transform: nothing is left to sync.
    if (wasSynced && TransformWrites() - writesBefore == ownWrites) m_SyncedWrites = TransformWrites();
    // What the frame does next (a destroy, a disable) is looked at before the next step or query.
    m_Recheck = true;
    CollectPairs();
}

void World::RecordFirstTouch(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (fa->IsSensor() || fb->IsSensor()) return;
    Collider* ca = ColliderOf(fa);
    Collider* cb = ColliderOf(fb);
    b2Vec2 va = fa->GetBody()->GetLinearVelocity(), vb = fb->GetBody()->GetLinearVelocity();
    if (cb->InstanceId() < ca->InstanceId()) {
        std::swap(ca, cb);
        std::swap(va, vb);
    }
    m_FirstTouch[{ca, cb, ca->m_Epoch, cb->m_Epoch, false}] = V2(va - vb);
}

bool World::Listened(Collider& c) {
    if (c.m_ListenStep == m_StepCount) return c.m_Listened;
    auto takes = [](const SceneObject* o) {
        if (!o) return false;
        for (auto& comp : o->Components())
            if (comp->HookMask() & kHookContacts) return true;
        return false;
    };
    c.m_ListenStep = m_StepCount;
    c.m_Listened = takes(c.SceneObjectOrNull()) || (c.m_Attached && takes(c.m_Attached->SceneObjectOrNull()));
    return c.m_Listened;
}

void World::CollectPairs() {
    ++m_StepCount;
    m_Fresh.clear();
    m_Points.clear();

    // Pairs are tracked whether or not anyone listens (a hook added later sees the touch go on);
    // contact points and events are made only for pairs a side listens to.
    // The pair's entry of this step (a pair of multi-fixture colliders touches more than once).
    auto mark = [&](const PairKey& key) -> uint32_t {
        bool inserted = false;
        Pair& pair = m_Pairs.FindOrInsert(key, inserted);
        if (!inserted && pair.seenStep == m_StepCount) return pair.fresh;
        pair.seenStep = m_StepCount;
        pair.fresh = static_cast<uint32_t>(m_Fresh.size());
        if (inserted) {
            pair.a = Ref<Collider>(key.a);
            pair.b = Ref<Collider>(key.b);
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
        if (!ct->IsTouching() || !ct->IsEnabled()) continue;
        b2Fixture* fa = ct->GetFixtureA();
        b2Fixture* fb = ct->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) continue;
        Collider* ca = ColliderOf(fa);
        Collider* cb = ColliderOf(fb);
        bool swapped = cb->InstanceId() < ca->InstanceId();
        if (swapped) std::swap(ca, cb);
        PairKey key{ca, cb, ca->m_Epoch, cb->m_Epoch, false};
        const uint32_t fresh = mark(key);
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
    for (uint32_t i = 0; i < m_Points.size(); ++i) {
        Fresh& f = m_Fresh[m_Points[i].fresh];
        if (f.pointCount++ == 0) f.pointBegin = i;
    }

    QueryCollector query;
    for (Collider* c : m_Colliders) {
        if (!c->m_InWorld || !c->m_Trigger) continue;
        for (b2Fixture* f : c->m_Fixtures) {
            for (int ci = 0; ci < f->GetShape()->GetChildCount(); ++ci) {
                query.fixtures.clear();
                m_World->QueryAABB(&query, f->GetAABB(ci));
                for (b2Fixture* g : query.fixtures) {
                    Collider* o = ColliderOf(g);
                    if (o == c || g->GetBody() == f->GetBody() || !o->m_InWorld) continue;
                    if (o->m_Trigger && o->InstanceId() < c->InstanceId()) continue;  // found from o's side
                    if (!c->m_Attached && !o->m_Attached && !o->m_Trigger) continue;
                    if (LayersIgnored(c->GetSceneObject().Layer(), o->GetSceneObject().Layer())) continue;
                    Collider* a = c->InstanceId() < o->InstanceId() ? c : o;
                    Collider* b = a == c ? o : c;
                    PairKey key{a, b, a->m_Epoch, b->m_Epoch, true};
                    if (const Pair* known = m_Pairs.Find(key); known && known->seenStep == m_StepCount)
                        continue;
                    bool overlap = false;
                    for (int gi = 0; gi < g->GetShape()->GetChildCount() && !overlap; ++gi)
                        overlap = b2TestOverlap(f->GetShape(), ci, g->GetShape(), gi,
                                                f->GetBody()->GetTransform(), g->GetBody()->GetTransform());
                    if (overlap) mark(key);
                }
            }
        }
    }
    m_FirstTouch.Clear();

    // Pairs born in the same step are numbered by their colliders' creation order.
    m_Born.clear();
    for (const Fresh& f : m_Fresh)
        if (f.entered) m_Born.push_back(&f.key);
    std::sort(m_Born.begin(), m_Born.end(), [](const PairKey* x, const PairKey* y) {
        if (x->a->CreationIndex() != y->a->CreationIndex())
            return x->a->CreationIndex() < y->a->CreationIndex();
        if (x->b->CreationIndex() != y->b->CreationIndex())
            return x->b->CreationIndex() < y->b->CreationIndex();
        return x->trigger < y->trigger;
    });
    for (const PairKey* key : m_Born) m_Pairs[*key].seq = m_NextPairSeq++;

    for (const Fresh& f : m_Fresh) {
        if (!f.listened) continue;
        const PairKey& key = f.key;
        const bool entered = f.entered;
        Pair& pair = m_Pairs[key];
        EventKind kind = key.trigger ? (entered ? EventKind::TriggerEnter : EventKind::TriggerStay)
                                     : (entered ? EventKind::CollisionEnter : EventKind::CollisionStay);
        Event ev{kind, pair.seq, pair.a, pair.b, key.ea, key.eb, {}, {}};
        if (!key.trigger) {
            Vector2 rel = entered ? pair.firstVelocity
                                  : Vector2{BodyVelocity(*key.a).x - BodyVelocity(*key.b).x,
                                            BodyVelocity(*key.a).y - BodyVelocity(*key.b).y};
            FillCollision(ev.forA, *key.a, *key.b, rel);
            FillCollision(ev.forB, *key.b, *key.a, {-rel.x, -rel.y});
            for (uint32_t i = f.pointBegin; i < f.pointBegin + f.pointCount; ++i) {
                const ContactPoint& p = m_Points[i].point;
                ev.forA.contacts.push_back(p);
                ev.forB.contacts.push_back({p.point, {-p.normal.x, -p.normal.y}});
            }
        }
        m_Events.push_back(std::move(ev));
    }
    // Each entry of this step is one pair seen: when they are all there, no pair ended.
    for (std::size_t i = 0; m_Pairs.Size() > m_Fresh.size() && i < m_Pairs.Capacity();) {
        auto& slot = m_Pairs.At(i);
        if (!slot.used || slot.value.seenStep == m_StepCount) {
            ++i;
            continue;
        }
        const PairKey& key = slot.key;
        Pair& pair = slot.value;
        if (Listened(*key.a) || Listened(*key.b)) {
            Event ev{key.trigger ? EventKind::TriggerExit : EventKind::CollisionExit,
                     pair.seq,
                     pair.a,
                     pair.b,
                     key.ea,
                     key.eb,
                     {},
                     {}};
            if (!key.trigger) {
                Vector2 va = BodyVelocity(*key.a), vb = BodyVelocity(*key.b);
                FillCollision(ev.forA, *key.a, *key.b, {va.x - vb.x, va.y - vb.y});
                FillCollision(ev.forB, *key.b, *key.a, {vb.x - va.x, vb.y - va.y});
            }
            m_Events.push_back(std::move(ev));
        }
        m_Pairs.EraseAt(i);  // slot i now holds the next entry of its run
    }
    std::stable_sort(m_Events.begin(), m_Events.end(), [](const Event& x, const Event& y) {
        if (x.kind != y.kind) return x.kind < y.kind;
        return x.seq < y.seq;
    });
}

void World::FillCollision(Collision& out, Collider&, Collider& other, Vector2 relVelocity) {
    out.collider = Ref<Collider>(&other);
    out.body = other.AttachedBody();
    out.relativeVelocity = relVelocity;
}

// ---- delivery ----

void World::Deliver() {
    if (m_Delivering || m_Events.empty()) return;
    m_Delivering = true;
    // Raw pointers below stay valid: destroyed memory is kept until the walk ends.
    engine::detail::WalkScope walk;
    m_Delivery.swap(m_Events);
    m_Events.clear();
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
            if (!exit && !live(other, otherEpoch)) continue;
            const Collision& collision = side == 0 ? ev.forA : ev.forB;
            Collider& me = *self.Get();
            SceneObject* receivers[2] = {&me.GetSceneObject(), nullptr};
            if (Body* body = me.m_Attached; body && body->SceneObjectOrNull() != receivers[0])
                receivers[1] = body->SceneObjectOrNull();
            for (SceneObject* obj : receivers) {
                if (!obj) continue;
                // Who receives is fixed before the first call (a hook may add or remove components).
                m_Receivers.clear();
                for (auto& comp : obj->Components())
                    if (comp->HookMask() & kHookContacts) m_Receivers.push_back(comp.get());
                for (Component* comp : m_Receivers) {
                    if (!live(self, selfEpoch)) break;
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
                    });
                }
            }
        }
    }
    m_Delivery.clear();
    m_Delivering = false;
}

// ---- queries ----

bool World::Accepts(const Collider& c, int mask, bool hitTriggers) const {
    if (!c.m_InWorld || c.IsDestroyed()) return false;
    if (!(hitTriggers || !c.m_Trigger)) return false;
    int layer = c.GetSceneObject().Layer();
    return (static_cast<uint32_t>(mask) >> layer & 1u) != 0;
}

namespace {

// Fixtures whose fat boxes hold the point, into a vector the world keeps.
void CollectAtPoint(b2World& world, Vector2 p, std::vector<b2Fixture*>& out) {
    struct Collector : b2QueryCallback {
        std::vector<b2Fixture*>* out;
        bool ReportFixture(b2Fixture* f) override {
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

std::vector<Collider*> World::PointHits(Vector2 p, int mask, bool hitTriggers) {
    Sync();
    CollectAtPoint(*m_World, p, m_PointFixtures);
    std::vector<Collider*> hits;
    for (b2Fixture* f : m_PointFixtures) {
        Collider* c = ColliderOf(f);
        if (!Accepts(*c, mask, hitTriggers)) continue;
        if (std::find(hits.begin(), hits.end(), c) != hits.end()) continue;
        if (f->TestPoint(B2(p))) hits.push_back(c);
    }
    SortByZ<Collider*>(hits, [](Collider* const& c) { return c; });
    return hits;
}

Collider* World::FirstPointHit(Vector2 p, int mask, bool hitTriggers) {
    Sync();
    CollectAtPoint(*m_World, p, m_PointFixtures);
    Collider* best = nullptr;
    float bestZ = 0;
    for (b2Fixture* f : m_PointFixtures) {
        Collider* c = ColliderOf(f);
        if (c == best || !Accepts(*c, mask, hitTriggers) || !f->TestPoint(B2(p))) continue;
        float z = ZOf(*c);
        if (!best || z < bestZ || (z == bestZ && c->CreationIndex() < best->CreationIndex())) {
            best = c;
            bestZ = z;
        }
    }
    return best;
}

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

std::vector<RaycastHit> World::RayHits(Vector2 origin, Vector2 direction, float distance, int mask) {
    Sync();
    const Settings& s = GetSettings();
    std::vector<RaycastHit> hits;
    Vector2 dn = direction.Normalized();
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
                if (!w->Accepts(*c, mask, triggers)) return -1;
                for (auto& e : found) {
                    if (e.first != c) continue;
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
            if (inside) continue;
            hits.push_back(MakeHit(c, V2(hit.first), V2(hit.second.first), hit.second.second * reach, reach));
        }
    }
    for (auto& h : hits) h.fraction = reach > 0 ? h.distance / reach : 0.0f;
    SortHits(hits);
    return hits;
}

std::vector<RaycastHit> World::BoxCastHits(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                           float distance, int mask) {
    Sync();
    const Settings& s = GetSettings();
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
            if (b2TestOverlap(&box, 0, f->GetShape(), i, identity, xf)) {
                b2DistanceInput in;
                b2Vec2 centre = B2(origin);
                in.proxyA.Set(&centre, 1, 0.0f);
                in.proxyB.Set(f->GetShape(), i);
                in.transformA = identity;
                in.transformB = xf;
                in.useRadii = true;
                b2SimplexCache cache;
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

// ---- frame loop ----

ENGINE_STATIC_RESET([] {
    World::Reset();
    GetSettings() = Settings{};
});
ENGINE_FRAME_HOOK(FixedStep, [] {
    if (World* w = World::GetOrNull()) w->Step(Time::FixedDelta());
});
ENGINE_FRAME_HOOK(FixedCallbacks, [] {
    if (World* w = World::GetOrNull()) w->Deliver();
});

}  // namespace engine::physics2d
