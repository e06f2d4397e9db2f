#pragma once
// The physics runner on the dreaming character: runs right at m_Speed, jumps
// on a tap (0.125 s after the jump animation starts), may jump again in the
// air, bounces off balloons and is knocked back by obstacles until the
// knock-back has slowed to -1 or more.
#include <string>

#include "engine/core/component.h"
#include "engine/data/layer_mask.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class Transform;
namespace physics2d {
class Body;
class Material;
}  // namespace physics2d
}  // namespace engine

class Character;
class CustomParticleSystem;

class CharacterRunner : public engine::Behaviour {
public:
    virtual void CollisionWithObstacle();
    virtual void CollisionWithBalloonObstacle();
    virtual void StartGame();
    virtual void StopGame();

    void VelocityUpdate();
    void WasGrounded();
    void FlipCharacter();

    engine::Vector2 GroundedPosition() const;
    engine::Vector2 Velocity() const;
    bool InGame() const { return m_InGame; }
    bool IsGrounded() const { return m_IsGrounded; }
    bool IsAddedForce() const { return m_IsAddedForce; }
    bool NeedJump() const { return m_NeedJump; }
    bool NeedDoubleJump() const { return m_NeedDoubleJump; }
    Character* GetCharacter() const;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    float m_Speed = 1;
    float m_PoverJump = 10;
    bool m_CanDoubleJump = false;
    float m_PoverDoubleJump = 0.7f;
    engine::Ref<engine::Transform> m_GroundedPosition;
    engine::Ref<engine::physics2d::Material> m_LowFriction;
    engine::Ref<engine::physics2d::Material> m_HightFriction;
    engine::LayerMask m_GroundLayer;
    float m_GroundRadius = 0.05f;
    engine::Ref<CustomParticleSystem> m_ParticleSystem;
    float m_AnimationRunSpeed = 1;
    std::string m_CollisionSound;
    std::string m_JumpSound;

protected:
    void PlayParticles();
    void PlayFx(const std::string& name);
    // The probe; runs WasGrounded on a landing and returns whether a jump may start.
    bool ProbeGround();
    // Runs at m_Speed, or ends a knock-back once it has slowed to -1 or more.
    // Needs the body.
    void RunOrRecover();
    void SetMaterial(const engine::Ref<engine::physics2d::Material>& material);
    void Impulse(engine::Vector2 impulse);

    engine::Ref<Character> m_Character;
    engine::Ref<engine::physics2d::Body> m_RunnerRigidbody;
    bool m_IsGrounded = false;
    bool m_IsAddedForce = false;
    bool m_InGame = false;
    bool m_NeedJump = false;
    bool m_JumpPrep = false;
    engine::tween::Tween m_JumpTween;
    bool m_NeedDoubleJump = false;
    bool m_CanStartDoubleJump = false;
};
