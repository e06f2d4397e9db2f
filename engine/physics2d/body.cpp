/*
 * Holds the settings of a 2D body and passes them on to a Box2D body whenever there is one. m_Body
 * can be null, so setters store their value first, and getters fall back to the stored velocity or
 * to the transform. Mass, damping, gravity scale, constraints and the simulated flag go through
 * ApplySettings, which pushes them as a group. Angles are degrees here and radians in Box2D.
 */
#include "engine/physics2d/body.h"

#include <box2d/box2d.h>

#include "engine/base/exceptions.h"
#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/physics2d/material.h"
#include "engine/physics2d/world.h"

namespace engine::physics2d {

Body::Body() = default;
Body::~Body() = default;

void Body::OnEnable() {
    World::Get().AddBody(this);
}

void Body::OnDisable() {
    if (World* w = World::GetOrNull()) {
        w->RemoveBody(this);
        w->AddBody(this);
    }
}

void Body::OnDestroy() {
    if (World* w = World::GetOrNull()) w->RemoveBody(this);
}

void Body::ApplySettings() {
    if (!m_Body) return;
    m_Body->SetLinearDamping(m_LinearDamping);
    m_Body->SetAngularDamping(m_AngularDamping);
    m_Body->SetGravityScale(m_GravityScale);
    m_Body->SetFixedRotation((m_Constraints & kFreezeRotation) != 0);
    m_Body->SetEnabled(m_Simulated);
    // Comes after SetFixedRotation, because Box2D recomputes the mass from the fixtures when that
    // flag changes and would overwrite a mass set earlier.
    if (World* w = World::GetOrNull()) w->ApplyMass(*this);
}

void Body::SetType(BodyType type) {
    if (type == m_Type) return;
    m_Type = type;
    if (!m_Body) return;
    // Read before the change and written back after it. A static body has no velocity, so nothing
    // is restored for that type.
    b2Vec2 v = m_Body->GetLinearVelocity();
    float w = m_Body->GetAngularVelocity();
    m_Body->SetType(type == BodyType::Dynamic     ? b2_dynamicBody
                    : type == BodyType::Kinematic ? b2_kinematicBody
                                                  : b2_staticBody);
    if (type != BodyType::Static) {
        m_Body->SetLinearVelocity(v);
        m_Body->SetAngularVelocity(w);
    }
    // Changing the type makes Box2D recompute the mass, so the settings must be applied again.
    ApplySettings();
}

Vector2 Body::Velocity() const {
    if (!m_Body) return m_Velocity;
    b2Vec2 v = m_Body->GetLinearVelocity();
    return {v.x, v.y};
}

void Body::SetVelocity(Vector2 velocity) {
    m_Velocity = velocity;
    if (m_Body && m_Type != BodyType::Static) {
        m_Body->SetLinearVelocity({velocity.x, velocity.y});
        // Box2D itself wakes a body only for a nonzero velocity; this wakes it for zero too.
        m_Body->SetAwake(true);
    }
}

float Body::AngularVelocity() const {
    // Only Box2D's value needs converting, as the stored one is already in degrees.
    return m_Body ? m_Body->GetAngularVelocity() * math::Rad2Deg : m_AngularVelocity;
}

void Body::SetAngularVelocity(float degreesPerSecond) {
    m_AngularVelocity = degreesPerSecond;
    if (m_Body && m_Type != BodyType::Static) {
        m_Body->SetAngularVelocity(degreesPerSecond * math::Deg2Rad);
        m_Body->SetAwake(true);
    }
}

void Body::AddForce(Vector2 force, ForceMode mode) {
    if (m_Type != BodyType::Dynamic) return;  // kinematic and static bodies ignore forces
    if (!m_Body) World::Get().Sync();
    // If Sync has not produced a body either, the force is dropped, not kept for later.
    if (!m_Body) return;
    // An impulse changes the velocity at once, by 5 for an impulse of 10 on a mass of 2; a force
    // acts over the next step.
    if (mode == ForceMode::Impulse)
        m_Body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else
        m_Body->ApplyForceToCenter({force.x, force.y}, true);
}

void Body::AddTorque(float torque, ForceMode mode) {
    if (m_Type != BodyType::Dynamic) return;
    if (!m_Body) World::Get().Sync();
    if (!m_Body) return;
    if (mode == ForceMode::Impulse)
        m_Body->ApplyAngularImpulse(torque, true);
    else
        m_Body->ApplyTorque(torque, true);
}

void Body::MovePosition(Vector2 position) {
    // Nothing moves yet: only the target is stored, and a second call before it is used replaces
    // the first.
    m_HasMove = true;
    m_MoveTarget = position;
}

void Body::SetGravityScale(float scale) {
    m_GravityScale = scale;
    ApplySettings();
}

void Body::SetMass(float mass) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(mass > 0)) throw ArgumentOutOfRangeException("mass must be positive");
    m_Mass = mass;
    ApplySettings();
}

void Body::SetLinearDamping(float damping) {
    m_LinearDamping = damping;
    ApplySettings();
}

void Body::SetAngularDamping(float damping) {
    m_AngularDamping = damping;
    ApplySettings();
}

void Body::SetFreezeRotation(bool freeze) {
    // Changes only the rotation bit and leaves the other constraints as they are.
    SetConstraints(freeze ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation));
}

void Body::SetConstraints(int constraints) {
    // Bits outside kFreezeAll are dropped.
    m_Constraints = constraints & kFreezeAll;
    ApplySettings();
}

void Body::SetSimulated(bool simulated) {
    if (simulated == m_Simulated) return;
    m_Simulated = simulated;
    ApplySettings();
    if (World* w = World::GetOrNull()) w->MarkDirty();
}

Ref<Material> Body::SharedMaterial() const {
    return m_Material;
}

void Body::SetSharedMaterial(Ref<Material> material) {
    m_Material = std::move(material);
    if (World* w = World::GetOrNull()) w->MarkMaterialsDirty(this);
}

Vector2 Body::Position() const {
    if (m_Body) return {m_Body->GetPosition().x, m_Body->GetPosition().y};
    Vector3 p = GetTransform().Position();
    return {p.x, p.y};
}

float Body::RotationDegrees() const {
    if (m_Body) return m_Body->GetAngle() * math::Rad2Deg;
    // Takes the angle from the direction of the right axis: (0, 1) gives 90. This stays within
    // -180 to 180, while Box2D's angle keeps growing over full turns.
    Vector3 r = GetTransform().Right();
    return std::atan2(r.y, r.x) * math::Rad2Deg;
}

// Covers the settings only; velocities and a pending move are left out. The type's key differs
// from its member name, so the two must not be assumed equal.
void Body::Fields(FieldVisitor& v) {
    v("m_BodyType", m_Type);
    v("m_GravityScale", m_GravityScale);
    v("m_Mass", m_Mass);
    v("m_LinearDamping", m_LinearDamping);
    v("m_AngularDamping", m_AngularDamping);
    v("m_Constraints", m_Constraints);
    v("m_Simulated", m_Simulated);
    v("m_Material", m_Material);
}

ENGINE_COMPONENT(Body, "engine::physics2d::Body");

}  // namespace engine::physics2d
