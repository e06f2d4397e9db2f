/*
 * Lets the player pull the visitor down on a trampoline and let go. A pointer component on the
 * visitor turns press, drag and release into three static events; the controller answers by
 * freezing the body, moving the seat and the fake part with the drag, and firing an upward
 * impulse. When something leaves the jump area, the area's own event plays the bump and clears the
 * flags of the last launch. Between drags the processing step turns the body's vertical speed into
 * jump animation and lets the fake part follow the visitor.
 */
#include "game/dreams/attractions/trampoline.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"
#include "engine/render/camera.h"
#include "framework/ads/ads_manager.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/character.h"
#include "game/frame/extensions.h"
#include "game/tutorials/hints.h"

ENGINE_COMPONENT(TramplineJumpAreaController, "TramplineJumpAreaController");
ENGINE_COMPONENT(TramplineCharacter, "TramplineCharacter");
ENGINE_COMPONENT(TramplineController, "TramplineController");

// Static, so they outlive the components: handlers must come off in OnDisable, and every
// TramplineCharacter feeds the same three events.
engine::Event<> TramplineCharacter::OnClick;
engine::Event<> TramplineCharacter::OnClickDown;
engine::Event<> TramplineCharacter::OnClickUp;
ENGINE_STATIC_RESET([] {
    TramplineCharacter::OnClick.Clear();
    TramplineCharacter::OnClickDown.Clear();
    TramplineCharacter::OnClickUp.Clear();
});

using engine::physics2d::BodyType;

// ---- jump area ----

void TramplineJumpAreaController::Fields(engine::FieldVisitor& v) {
    v("m_boxCollider2D", m_boxCollider2D);
}

void TramplineJumpAreaController::Start() {
    if (!m_boxCollider2D) m_boxCollider2D = GetSceneObject().GetComponent<engine::physics2d::BoxCollider>();
}

bool TramplineJumpAreaController::CharacterIsOnTrampline() const {
    if (!m_boxCollider2D) return false;
    const engine::Vector3 p = GetTransform().Position();
    const engine::Vector3 scale = GetTransform().LossyScale();
    // A mirrored parent gives a negative scale, and the box size must be positive: width 2 at
    // scale -1.5 becomes 3. Turning a box by 180 degrees about its centre leaves the same box.
    const engine::Vector2 size{m_boxCollider2D->Size().x * std::abs(scale.x),
                               m_boxCollider2D->Size().y * std::abs(scale.y)};
    for (auto& hit : engine::physics2d::Physics::OverlapBoxAll({p.x, p.y}, size, 180))
        if (hit && hit->GetSceneObject().GetComponent<Character>()) return true;
    return false;
}

void TramplineJumpAreaController::OnTriggerEnter(engine::physics2d::Collider&) {
    TriggeredArea = true;
}

void TramplineJumpAreaController::OnTriggerExit(engine::physics2d::Collider&) {
    // Fires once per entry: if two colliders have come in, the first to leave raises the event and
    // the second is ignored until something enters again.
    if (!TriggeredArea) return;
    TriggeredArea = false;
    OnAreaTriggered.Invoke();
}

// ---- pointer on the visitor ----

void TramplineCharacter::Update() {
    const auto& pointer = engine::Input::PrimaryPointer();
    // The press must hit the visitor while she is on the trampoline, but after that isClicked
    // alone keeps the drag going, so the pointer may slide off her. At most one event goes out per
    // update.
    if (pointer.down && Extensions::IsHit<TramplineCharacter>(this) && tramplineJumpAreaController &&
        tramplineJumpAreaController->CharacterIsOnTrampline()) {
        isClicked = true;
        OnClickDown.Invoke();
    } else if (pointer.held && isClicked) {
        OnClick.Invoke();
    } else if (pointer.up && isClicked) {
        isClicked = false;
        OnClickUp.Invoke();
    }
}

// ---- the trampoline ----

void TramplineController::Fields(engine::FieldVisitor& v) {
    AttractionBase::Fields(v);
    v("m_fakePart", m_fakePart);
    v("m_fakePartOffset", m_fakePartOffset);
    v("m_tramplineJumpAreaController", m_tramplineJumpAreaController);
}

void TramplineController::OnEnable() {
    TramplineCharacter::OnClickDown.Add(engine::Action<>(this, &TramplineController::OnPointerDownEvent));
    TramplineCharacter::OnClick.Add(engine::Action<>(this, &TramplineController::OnPointerEvent));
    TramplineCharacter::OnClickUp.Add(engine::Action<>(this, &TramplineController::OnPointerUpEvent));
    if (m_tramplineJumpAreaController) {
        m_tramplineJumpAreaController->OnAreaTriggered.Add(
            engine::Action<>(this, &TramplineController::BumpingTrampline));
        m_tramplineJumpAreaController->OnAreaTriggered.Add(
            engine::Action<>(this, &TramplineController::ResetPhysicsParams));
    }
}

void TramplineController::OnDisable() {
    TramplineCharacter::OnClickDown.Remove(engine::Action<>(this, &TramplineController::OnPointerDownEvent));
    TramplineCharacter::OnClick.Remove(engine::Action<>(this, &TramplineController::OnPointerEvent));
    TramplineCharacter::OnClickUp.Remove(engine::Action<>(this, &TramplineController::OnPointerUpEvent));
    // At teardown the area may be destroyed before this component, so its event is touched only
    // while it still exists.
    if (m_tramplineJumpAreaController && !m_tramplineJumpAreaController->IsDestructed()) {
        m_tramplineJumpAreaController->OnAreaTriggered.Remove(
            engine::Action<>(this, &TramplineController::BumpingTrampline));
        m_tramplineJumpAreaController->OnAreaTriggered.Remove(
            engine::Action<>(this, &TramplineController::ResetPhysicsParams));
    }
}

void TramplineController::Init() {
    m_animator = GetSceneObject().GetComponent<engine::anim::Animator>();
    if (!m_character) return;
    m_rigidbody = m_character->GetSceneObject().GetComponent<engine::physics2d::Body>();
    LayerVisitor(*m_character, 750);
}

// Swaps the visitor between her two colliders, so that one is on while the other is off: the box
// during the ride, the circle after it.
void TramplineController::SetColliders(bool boxOn) {
    if (!m_character) return;
    auto& visitor = m_character->GetSceneObject();
    if (auto box = visitor.GetComponent<engine::physics2d::BoxCollider>()) box->SetEnabled(boxOn);
    if (auto circle = visitor.GetComponent<engine::physics2d::CircleCollider>()) circle->SetEnabled(!boxOn);
}

void TramplineController::Activate() {
    isActive = true;
    SetColliders(true);
    if (m_character) {
        auto pointer = m_character->GetSceneObject().GetComponent<TramplineCharacter>();
        // Reuses a component already on the visitor; a second one would raise the static events
        // twice for each press.
        if (!pointer) pointer = m_character->GetSceneObject().AddComponent<TramplineCharacter>();
        pointer->tramplineJumpAreaController = m_tramplineJumpAreaController;
        const engine::Vector3 at = m_character->GetTransform().Position();
        HelperTutorial::Show(0, HelperType::DragNDrop, std::nullopt, std::nullopt, std::nullopt,
                             {at + engine::Vector3{0, 1.5f, 0}, at - engine::Vector3{0, 1.5f, 0}});
    }
    Zell::AdsManager::HideSmallBanner();
}

void TramplineController::SetCharacterLayer(Character& character) {
    LayerVisitor(character, 100);
}

bool TramplineController::PointerWorld(engine::Vector3& out) const {
    auto camera = engine::Camera::Main();
    if (!camera) return false;
    const engine::Vector2 p = engine::Input::PrimaryPointer().position;
    out = camera->ScreenToWorldPoint({p.x, p.y, 0});
    return true;
}

void TramplineController::SetFakePartHeight(float y) {
    if (!m_fakePart) return;
    const engine::Vector3 p = m_fakePart->LocalPosition();
    m_fakePart->SetLocalPosition({p.x, y, 0});
}

// Takes the drag distance, limited at both ends, and drops its sign, so the push is upward
// whichever way the pointer went. OnPointerUpEvent applies the same formula to the already limited
// m_forcePower; change both together.
float TramplineController::LaunchImpulse(float pressY, float pointerY) {
    return std::abs(std::clamp(pointerY - pressY, MinForcePower, MaxForcePower)) * kImpulsePerUnit;
}

void TramplineController::OnPointerDownEvent() {
    if (!isActive || !m_character) return;
    HelperTutorial::Stop();
    m_addForce = true;
    // Stays set after release until something leaves the jump area, which keeps ProcessAttraction
    // from reading the velocity during the launch.
    m_poolingTibby = true;
    if (m_rigidbody) m_rigidbody->SetType(BodyType::Kinematic);
    if (m_characterAnimator) {
        m_characterAnimator->SetTrigger("A_PrepareToJump");
        m_characterAnimator->ResetTrigger("A_Idle");
    }
    m_character->GetTransform().SetLocalPosition({0, 0, 0});
    if (m_rigidbody) m_rigidbody->SetVelocity({0, 0});
    PointerWorld(m_mousePos);
}

void TramplineController::OnPointerEvent() {
    if (!isActive) return;
    engine::Vector3 pointer;
    if (!PointerWorld(pointer)) return;
    // Measured from the press point, not from the visitor: a press at y = 2 dragged to 1.5 gives
    // -0.5 before the limits apply.
    m_forcePower = std::clamp(pointer.y - m_mousePos.y, MinForcePower, MaxForcePower);
    if (m_characterAnimator) m_characterAnimator->SetFloat("A_JumpForce", m_forcePower);
    SetFakePartHeight(m_forcePower);
    if (SitCharacterPosition) {
        const engine::Vector3 seat = SitCharacterPosition->LocalPosition();
        SitCharacterPosition->SetLocalPosition({seat.x, m_forcePower, 0});
    }
}

void TramplineController::OnPointerUpEvent() {
    if (!isActive || !m_addForce) return;
    if (m_rigidbody) {
        // Must come before AddForce, since a kinematic body does not react to forces.
        m_rigidbody->SetType(BodyType::Dynamic);
        m_rigidbody->AddForce({0, std::abs(m_forcePower) * kImpulsePerUnit},
                              engine::physics2d::ForceMode::Impulse);
    }
    m_addForce = false;
    if (m_characterAnimator) m_characterAnimator->SetBool("A_Jumping", true);
    SetFakePartHeight(MaxForcePower);
    if (SitCharacterPosition && m_fakePart)
        SitCharacterPosition->SetLocalPosition(m_fakePart->LocalPosition());
}

void TramplineController::ProcessAttraction() {
    if (!isActive || !m_character) return;
    const float height = m_character->GetTransform().LocalPosition().y;
    if (!m_addForce && !m_poolingTibby && m_rigidbody) {
        const float vy = m_rigidbody->Velocity().y;
        int v = vy > 0 ? 1 : (vy < 0 ? -1 : 0);
        if (m_tramplineJumpAreaController && m_tramplineJumpAreaController->CharacterIsOnTrampline()) {
            if (vy > 0) {
                // m_maxVelocity holds a height, not a speed: the highest point of the current
                // rise. Heights 0.2 then 0.5 raise it, and the separation trigger goes out just at
                // the first, while m_jumping is still false; a lower 0.4 while still moving up
                // ends A_Jumping instead.
                if (height >= m_maxVelocity) {
                    if (!m_jumping && m_characterAnimator) m_characterAnimator->SetTrigger("A_Separation");
                    m_jumping = true;
                    m_maxVelocity = height;
                } else if (m_characterAnimator) {
                    m_characterAnimator->SetBool("A_Jumping", false);
                }
            }
            v = 0;
        } else {
            // Set far down so that the first rising sample after the next landing counts as a new
            // peak.
            m_maxVelocity = -100;
        }
        m_character->JumpVelocityUpdate(v);
    }
    // While held, the drag sets this height; otherwise it follows the visitor within the same
    // limits.
    if (!m_addForce) SetFakePartHeight(std::clamp(height + m_fakePartOffset, MinForcePower, MaxForcePower));
}

void TramplineController::BumpingTrampline() {
    // With m_startJumping set, one exit passes without bump or sound; clearing it lets later exits
    // through.
    if (m_startJumping) {
        m_startJumping = false;
        return;
    }
    if (m_animator) m_animator->SetTrigger("Bump");
    Zell::AudioController::PlaySound("Jump_Trampline_1", Zell::StreamGroup::FX, 1, false);
}

void TramplineController::ResetPhysicsParams() {
    m_maxVelocity = -100;
    m_poolingTibby = false;
    m_jumping = false;
}

void TramplineController::ResetAttraction() {
    isActive = false;
    if (m_rigidbody) {
        // A kinematic body ignores gravity but still coasts on its velocity, so both calls are
        // needed to hold the visitor still.
        m_rigidbody->SetType(BodyType::Kinematic);
        m_rigidbody->SetVelocity({0, 0});
    }
    SetColliders(false);
}
