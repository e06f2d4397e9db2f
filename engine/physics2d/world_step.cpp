// The fixed step: interpolation poses, the Box2D step and first touches.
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

// ---- step ----

void World::Step(float dt) {
    // Syncs the scene into Box2D, turns pending moves into velocities, steps, then writes the
    // results back to the transforms. The sync must come first, as the write-back compares against
    // the poses it recorded. Velocity and position are saved beforehand because moves and frozen
    // axes are undone from them afterwards.
    Sync();
    auto& saved = m_Saved;
    saved.clear();
    for (Body* b : m_Bodies) {
        b2Body* n = b->m_Body;
        if (!n || !b->m_Simulated) continue;
        saved.push_back({b, n->GetLinearVelocity(), n->GetPosition()});
        if (b->m_HasMove) {
            // A static body has no velocity to travel by, and a step of no length would divide by
            // zero, so both jump straight to the target.
            if (b->m_Type == BodyType::Static || dt <= 0) {
                n->SetTransform(B2(b->m_MoveTarget), n->GetAngle());
            } else {
                // This speed reaches the target in one step, so the body meets contacts on the
                // way: 0.5 units in 0.02 s gives 25 units per second.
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
            // Contacts or Box2D's speed cap may have left the body short of the target, so it is
            // placed there exactly and gets back its velocity from before the move.
            n->SetTransform(B2(b->m_MoveTarget), n->GetAngle());
            n->SetLinearVelocity(s.velocity);
            b->m_HasMove = false;
        }
        if (b->m_Constraints & kFreezePosition) {
            b2Vec2 p = n->GetPosition(), v = n->GetLinearVelocity();
            // Contacts can push along a frozen axis during the step. The saved position predates
            // the move, so a move target is undone on that axis too.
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
        // Only the change in angle is applied, about the world z axis, so any tilt in the rotation
        // survives. Going from 3.1 to 3.2 rad turns it by 0.1 rad, about 5.7 degrees.
        if (angle != b->m_NativeAngle) {
            t.SetRotation(Quat::AngleAxis((angle - b->m_NativeAngle) * math::Rad2Deg, {0, 0, 1}) *
                          t.Rotation());
            ++ownWrites;
        }
        // The step's own write-back is no change to sync back.
        if (wasCurrent) b->m_SyncedStamp = t.WriteStamp();
        // The pose is read back from the transform because rounding may shift it slightly, and
        // SyncBody compares exactly; recording p itself could look like an outside move.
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

// The pair is ordered by instance id, so it has one key whichever fixture Box2D calls A. The
// velocities swap along with the colliders, keeping the value as first minus second: ids 12 and 5
// moving at (3, 0) and (1, 0) store (-2, 0) under 5, 12.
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

// The answer is worked out once per step count and then reused, so a listener added after that is
// noticed when the count next changes.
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

}  // namespace engine::physics2d
