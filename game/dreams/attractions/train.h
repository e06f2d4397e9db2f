#pragma once
// The train: its parts run back and forth between two end points along the
// track's slope, turning at each end to run back on the far side at 0.75 of
// the size and speed, behind the scenery. A tapped part lets off steam and
// speeds the whole train up for a while; the visitor cheers every 5 to 9 s.
#include <vector>

#include "engine/math/quat.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/attractions/attraction_base.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"

class TrainController;

class TrainInteractAction : public ActionItemBase {
public:
    void Action() override;
    bool IsActive = false;
};

class TrainPart : public engine::Behaviour {
public:
    static constexpr float kFarScale = 0.75f;

    void ActivateTrainPart();
    void Move(float speed);
    void FlipTrain();
    void ChangePathPoint();
    void ResetState();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    std::vector<engine::Ref<engine::Transform>> m_trainPath;
    int m_direction = 1;
    int m_currentPathPoint = 0;
    engine::Quat m_rotateTarget = engine::Quat::Identity();
    float m_scaleModifier = 1;
    engine::Ref<engine::anim::Animator> m_animator;
    engine::Ref<engine::Transform> m_leftEndPoint;
    engine::Ref<engine::Transform> m_rightEndPoint;
    engine::Ref<engine::Transform> m_mainBody;
    engine::Vector3 m_startPos{};
    engine::Quat m_startRot = engine::Quat::Identity();
    engine::Ref<TrainController> m_trainController;
    engine::Ref<TrainInteractAction> m_trainInteractAction;
};

class TrainController : public AttractionBase {
public:
    void Activate() override;
    void SetCharacterLayer(Character& character) override;
    void ProcessAttraction() override;
    void ResetAttraction() override;

    void SpeedUpTrain(const EventsContainer::OnClickTrainPart& e);
    void FlipTibby(float angle);

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool m_isActive = false;
    float moveSpeed = 1.5f;
    float m_speedModifier = 0;
    std::vector<engine::Ref<TrainPart>> m_trainParts;
    engine::tween::Tween m_characterFunTween;
    Zell::Audio::PlayingSoundPtr m_TrainSound;

private:
    void SetPitch(float pitch);
    engine::tween::Tween TweenModifier(float to);

    std::vector<engine::tween::Tween> m_speedUps;
};

// Authoring aid: lays out track points.
class PathCreater : public engine::Behaviour {
public:
    void CreatePoint();
    void Fields(engine::FieldVisitor& v) override;
    engine::Ref<engine::Transform> m_pathHolder;
};
