#pragma once
// The trampoline: the player presses on the visitor, pulls her down like a
// catapult and lets go. The launch impulse is the pull depth, clamped to
// [0.75, 1.6] units, times 35; the canvas dips with her within the same
// bounds. Every exit from the jump area but the first bumps the trampoline.
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "game/dreams/attractions/attraction_base.h"

namespace engine::physics2d {
class Body;
class BoxCollider;
}  // namespace engine::physics2d

class TramplineJumpAreaController : public engine::Behaviour {
public:
    bool CharacterIsOnTrampline() const;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
    void OnTriggerExit(engine::physics2d::Collider& other) override;

    engine::Ref<engine::physics2d::BoxCollider> m_boxCollider2D;
    bool TriggeredArea = false;
    engine::Event<> OnAreaTriggered;
};

class TramplineCharacter : public engine::Behaviour {
public:
    void Update() override;

    bool isClicked = false;
    engine::Ref<TramplineJumpAreaController> tramplineJumpAreaController;
    static engine::Event<> OnClick;
    static engine::Event<> OnClickDown;
    static engine::Event<> OnClickUp;
};

class TramplineController : public AttractionBase {
public:
    static constexpr float MinForcePower = -1.6f;
    static constexpr float MaxForcePower = -0.75f;
    static constexpr float kImpulsePerUnit = 35;

    void Init() override;
    void Activate() override;
    void SetCharacterLayer(Character& character) override;
    void ProcessAttraction() override;
    void ResetAttraction() override;

    void OnPointerDownEvent();
    void OnPointerEvent();
    void OnPointerUpEvent();
    void BumpingTrampline();
    void ResetPhysicsParams();
    // The launch impulse for a pull from pressY to pointerY.
    static float LaunchImpulse(float pressY, float pointerY);

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    bool m_addForce = false;
    bool m_poolingTibby = false;
    bool m_jumping = false;
    bool m_startJumping = true;
    bool isActive = false;
    float m_forcePower = 1;
    float m_maxVelocity = -100;
    engine::Ref<engine::physics2d::Body> m_rigidbody;
    engine::Vector3 m_mousePos{};
    engine::Ref<engine::anim::Animator> m_animator;
    engine::Ref<engine::Transform> m_fakePart;
    float m_fakePartOffset = 1;
    engine::Ref<TramplineJumpAreaController> m_tramplineJumpAreaController;

private:
    bool PointerWorld(engine::Vector3& out) const;
    void SetColliders(bool boxOn);
    void SetFakePartHeight(float y);
};
