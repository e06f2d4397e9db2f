#pragma once
// The nail jumper: landing on a standing nail's head hammers it down for a
// point; hooks travel their paths once the runner enters their chunk and
// knock a plain runner back. The pogo runner hops by its animation and, on a
// tap, makes a big jump aimed at the nail head it is over.
#include <string>
#include <vector>

#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/jumper/jumper.h"
#include "game/dreams/runner/character_runner.h"

namespace engine::anim {
class Animator;
}
namespace engine::physics2d {
class Collider;
}

class HummerJumper : public Jumper {
public:
    void CollisionJumperItem(const EventsContainer::OnCollisionJumperItem& e) override;

    void Fields(engine::FieldVisitor& v) override;

    engine::SceneEvent<> m_OnCollisionJumperItem;
};

class Nail : public JumperItemBase {
public:
    void Activate() override;
    void Deactivate() override;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
    void OnTriggerExit(engine::physics2d::Collider& other) override;

    engine::Ref<engine::physics2d::Collider> m_Collider2D;
    engine::Ref<engine::anim::Animator> m_Animator;
    engine::Ref<engine::Transform> m_Hat;
};

class Hook : public JumperItemBase {
public:
    void Activate() override;
    void Deactivate() override;
    bool IsMoving() const { return m_MoveTween.IsActive(); }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Vector2 m_StartPosition{};
    float m_TimeMove = 10;
    std::vector<engine::Ref<engine::Transform>> m_Path;
    std::vector<engine::Vector3> m_PathVector;
    engine::tween::Tween m_MoveTween;
};

namespace Dreams::Jumper {

class CharacterPogo : public CharacterRunner {
public:
    struct PogoJumpSettings {
        engine::Vector2 IdleForce{0, 0};
        engine::Vector2 DefaultForce{1, 1};
        engine::Vector2 PlayerInputForce{1, 1};
        engine::Vector2 BumpForce{0, -10};
        engine::Vector2 BupmTakeoffForce{4, 8};
        void Fields(engine::FieldVisitor& v);
    };
    using AnimationBoolEvent = engine::SceneEvent<std::string, bool>;
    struct Events {
        AnimationBoolEvent OnPogoEnable;
        engine::SceneEvent<> OnPogoBigJump;
        void Fields(engine::FieldVisitor& v);
    };

    void CollisionWithObstacle() override {}
    void StartGame() override;

    void SetTarget(engine::Transform& target) { m_Target = engine::Ref<engine::Transform>(&target); }
    void ResetTarget(engine::Transform& target);
    engine::Transform* Target() const { return m_Target ? m_Target.Get() : nullptr; }
    bool JumpPrepared() const { return m_PogoJumpPrep; }

    void PogoSmallJump();
    void PogoBigJump();
    // Aims at the target from the feet with horizontal speed xSpeed.
    engine::Vector3 GetJumpVelocity(float xSpeed) const;

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;
    void FixedUpdate() override;

    PogoJumpSettings m_PogoJumpSettings;
    Events m_Events;
    engine::Ref<engine::Transform> m_Target;

private:
    void SetVelocity(engine::Vector2 v);
    bool m_PogoJumpPrep = false;
    bool m_EventsAdded = false;
};

}  // namespace Dreams::Jumper
