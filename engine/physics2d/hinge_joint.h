#pragma once
// A revolute joint between the body on this object and a connected body (or
// a fixed point in the world when none is set).
#include "engine/core/component.h"
#include "engine/math/vector.h"

class b2Joint;

namespace engine::physics2d {

class Body;

struct JointAngleLimits {
    float min = 0;  // degrees
    float max = 0;
};

struct JointMotor {
    float motorSpeed = 0;  // degrees per second
    float maxMotorTorque = 10000;
};

class HingeJoint : public Component {
public:
    HingeJoint();
    ~HingeJoint() override;

    Ref<Body> ConnectedBody() const;
    void SetConnectedBody(Ref<Body> body);
    // In this body's local space.
    Vector2 Anchor() const { return m_Anchor; }
    void SetAnchor(Vector2 anchor);
    // In the connected body's local space, or world space without one.
    Vector2 ConnectedAnchor() const { return m_ConnectedAnchor; }
    void SetConnectedAnchor(Vector2 anchor);
    bool UseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    JointAngleLimits Limits() const { return m_Limits; }
    void SetLimits(JointAngleLimits limits);
    bool UseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    JointMotor Motor() const { return m_Motor; }
    void SetMotor(JointMotor motor);
    // This body's turn against the connected body (or the world) since the joint
    // was made, in degrees, counter-clockwise positive; limits and the motor speed
    // use the same sense. 0 while the joint is not in the world.
    float JointAngle() const;

    void Fields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class World;
    void MarkDirty();

    Ref<Body> m_Connected;
    Vector2 m_Anchor;
    Vector2 m_ConnectedAnchor;
    bool m_UseLimits = false;
    JointAngleLimits m_Limits;
    bool m_UseMotor = false;
    JointMotor m_Motor;
    b2Joint* m_Joint = nullptr;
    bool m_Registered = false;
    bool m_Dirty = true;
};

}  // namespace engine::physics2d
