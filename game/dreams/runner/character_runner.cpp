/*
 * Drives a physics body that runs by itself and jumps on taps. Update only records a tap as a wish
 * (m_NeedJump or m_NeedDoubleJump); FixedUpdate checks the ground, starts the animation and
 * schedules the impulse through m_JumpTween. While m_IsAddedForce is set, a knock-back owns the
 * horizontal speed and no jump from the ground can start. Nothing moves the body forward until
 * StartGame sets m_InGame.
 */
#include "game/dreams/runner/character_runner.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/material.h"
#include "engine/physics2d/physics.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/character.h"
#include "game/widgets/particle_burst.h"

ENGINE_COMPONENT(CharacterRunner, "CharacterRunner");

namespace {
constexpr float kJumpDelay = 0.125f;
}

void CharacterRunner::Fields(engine::FieldVisitor& v) {
    v("m_Speed", m_Speed);
    v("m_PoverJump", m_PoverJump);
    v("m_CanDoubleJump", m_CanDoubleJump);
    v("m_PoverDoubleJump", m_PoverDoubleJump);
    v("m_GroundedPosition", m_GroundedPosition);
    v("m_LowFriction", m_LowFriction);
    v("m_HightFriction", m_HightFriction);
    v("m_GroundLayer", m_GroundLayer);
    v("m_GroundRadius", m_GroundRadius);
    v("m_ParticleSystem", m_ParticleSystem);
    v("m_AnimationRunSpeed", m_AnimationRunSpeed);
    v("m_CollisionSound", m_CollisionSound);
    v("m_JumpSound", m_JumpSound);
}

void CharacterRunner::Awake() {
    m_Character = GetSceneObject().GetComponent<Character>();
    m_RunnerRigidbody = GetSceneObject().GetComponent<engine::physics2d::Body>();
    if (m_Character) m_Character->SetRunSpeed(m_AnimationRunSpeed);
}

Character* CharacterRunner::GetCharacter() const {
    return m_Character ? m_Character.Get() : nullptr;
}

engine::Vector2 CharacterRunner::GroundedPosition() const {
    return engine::Vector2(m_GroundedPosition ? m_GroundedPosition->Position() : GetTransform().Position());
}

engine::Vector2 CharacterRunner::Velocity() const {
    return m_RunnerRigidbody ? m_RunnerRigidbody->Velocity() : engine::Vector2{};
}

void CharacterRunner::PlayParticles() {
    if (m_ParticleSystem) m_ParticleSystem->Play();
}

void CharacterRunner::PlayFx(const std::string& name) {
    if (!name.empty()) Zell::AudioController::PlaySound(name, Zell::StreamGroup::FX, 1, false);
}

void CharacterRunner::SetMaterial(const engine::Ref<engine::physics2d::Material>& material) {
    if (m_RunnerRigidbody) m_RunnerRigidbody->SetSharedMaterial(material);
}

// Clears the old velocity first, so a jump made while falling rises as high as any other. This
// also drops the forward speed, which RunOrRecover sets again on the next fixed step unless a
// knock-back is on.
void CharacterRunner::Impulse(engine::Vector2 impulse) {
    if (!m_RunnerRigidbody) return;
    m_RunnerRigidbody->SetVelocity({0, 0});
    m_RunnerRigidbody->AddForce(impulse, engine::physics2d::ForceMode::Impulse);
}

void CharacterRunner::VelocityUpdate() {
    if (!m_Character) return;
    const float vy = Velocity().y;
    // Passes on only the direction: 3.2 gives 1, -0.4 gives -1, and standing still or having no
    // body gives 0.
    m_Character->JumpVelocityUpdate(vy > 0 ? 1 : vy < 0 ? -1 : 0);
}

void CharacterRunner::WasGrounded() {
    if (m_Character) m_Character->Jump(false);
}

void CharacterRunner::FlipCharacter() {
    if (m_Character) m_Character->FlipCharacter();
}

void CharacterRunner::Update() {
    VelocityUpdate();
    if (!engine::Input::PrimaryPointer().down) return;
    // A tap on the ground asks for a jump unless one is already wanted or under way. Any other tap
    // can only become the second jump, and only after the first impulse has set
    // m_CanStartDoubleJump.
    if (m_IsGrounded && !m_NeedJump && !m_JumpPrep && !m_IsAddedForce) {
        m_NeedJump = true;
        m_NeedDoubleJump = false;
    } else if (m_CanDoubleJump && !m_NeedDoubleJump && m_CanStartDoubleJump) {
        m_NeedDoubleJump = true;
    }
}

// m_JumpPrep stays set from the start of a jump until the probe leaves the ground. That blocks a
// second start during the delay and in the first steps after the impulse, when the circle may
// still touch the ground.
bool CharacterRunner::ProbeGround() {
    const bool was = m_IsGrounded;
    m_IsGrounded = static_cast<bool>(
        engine::physics2d::Physics::OverlapCircle(GroundedPosition(), m_GroundRadius, m_GroundLayer.value));
    if (m_IsGrounded && !was) WasGrounded();
    if (m_IsGrounded) return !m_JumpPrep;
    m_JumpPrep = false;
    return true;
}

void CharacterRunner::RunOrRecover() {
    if (!m_IsAddedForce) {
        // Only x is forced; y is kept so that gravity and jumps carry on.
        m_RunnerRigidbody->SetVelocity({m_Speed, m_RunnerRigidbody->Velocity().y});
    } else if (m_RunnerRigidbody->Velocity().x >= -1) {
        m_IsAddedForce = false;
        SetMaterial(m_LowFriction);
    }
}

void CharacterRunner::FixedUpdate() {
    if (!m_InGame) return;
    if (!m_RunnerRigidbody) return;
    RunOrRecover();
    const bool canJump = ProbeGround();
    engine::Ref<CharacterRunner> self(this);
    if (m_NeedJump && canJump && !m_IsAddedForce && !m_JumpTween.IsActive()) {
        m_JumpPrep = true;
        if (m_Character) m_Character->Jump(true);
        PlayFx(m_JumpSound);
        m_JumpTween = engine::tween::DelayedCall(kJumpDelay, [self] {
            if (!self) return;
            // The wish is cleared only when the impulse fires, so taps during the delay don't
            // queue another jump.
            self->m_NeedJump = false;
            self->PlayParticles();
            self->Impulse({0, self->m_PoverJump});
            self->m_CanStartDoubleJump = true;
        });
    }
    // Clearing m_CanStartDoubleJump at once allows a single air jump for each first jump. With the
    // default values its impulse is 10 * 0.7 = 7.
    if (m_NeedDoubleJump && m_CanStartDoubleJump) {
        m_CanStartDoubleJump = false;
        if (m_Character) m_Character->Jump(true);
        PlayFx(m_JumpSound);
        m_JumpTween = engine::tween::DelayedCall(kJumpDelay, [self] {
            if (!self) return;
            self->m_NeedDoubleJump = false;
            self->PlayParticles();
            self->Impulse({0, self->m_PoverJump * self->m_PoverDoubleJump});
        });
    }
}

void CharacterRunner::CollisionWithObstacle() {
    PlayParticles();
    // A pending jump would zero the velocity and cancel the knock-back, so it is killed. Its
    // callback then never clears m_NeedJump, which is why that happens here.
    m_JumpTween.Kill();
    m_NeedJump = false;
    m_IsAddedForce = true;
    SetMaterial(m_HightFriction);
    Impulse({-5, 10});
    PlayFx(m_CollisionSound);
}

// Bounces with the strength of a double jump and leaves m_IsAddedForce alone, so forward running
// goes on.
void CharacterRunner::CollisionWithBalloonObstacle() {
    PlayParticles();
    Impulse({0, m_PoverJump * m_PoverDoubleJump});
}

void CharacterRunner::StartGame() {
    m_InGame = true;
    if (m_Character) m_Character->Run();
}

// With m_InGame false FixedUpdate no longer renews the speed, and the high friction brings the
// body to rest.
void CharacterRunner::StopGame() {
    m_InGame = false;
    SetMaterial(m_HightFriction);
    if (!m_Character) return;
    m_Character->StopRun();
    m_Character->JumpVelocityUpdate(0);
    m_Character->Jump(false);
}
