/*
 * Keeps the settings of a revolute joint and passes them on in one of two ways. Changing the
 * connected body or an anchor sets a dirty flag and marks the world, while limits and motor
 * settings are applied straight to the live Box2D joint if there is one. Without a live joint
 * those values simply stay in the fields. Angles are degrees here and radians in Box2D, so they
 * are converted at each crossing.
 */
#include "engine/physics2d/hinge_joint.h"

#include <box2d/box2d.h>

#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/world.h"

namespace engine::physics2d {

HingeJoint::HingeJoint() = default;
HingeJoint::~HingeJoint() = default;

void HingeJoint::OnEnable() {
    World::Get().AddJoint(this);
}

void HingeJoint::OnDisable() {
    if (World* w = World::GetOrNull()) {
        // The order matters: the joint is removed and then added again, so it is still known to
        // the world after being disabled. OnDestroy only removes it.
        w->RemoveJoint(this);
        w->AddJoint(this);
    }
}

void HingeJoint::OnDestroy() {
    if (World* w = World::GetOrNull()) w->RemoveJoint(this);
}

void HingeJoint::MarkDirty() {
    m_Dirty = true;
    if (World* w = World::GetOrNull()) w->MarkDirty();
}

Ref<Body> HingeJoint::ConnectedBody() const {
    return m_Connected;
}

void HingeJoint::SetConnectedBody(Ref<Body> body) {
    m_Connected = std::move(body);
    MarkDirty();
}

void HingeJoint::SetAnchor(Vector2 anchor) {
    m_Anchor = anchor;
    MarkDirty();
}

void HingeJoint::SetConnectedAnchor(Vector2 anchor) {
    m_ConnectedAnchor = anchor;
    MarkDirty();
}

void HingeJoint::SetUseLimits(bool use) {
    m_UseLimits = use;
    if (m_Joint) static_cast<b2RevoluteJoint*>(m_Joint)->EnableLimit(use);
}

void HingeJoint::SetLimits(JointAngleLimits limits) {
    m_Limits = limits;
    if (m_Joint)
        static_cast<b2RevoluteJoint*>(m_Joint)->SetLimits(std::min(limits.min, limits.max) * math::Deg2Rad,
                                                          std::max(limits.min, limits.max) * math::Deg2Rad);
}

void HingeJoint::SetUseMotor(bool use) {
    m_UseMotor = use;
    if (m_Joint) static_cast<b2RevoluteJoint*>(m_Joint)->EnableMotor(use);
}

void HingeJoint::SetMotor(JointMotor motor) {
    m_Motor = motor;
    if (m_Joint) {
        auto* j = static_cast<b2RevoluteJoint*>(m_Joint);
        // Only the speed is an angle; the torque passes through unconverted.
        j->SetMotorSpeed(motor.motorSpeed * math::Deg2Rad);
        j->SetMaxMotorTorque(motor.maxMotorTorque);
    }
}

float HingeJoint::JointAngle() const {
    return m_Joint ? static_cast<b2RevoluteJoint*>(m_Joint)->GetJointAngle() * math::Rad2Deg : 0.0f;
}

void HingeJoint::Fields(FieldVisitor& v) {
    v("m_ConnectedBody", m_Connected);
    v("m_Anchor", m_Anchor);
    v("m_ConnectedAnchor", m_ConnectedAnchor);
    v("m_UseLimits", m_UseLimits);
    v("m_LimitMin", m_Limits.min);
    v("m_LimitMax", m_Limits.max);
    v("m_UseMotor", m_UseMotor);
    v("m_MotorSpeed", m_Motor.motorSpeed);
    v("m_MaxMotorTorque", m_Motor.maxMotorTorque);
}

ENGINE_COMPONENT(HingeJoint, "engine::physics2d::HingeJoint");

}  // namespace engine::physics2d
