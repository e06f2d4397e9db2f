// Pushes scene changes into Box2D before a step: bodies, fixtures, joints.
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

// Rotational inertia per unit of mass of a body without colliders: a disc of radius 1.
constexpr float kShapelessInertia = 0.5f;

// The affine seen from a body frame.
Affine Relative(const Pose& f, const Affine& A) {
    // Undoes the frame's position and rotation but leaves scale and shear in the result. With the
    // frame at (1, 0) turned 90 degrees and A at (1, 2), the offset (0, 2) becomes (2, 0).
    float c = std::cos(f.angle), s = std::sin(f.angle);
    float dx = A.tx - f.x, dy = A.ty - f.y;
    return {c * A.a + s * A.c,  c * A.b + s * A.d, -s * A.a + c * A.c,
            -s * A.b + c * A.d, c * dx + s * dy,   -s * dx + c * dy};
}

// The tolerance absorbs rounding while a body moves, which would otherwise rebuild fixtures again
// and again. The six floats in y must be in the order a, b, c, d, tx, ty.
bool Differs(const Affine& x, const float* y) {
    const float v[6] = {x.a, x.b, x.c, x.d, x.tx, x.ty};
    for (int i = 0; i < 6; ++i)
        if (std::fabs(v[i] - y[i]) > 1e-5f) return true;
    return false;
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
    // The cross products add up to twice the signed area, 2 for a unit square, and the sign
    // depends only on the winding, so either direction is accepted. Near-zero areas are refused
    // because b2PolygonShape cannot be built from points on a line.
    for (size_t i = 0; i < kept.size(); ++i) area += b2Cross(kept[i], kept[(i + 1) % kept.size()]);
    if (std::fabs(area) * 0.5f < 1e-6f) return false;
    pts = std::move(kept);
    return true;
}

}  // namespace

// ---- sync ----

void World::Sync() {
    // Bodies go first, then colliders, then joints: a collider needs its body's native body to
    // attach to, and a joint needs those of both sides.
    if (!m_Dirty && !m_Recheck && TransformWrites() == m_SyncedWrites) return;
    // Not dirty: sync only what moved since its last sync (a write stamps the transform and its
    // subtree) or what came to be wanted or unwanted in the world (a pending destroy).
    bool all = m_Dirty;
    // Cleared before the walk, because SyncBody can raise m_Dirty again through DestroyBodyNative
    // and that must be seen after the loop.
    m_Dirty = false;
    m_Recheck = false;
    for (size_t i = 0; i < m_Bodies.size(); ++i) {
        Body& b = *m_Bodies[i];
        SceneObject* o = b.SceneObjectOrNull();
        const uint64_t stamp = o ? o->GetTransform().WriteStamp() : 0;
        const bool want = b.IsHookEnabled() && !b.IsDestroyed();
        // Comparing want with the presence of a native body catches enabling, disabling and
        // destroying, which need not write a transform.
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
    // Joints carry no stamp, so each is visited; a settled one returns without touching Box2D.
    for (size_t i = 0; i < m_Joints.size(); ++i) SyncJoint(*m_Joints[i]);
    m_SyncedWrites = TransformWrites();
}

// Creates, moves or removes the native body to match the scene. Both the creating and the moving
// path end by recording the pose, which Step and the next sync compare against.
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
            // DestroyBodyNative stores these velocities, so a body that is disabled and enabled
            // again goes on with its old motion.
            def.linearVelocity = B2(b.m_Velocity);
            def.angularVelocity = b.m_AngularVelocity * math::Deg2Rad;
        }
        def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
        b.m_Body = m_World->CreateBody(&def);
        b.ApplySettings();
        // The exact comparison is against the last pose recorded by either side, so Step's own
        // write-back does not cause a teleport here.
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

// Starts at the collider's own object and climbs, so the nearest enabled body wins. Disabled ones
// are passed over and an ancestor's body may take their place; null means the collider stands
// alone.
static Body* FindBody(const Collider& c) {
    for (const SceneObject* o = c.SceneObjectOrNull(); o; o = o->Parent()) {
        for (auto& comp : o->Components()) {
            auto* b = dynamic_cast<Body*>(comp.get());
            if (b && b->IsHookEnabled() && !b->IsDestroyed()) return b;
        }
    }
    return nullptr;
}

// Decides whether the collider belongs in the world and rebuilds its fixtures only when something
// that shapes them has changed. Without a body it gets a static one of its own.
void World::SyncCollider(Collider& c) {
    bool want = c.IsHookEnabled() && !c.IsDestroyed();
    Body* body = nullptr;
    Affine A;
    if (want) {
        body = FindBody(c);
        // A body that is found but not simulated keeps its colliders out of the world; they do not
        // turn into static ones.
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
    // Without a body the frame is the collider's own pose, so position and rotation drop out of
    // rel. Moving such a collider then only moves its own body, while a change of scale rebuilds
    // it.
    Pose frame = body ? PoseOf(AffineOf(body->GetTransform())) : PoseOf(A);
    Affine rel = Relative(frame, A);
    bool entering = !c.m_InWorld;
    bool rebuild =
        entering || body != c.m_Attached || c.m_BuiltVersion != c.m_ShapeVersion || Differs(rel, c.m_Affine);
    if (entering) {
        c.m_InWorld = true;
        // The epoch is part of the touch key, so a collider that leaves and comes back is not
        // taken for its earlier stay.
        ++c.m_Epoch;
    }
    if (rebuild) {
        // Must run before m_Attached changes, as it reads the old body there to correct that
        // body's mass.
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
        // Set before BuildFixtures, which falls back to the attached body's material.
        c.m_Attached = body;
        c.m_BuiltVersion = c.m_ShapeVersion;
        BuildFixtures(c, target, aff);
        // Creating a fixture makes Box2D recompute the mass from density, so the body's own mass
        // is put back afterwards.
        if (body) ApplyMass(*body);
    } else if (!body && c.m_OwnBody) {
        const b2Transform& xf = c.m_OwnBody->GetTransform();
        if (xf.p.x != frame.x || xf.p.y != frame.y || c.m_OwnBody->GetAngle() != frame.angle)
            c.m_OwnBody->SetTransform({frame.x, frame.y}, frame.angle);
    }
}

// Turns the collider's shapes into fixtures on the target, with aff mapping collider space to the
// body's frame, scale included. Shapes too small to be valid are skipped, so a collider can be in
// the world with no fixtures.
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
    // The density only sets how shapes weigh against each other; ApplyMass scales the total to the
    // body's mass.
    def.density = 1;
    def.friction = friction;
    def.restitution = bounciness;
    def.isSensor = c.m_Trigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);

    for (auto& s : sb.Shapes()) {
        switch (s.kind) {
            case ShapeBuilder::Kind::Circle: {
                // A circle cannot become an ellipse, so the larger axis scale is used: radius 0.5
                // under a scale of 2 by 3 becomes 1.5.
                float r = s.radius * scale;
                if (!(r > 1e-6f)) continue;
                b2CircleShape shape;
                shape.m_p = B2(A.Apply(s.points[0]));
                shape.m_radius = r;
                def.shape = &shape;
                // CreateFixture copies the shape, so the local one may go out of scope.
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
    // Fixtures go before the collider's own body, since destroying that body would free them too
    // and leave these pointers dangling.
    for (b2Fixture* f : c.m_Fixtures) f->GetBody()->DestroyFixture(f);
    bool had = !c.m_Fixtures.empty();
    c.m_Fixtures.clear();
    if (c.m_OwnBody) {
        m_World->DestroyBody(c.m_OwnBody);
        c.m_OwnBody = nullptr;
    }
    c.m_BuiltVersion = 0;
    // Removing a fixture makes Box2D recompute the mass from what is left, so the set mass has to
    // be applied again.
    if (had && attached && attached->m_Body) ApplyMass(*attached);
}

// Gives a dynamic body its set mass while its colliders still decide the centre and how the mass
// is spread.
void World::ApplyMass(Body& b) {
    if (!b.m_Body || b.m_Body->GetType() != b2_dynamicBody) return;
    b.m_Body->ResetMassData();
    b2MassData md;
    b.m_Body->GetMassData(&md);
    float cc = b2Dot(md.center, md.center);
    if (md.mass > 0) {
        // Box2D gives the inertia about the body's origin. The part due to the centre's offset is
        // taken off, the rest scaled by the mass ratio, and the offset added again for the new
        // mass. Mass 4, inertia 6 and centre (1, 0) with a set mass of 2 give 2 * 0.5 + 2 * 1 = 3.
        float centred = md.I - md.mass * cc;
        md.I = centred * (b.m_Mass / md.mass) + b.m_Mass * cc;
    } else {
        // Without colliders the mass sits at the body's origin and turns like a
        // disc of radius 1, so a hinge can still swing the body.
        md.center = b2Vec2_zero;
        md.I = kShapelessInertia * b.m_Mass;
    }
    md.mass = b.m_Mass;
    b.m_Body->SetMassData(&md);
}

// Needs an existing native body. Box2D frees a body's joints and fixtures along with it, so both
// are released first, while the pointers to them still hold. The velocities are read before the
// body goes, and m_Dirty makes the colliders look for a body again.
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

// Joint settings are read only at creation, so a dirty joint is destroyed and built anew.
void World::SyncJoint(HingeJoint& j) {
    Body* own = nullptr;
    if (SceneObject* o = j.SceneObjectOrNull())
        if (auto b = o->GetComponent<Body>(); b.IsSet()) own = b.Get();
    Body* other = j.m_Connected.Get();
    bool want = j.IsHookEnabled() && !j.IsDestroyed() && own && own->m_Body && own->m_Simulated;
    // A connection that was set but whose body is gone or unusable means no joint at all. Only a
    // joint that was never connected is pinned to the ground body.
    if (want && j.m_Connected.IsSet())
        want = other && !other->IsDestroyed() && other->m_Body && other->m_Simulated && other != own;
    if (j.m_Joint && (!want || j.m_Dirty)) DestroyJointNative(j);
    if (!want || j.m_Joint) return;
    if (!other && !m_Ground) {
        b2BodyDef def;
        // A default body is static and sits at the world origin, so for an unconnected joint the
        // connected anchor is a world position. All such joints share it.
        m_Ground = m_World->CreateBody(&def);
    }
    // The connected side is Box2D's body A, so the joint angle, its limits and
    // the motor all read as this body's turn against it, counter-clockwise positive.
    b2RevoluteJointDef def;
    def.bodyA = other ? other->m_Body : m_Ground;
    def.bodyB = own->m_Body;
    def.localAnchorA = B2(j.m_ConnectedAnchor);
    def.localAnchorB = B2(j.m_Anchor);
    // The turn at creation counts as zero: with this body at 30 degrees and the other at 10, the
    // reference is 20 and limits are measured from there.
    def.referenceAngle = def.bodyB->GetAngle() - def.bodyA->GetAngle();
    def.enableLimit = j.m_UseLimits;
    // Box2D needs lower to be no greater than upper, so limits given as 45 and -45 are put in
    // order.
    def.lowerAngle = std::min(j.m_Limits.min, j.m_Limits.max) * math::Deg2Rad;
    def.upperAngle = std::max(j.m_Limits.min, j.m_Limits.max) * math::Deg2Rad;
    def.enableMotor = j.m_UseMotor;
    def.motorSpeed = j.m_Motor.motorSpeed * math::Deg2Rad;
    def.maxMotorTorque = j.m_Motor.maxMotorTorque;
    def.collideConnected = false;
    j.m_Joint = m_World->CreateJoint(&def);
    j.m_Dirty = false;
}

}  // namespace engine::physics2d
