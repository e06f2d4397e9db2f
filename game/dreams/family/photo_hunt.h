#pragma once
// Mom's photo hunt: one landscape of several, the camera swinging slowly over
// it and clouds drifting across the sky. Her thought cloud shows a photo of
// one spot; tapping that spot pops a polaroid of it off the screen and shows
// the next photo after a pause. The round's timer runs only while a photo is
// wanted. The end gives goblets for the share found and a score: the number
// found, or the seconds left times the photos when every one was found.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class SceneObject;
class Sprite;
class SpriteRenderer;
class Transform;
namespace ui {
class Image;
}
}  // namespace engine

// A spot of the landscape, invisible until found.
class MotherPhoto : public ActionItemBase {
public:
    const std::string& Key() const { return m_Key; }
    const engine::Ref<engine::Sprite>& Photo() const { return m_Photo; }
    void Action() override;
    // The polaroid pops up at the screen's left third and flies off at the bottom right.
    void MakePhoto();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    std::string m_Key;

private:
    engine::Ref<engine::Sprite> m_Photo;
    engine::tween::Sequence m_PhotoSeq;
};

class Location : public engine::Behaviour {
public:
    const std::vector<engine::Ref<MotherPhoto>>& PhotosInLocation() const { return m_PhotosInLocation; }
    const std::string& Key() const { return m_LocationKey; }
    void ActivateLocation();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_Location;
    std::vector<engine::Ref<MotherPhoto>> m_PhotosInLocation;
    std::string m_LocationKey;
};

class MotherMissionPhoto : public MissionBase {
public:
    using IntEvent = engine::SceneEvent<int>;

    // 3 with every photo found, else 2 or 1 at the golden and silver shares, else 0.
    static int GobletIndex(int found, int total, float silverShare, float goldenShare);
    // Every photo found: seconds left x found, truncated; else the number found.
    static int Score(int found, int total, float secondsLeft);

    void Mission() override;
    void SetPhotos(std::vector<engine::Ref<MotherPhoto>> photos) { m_Photos = std::move(photos); }
    void SetLocationKey(std::string key) { m_CurrentLocationKey = std::move(key); }
    void TapPhoto(const EventsContainer::OnTapMatherPhoto& e);
    void EndGame();

    int CountPoints() const { return m_CountPoints; }
    int GobletShown() const { return m_IndexOfGobles; }
    bool Ended() const { return m_Ended; }
    bool TimerStarted() const { return m_IsSkipVoice; }
    const engine::Ref<MotherPhoto>& CurrentPhoto() const { return m_CurrentPhoto; }
    const std::vector<engine::Ref<MotherPhoto>>& Photos() const { return m_Photos; }
    const std::string& LocationKey() const { return m_CurrentLocationKey; }

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    float m_TimeForGame = 30;
    engine::Ref<engine::SpriteRenderer> m_PhotoInCloud;
    float m_SilverGobletPointsNeed = 0.33f;
    float m_GoldenGobletPointsNeed = 0.66f;
    std::vector<engine::Ref<engine::Sprite>> m_GobletsSprite;
    std::vector<engine::Ref<engine::ui::Image>> m_Goblets;
    IntEvent m_OnPointUpdate;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void NextPhoto();
    void StartTimer();

    std::vector<engine::Ref<MotherPhoto>> m_Photos;
    engine::Ref<MotherPhoto> m_CurrentPhoto;
    int m_CountPoints = 0;
    int m_MaxCountPhoto = 0;
    int m_IndexOfGobles = 0;
    int m_Direction = 1;
    engine::tween::Tween m_CameraTween;
    engine::tween::Tween m_NextTween;
    std::string m_CurrentSceneName;
    std::string m_CurrentLocationKey;
    bool m_IsSkipVoice = false;
    bool m_Ended = false;
};

// Picks the landscape and hands its photos to the game step.
class InitLocation : public MissionBase {
public:
    void Mission() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<MotherMissionPhoto> m_Mission;
    std::vector<engine::Ref<Location>> m_Location;
};

class MovableCloud : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    float m_Speed = 1;
    float m_RangeSpeed = 0.3f;
    bool m_IsMove = false;
};

// The sky: a pool of clouds let out one every 5 s at a random height; a cloud
// that reaches the spawner's trigger goes back to the pool.
class CloudSpawner : public engine::Behaviour {
public:
    int Idle() const { return static_cast<int>(m_CloudPool.size()); }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    engine::Ref<MovableCloud> m_CloudTemplate;
    int m_CountCloudInPool = 20;
    engine::Ref<engine::Transform> m_MaxSpawnPosotionY;
    engine::Ref<engine::Transform> m_MinSpawnPosotionY;

private:
    engine::Routine Spawn();

    std::deque<engine::Ref<MovableCloud>> m_CloudPool;
    engine::RoutineHandle m_SpawnRoutine;
};
