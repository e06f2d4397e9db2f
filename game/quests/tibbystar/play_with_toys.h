/*
 * Declares the play step, the chair and the props, along with two free functions that read Tibby's
 * state for them. The step is driven by events: OnPickToys starts a play and OnProgressBarComplete
 * ends the step. Its private methods are the stages of one play, started from tween and animation
 * callbacks and not called in a row.
 */
#pragma once
// Tibby Star plays with the toys she wishes for until the bar is full; the
// chair she can be sent to and back from, and the room's tappable props.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/fsm.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class SpriteRenderer;
class Transform;
namespace anim {
class Animator;
}
namespace physics2d {
class Collider;
}
}  // namespace engine

class BezierCurve;
class TibbyStarToys;

class TibbyStarMissionPlayWithToys : public MissionBase {
public:
    // In percent of the bar: at 25, four plays fill it.
    int m_StepProgressPlayingToys = 25;
    float m_TimeDelayForHelp = 10;
    engine::Ref<TibbyStarToys> m_Plane;
    std::vector<engine::Ref<BezierCurve>> m_Curves;
    // Points of all curves in one list, filled at the first plane play.
    std::vector<engine::Vector3> m_Path;
    engine::Ref<engine::SpriteRenderer> m_ToyInCloud;
    // True from an accepted pick until the toy is on its way back or the plane takes off; picks in
    // between are refused.
    bool m_IsPlaying = false;

    void Mission() override;
    void PickToys(const EventsContainer::OnPickToys& record);
    void ProgressComplete(const EventsContainer::OnProgressBarComplete& record);

    void Fields(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Hint();
    void Play(engine::Ref<TibbyStarToys> toy);
    void SpawnToy(engine::Ref<TibbyStarToys> toy);
    void SitPlayComplete(engine::Ref<TibbyStarToys> toy);
    void PlaneStart(engine::Ref<TibbyStarToys> toy);
    void BuildPath();
    static bool BarFull();

    // Where the current toy was taken from, kept for the heart at the end of play.
    engine::Vector3 m_HeartPoint{};
    // Kept so that PlaneStart can finish the growth before the plane leaves her hand.
    engine::tween::Tween m_InHandTween;
};

class Chair : public ActionItemBase {
public:
    engine::Ref<engine::Transform> m_Target;
    engine::Ref<engine::Transform> m_SitTarget;
    engine::Ref<engine::physics2d::Collider> m_ChairCollider;
    engine::Ref<engine::physics2d::Collider> m_StartTibbyPositionCollider;
    // Overwritten each time she sets off for the chair, so the way back ends where she last stood.
    engine::Vector2 m_TibbyStartPosition{};

    void Action() override;
    void MoveCharacterToChair();
    void MoveCharacterToStart();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
};

class TSFunAnimation : public ActionItemBase {
public:
    void Action() override;
};

class TSFish : public ActionItemBase {
public:
    engine::Ref<engine::anim::Animator> m_Animator;

    void Action() override;
    void Fields(engine::FieldVisitor& v) override;
};

class Lamp : public ActionItemBase {
public:
    void Action() override;
    void HelperCall(const EventsContainer::OnHelperCall<Lamp>& record);
    void HelperDisable(const EventsContainer::OnHelperOff<Lamp>& record);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::tween::Tween m_HelperTween;
};

// Her state as her mirror shows it (None without her).
Enums::TibbyState TibbyStateNow();
Enums::TibbyState TibbyNextState();
