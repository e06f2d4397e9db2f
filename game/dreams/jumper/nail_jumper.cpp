/*
 * Scores landings on nails, moves the hooks and drives the pogo runner. An item report leads
 * HummerJumper to look for nail heads under the runner's feet, and each one found is a point. For
 * the pogo runner a tap only raises OnPogoBigJump; the launch comes with the "Pogo_big_takeoff"
 * animation event, aimed at the hat of the nail whose trigger it last entered. Touching the ground
 * again lets the next tap count.
 */
#include "game/dreams/jumper/nail_jumper.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "game/dreams/runner/top_landing.h"
#include "game/frame/animation_events.h"
#include "game/frame/character.h"

ENGINE_COMPONENT(HummerJumper, "HummerJumper");
ENGINE_COMPONENT(Nail, "Nail");
ENGINE_COMPONENT(Hook, "Hook");
ENGINE_COMPONENT(Dreams::Jumper::CharacterPogo, "Dreams::Jumper::CharacterPogo");
ENGINE_METHOD(Dreams::Jumper::CharacterPogo, PogoSmallJump);
ENGINE_METHOD(Dreams::Jumper::CharacterPogo, PogoBigJump);

namespace {
void Fx(const std::string& name) {
    Zell::AudioController::PlaySound(name, Zell::StreamGroup::FX, 1, false);
}
}  // namespace

// ---- HummerJumper ----

void HummerJumper::Fields(engine::FieldVisitor& v) {
    Jumper::Fields(v);
    v("m_OnCollisionJumperItem", m_OnCollisionJumperItem);
}

void HummerJumper::CollisionJumperItem(const EventsContainer::OnCollisionJumperItem& e) {
    if (!e.Value || !m_Runner) return;
    if (auto* nail = dynamic_cast<Nail*>(e.Value.Get())) {
        // A nail that is already down stays worthless until Deactivate raises it, so repeated
        // contacts cannot score twice.
        if (nail->IsActive()) return;
        // Listeners run inside the loop and could remove the nail, so it is held by a Ref that is
        // tested on each pass. If the search finds no head, nothing scores and the nail stays up
        // for a later landing.
        engine::Ref<Nail> reporting(nail);
        // Every head under the cast counts, as a landing across two nails should.
        for (const auto& hit : TopLanding::Find<Nail>(m_Runner->GroundedPosition())) {
            (void)hit;
            Fx("Nail");
            m_OnCollisionJumperItem.Invoke();
            if (reporting) reporting->Activate();
            ++m_CountPoints;
            m_OnScoreUpdate.Invoke(m_CountPoints, true);
        }
        return;
    }
    // CharacterPogo overrides CollisionWithObstacle with an empty body, so hooks have no effect on
    // it through this call.
    if (dynamic_cast<Hook*>(e.Value.Get())) m_Runner->CollisionWithObstacle();
}

// ---- Nail ----

void Nail::Fields(engine::FieldVisitor& v) {
    JumperItemBase::Fields(v);
    v("m_Collider2D", m_Collider2D);
    v("m_Animator", m_Animator);
    v("m_Hat", m_Hat);
}

void Nail::Activate() {
    JumperItemBase::Activate();
    if (m_Animator) m_Animator->SetTrigger("Action");
    // With this collider off a hammered nail gives no more contacts through it; Deactivate turns
    // it back on for the next use.
    if (m_Collider2D) m_Collider2D->SetEnabled(false);
}

void Nail::Deactivate() {
    JumperItemBase::Deactivate();
    if (m_Animator) m_Animator->SetTrigger("Reset");
    if (m_Collider2D) m_Collider2D->SetEnabled(true);
}

// Entering a nail's trigger replaces the earlier target, so with overlapping triggers the nail
// entered last is aimed at.
void Nail::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!m_Hat) return;
    if (auto pogo = other.GetSceneObject().GetComponent<Dreams::Jumper::CharacterPogo>()) pogo->SetTarget(*m_Hat);
}

void Nail::OnTriggerExit(engine::physics2d::Collider& other) {
    if (!m_Hat) return;
    if (auto pogo = other.GetSceneObject().GetComponent<Dreams::Jumper::CharacterPogo>())
        pogo->ResetTarget(*m_Hat);
}

// ---- Hook ----

void Hook::Fields(engine::FieldVisitor& v) {
    JumperItemBase::Fields(v);
    v("m_TimeMove", m_TimeMove);
    v("m_Path", m_Path);
}

void Hook::Awake() {
    m_StartPosition = engine::Vector2(GetTransform().LocalPosition());
}

// The points are read on each activation because they are world positions, which change when the
// chunk is moved. The old tween is killed so that two cannot pull on the same transform, and a
// hook with no valid points stays where it is.
void Hook::Activate() {
    m_PathVector.clear();
    for (auto& point : m_Path)
        if (point) m_PathVector.push_back(point->Position());
    if (m_PathVector.empty()) return;
    m_MoveTween.Kill();
    m_MoveTween = engine::tween::Path(GetTransform(), m_PathVector, m_TimeMove, engine::tween::PathType::CatmullRom,
                                      engine::tween::PathMode::Full3D, 10);
}

void Hook::Deactivate() {
    // The tween has to end before the position is restored, or its next step would carry the hook
    // away again.
    if (m_MoveTween.IsActive()) m_MoveTween.Kill();
    GetTransform().SetLocalPosition({m_StartPosition.x, m_StartPosition.y, 0});
}

// ---- CharacterPogo ----

namespace Dreams::Jumper {

// Despite their names these values are velocities: SetVelocity writes them straight to the body,
// replacing its motion whatever its mass.
void CharacterPogo::PogoJumpSettings::Fields(engine::FieldVisitor& v) {
    v("IdleForce", IdleForce);
    v("DefaultForce", DefaultForce);
    v("PlayerInputForce", PlayerInputForce);
    v("BumpForce", BumpForce);
    v("BupmTakeoffForce", BupmTakeoffForce);
}

void CharacterPogo::Events::Fields(engine::FieldVisitor& v) {
    v("OnPogoEnable", OnPogoEnable);
    v("OnPogoBigJump", OnPogoBigJump);
}

void CharacterPogo::Fields(engine::FieldVisitor& v) {
    CharacterRunner::Fields(v);
    v("m_PogoJumpSettings", m_PogoJumpSettings);
    v("m_Events", m_Events);
}

void CharacterPogo::SetVelocity(engine::Vector2 v) {
    if (m_RunnerRigidbody) m_RunnerRigidbody->SetVelocity(v);
}

void CharacterPogo::StartGame() {
    m_InGame = true;
    m_Events.OnPogoEnable.Invoke("Pogo", true);
    // Handlers are added once per component. If the character or its handler is absent the flag
    // stays false, so a later StartGame tries again.
    if (m_EventsAdded || !m_Character || !m_Character->AnimationEventHandler) return;
    m_EventsAdded = true;
    auto& handler = *m_Character->AnimationEventHandler;
    engine::Ref<CharacterPogo> self(this);
    handler.AddEvent("Pogo_small_takeoff", [self] {
        if (self) self->PogoSmallJump();
    });
    handler.AddEvent("Pogo_big_takeoff", [self] {
        if (self) self->PogoBigJump();
    });
    handler.AddEvent("Pogo_Start", [self] {
        if (self) self->SetVelocity({0, 0});
    });
    handler.AddEvent("Pogo_bump", [self] {
        // With the defaults the bump drives the runner straight down at 10, and the takeoff event
        // then sends it off at 4 along x and 8 up.
        if (self) self->SetVelocity(self->m_PogoJumpSettings.BumpForce);
    });
    handler.AddEvent("Pogo_bump_takeoff", [self] {
        if (!self) return;
        self->SetVelocity(self->m_PogoJumpSettings.BupmTakeoffForce);
        Fx("Kuzne4ik main");
    });
}

void CharacterPogo::ResetTarget(engine::Transform& target) {
    // Only the current target is cleared. When the runner enters nail B before leaving nail A, A's
    // exit arrives late and must not wipe out B.
    if (m_Target && m_Target.Get() == &target) m_Target = {};
}

void CharacterPogo::PogoSmallJump() {
    Fx("Kuzne4ik main");
    SetVelocity(m_InGame && m_IsGrounded ? m_PogoJumpSettings.DefaultForce : m_PogoJumpSettings.IdleForce);
}

void CharacterPogo::PogoBigJump() {
    Fx("Kuzne4ik high");
    if (!m_Target) {
        SetVelocity(m_PogoJumpSettings.PlayerInputForce);
    } else {
        const engine::Vector3 v = GetJumpVelocity(m_PogoJumpSettings.PlayerInputForce.x);
        SetVelocity({v.x, v.y});
        // A target serves one jump; the next is unaimed unless a nail trigger sets a new one.
        m_Target = {};
    }
    m_PogoJumpPrep = true;
}

// Solves dy = vy * t + g * t * t / 2 for vy, with t the time needed to cover dx at xSpeed. With
// gravity -10, a head 4 ahead and 1 up and xSpeed 4, t is 1 and vy is 1 + 5 = 6.
engine::Vector3 CharacterPogo::GetJumpVelocity(float xSpeed) const {
    const engine::Vector2 fallback = m_PogoJumpSettings.PlayerInputForce;
    if (!m_Target) return {fallback.x, fallback.y, 0};
    const float scale = m_RunnerRigidbody ? m_RunnerRigidbody->GravityScale() : 1.0f;
    const float g = engine::physics2d::Physics::Gravity().y * scale;
    const engine::Vector2 feet = GroundedPosition();
    const engine::Vector3 head = m_Target->Position();
    const float dx = head.x - feet.x;
    const float dy = head.y - feet.y;
    // A head straight above or below, or no forward speed, has no flight time to aim with.
    if (dx == 0 || !(xSpeed > 0)) return {fallback.x, fallback.y, 0};
    // The speed takes the sign of dx, which keeps t positive for a head behind the runner as well.
    const float vx = dx > 0 ? xSpeed : -xSpeed;
    const float t = dx / vx;
    float vy = (dy - 0.5f * g * t * t) / t;
    // A minute dx makes t so small that the division can overflow.
    if (!std::isfinite(vy)) return {fallback.x, fallback.y, 0};
    // A limited jump no longer passes through the head: t = 4 with dy = 0 and gravity -10 asks for
    // 20, gets 16 and falls short.
    vy = std::clamp(vy, 0.0f, 16.0f);
    return {vx, vy, 0};
}

void CharacterPogo::Update() {
    VelocityUpdate();
    if (!engine::Input::PrimaryPointer().down) return;
    if (m_PogoJumpPrep || !m_InGame) return;
    // Set on the tap itself, so further taps before takeoff or in the air raise no second event.
    m_PogoJumpPrep = true;
    m_Events.OnPogoBigJump.Invoke();
}

void CharacterPogo::FixedUpdate() {
    if (!m_InGame) return;
    const bool was = m_IsGrounded;
    ProbeGround();
    // Acts only on the step that changes from air to ground. Clearing the velocity on every
    // grounded step would cancel a takeoff that had just been set.
    if (m_IsGrounded && !was) {
        m_PogoJumpPrep = false;
        SetVelocity({0, 0});
    }
}

}  // namespace Dreams::Jumper
