#pragma once
// A simulated body. Colliders on its object and on descendants (down to the
// next body) are its fixtures.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vector.h"

class b2Body;

namespace engine::physics2d {

class Material;

enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode { Force = 0, Impulse = 1 };
enum Constraints : int {
    kConstraintsNone = 0,
    kFreezePositionX = 1 << 0,
    kFreezePositionY = 1 << 1,
    kFreezeRotation = 1 << 2,
    kFreezePosition = kFreezePositionX | kFreezePositionY,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Body : public Component {
public:
    Body();
    ~Body() override;

    BodyType Type() const { return m_Type; }
    // Kinematic keeps the velocity but stops gravity and forces; back to dynamic keeps it too.
    void SetType(BodyType type);
    Vector2 Velocity() const;
    void SetVelocity(Vector2 velocity);
    // Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(Vector2 force, ForceMode mode = ForceMode::Force);
    void AddTorque(float torque, ForceMode mode = ForceMode::Force);
    // Reaches the position in the next fixed step.
    void MovePosition(Vector2 position);

    float GravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    float Mass() const { return m_Mass; }
    // > 0; throws ArgumentOutOfRangeException otherwise.
    void SetMass(float mass);
    float LinearDamping() const { return m_LinearDamping; }
    void SetLinearDamping(float damping);
    float AngularDamping() const { return m_AngularDamping; }
    void SetAngularDamping(float damping);
    bool FreezeRotation() const { return (m_Constraints & kFreezeRotation) != 0; }
    void SetFreezeRotation(bool freeze);
    int GetConstraints() const { return m_Constraints; }
    void SetConstraints(int constraints);
    // False: the body and its colliders are out of the world.
    bool Simulated() const { return m_Simulated; }
    void SetSimulated(bool simulated);
    Ref<Material> SharedMaterial() const;
    void SetSharedMaterial(Ref<Material> material);

    // The simulated pose (the transform's before the first step).
    Vector2 Position() const;
    float RotationDegrees() const;

    void Fields(FieldVisitor& v) override;

    // Engine-internal.
    b2Body* Native() const { return m_Body; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class World;
    void ApplySettings();

    b2Body* m_Body = nullptr;
    BodyType m_Type = BodyType::Dynamic;
    Vector2 m_Velocity;  // kept while the native body is absent
    float m_AngularVelocity = 0;
    float m_GravityScale = 1;
    float m_Mass = 1;
    float m_LinearDamping = 0;
    float m_AngularDamping = 0.05f;
    int m_Constraints = kConstraintsNone;
    bool m_Simulated = true;
    bool m_HasMove = false;
    Vector2 m_MoveTarget;
    Ref<Material> m_Material;
    // Pose last synced with the transform (position, z rotation in radians).
    float m_SyncedX = 0, m_SyncedY = 0, m_SyncedAngle = 0;
    float m_NativeAngle = 0;
    bool m_Synced = false;
    uint64_t m_SyncedStamp = 0;  // the transform's write stamp the native body matches
    bool m_Registered = false;
};

}  // namespace engine::physics2d
