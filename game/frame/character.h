#pragma once
// A family member on screen: walks to points, along paths or after a
// transform, turns, switches animator parameters by verb and swaps costumes.
// Setters return the character so calls chain.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"

namespace engine {
class Transform;
class SpriteRenderer;
namespace anim {
class Animator;
class Clip;
class RuntimeController;
}  // namespace anim
}  // namespace engine

class AnimationEventHandler;
class FSM;

class Character : public engine::Behaviour {
public:
    // The name is also the animator bool the walk switches.
    ENGINE_NESTED_ENUM(MoveType, (Walk, 0), (Run, 1), (WalkSubject, 2))
    ENGINE_NESTED_ENUM(Limbs, (RightHand, 0), (LeftHand, 1), (ToyLimb1, 2), (RightLeg, 3), (LeftLeg, 4))
    ENGINE_NESTED_ENUM(LayerDirection, (Min, 0), (Max, 1))

    struct Limb {
        Limbs Name = Limbs::LeftHand;
        engine::Ref<engine::Transform> LimbTransform;
        engine::Ref<engine::SpriteRenderer> Sprite;
        void Fields(engine::FieldVisitor& v);
    };

    // ---- movement ----
    Character& Play();
    Character& Stop();
    // Stays armed after Stop; dropped after it ran unless it re-armed itself.
    void OnComplete(engine::Action<> action);
    Character& SetMoveSpeed(float speed = 1, float AnimSpeed = 0);
    Character& SetTarget(engine::Transform& target);
    Character& SetTarget(engine::Vector2 target);
    Character& SetMoveType(MoveType moveType = MoveType::Walk);
    // The shared list itself is walked: reached points leave the caller's
    // list. Throws ArgumentOutOfRangeException for an empty list.
    Character& SetPath(std::shared_ptr<std::vector<engine::Vector3>> path);
    Character& SetPath(std::vector<engine::Vector3> path);
    Character& SetFollow(engine::Transform& target);

    // ---- turning ----
    Character& FlipCharacter();
    Character& Rotate() { return FlipCharacter(); }
    int Direction() const { return m_Direction; }

    // ---- parts and drawing ----
    engine::Ref<engine::Transform> GetLimb(Limbs limb) const;
    engine::Ref<engine::SpriteRenderer> GetSpriteRenderer(Limbs limb) const;
    void SetOrderInLayer(int layer, LayerDirection layerDirection = LayerDirection::Min);
    // -1 is the controller the character was made with; bools survive the swap.
    Character& SetSkin(int id);
    Character& ClearStateMachine();
    // Throws InvalidOperationException when layer 0 plays no clip.
    engine::Ref<engine::anim::Clip> GetCurrentAnimationClip() const;

    // ---- animator verbs ----
    Character& Run();
    Character& StopRun();
    Character& Jump(bool value);
    Character& JumpVelocityUpdate(int velocity);
    Character& Sleep(bool state);
    Character& WakeUp();
    Character& SetRunSpeed(float Multiplier = 1);
    Character& YesAnim();
    Character& NoAnim();
    Character& SetTransitionToIdle(bool value);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    // ---- scene data and public reads ----
    std::vector<engine::Ref<engine::anim::RuntimeController>> Skins;
    std::vector<Limb> m_Limbs;
    engine::Ref<engine::anim::Animator> Animator;
    engine::Ref<engine::Transform> m_Root;
    engine::Ref<::AnimationEventHandler> AnimationEventHandler;
    engine::Ref<::FSM> StateViewer;
    bool IsPlay = false;
    float MoveSpeed = 0;
    bool IsMove = false;
    bool IsFollow = false;

protected:
    virtual void WhenFlipAction() {}
    virtual void BeforeMove();
    virtual void AfterMove();

    int m_Direction = 1;

private:
    void FaceTarget();
    void FaceFollowed();
    // Steps toward (x, y, own z); true once within the arrival distance in x and y.
    bool StepToward(engine::Vector3 point);

    engine::Action<> m_OnAnimComplete;
    std::shared_ptr<std::vector<engine::Vector3>> m_Path;
    engine::Ref<engine::Transform> m_TargetTransformPosition;
    engine::Vector3 m_TargetVectorPosition{};
    bool m_StopFollowAnimation = false;
    float m_xPosTargetPrevFrame = 0;
    bool m_HasPrevFollowX = false;
    float m_Accuracy = 0.01f;
    bool m_ClearAction = true;
    engine::Ref<engine::anim::RuntimeController> m_DefaultController;
    MoveType m_MoveType = MoveType::Walk;
};
