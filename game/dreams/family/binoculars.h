#pragma once
// Dad's binoculars dream: the player swipes the view over a landscape while a
// radar shows where its hidden targets lie from the centre of the view. A
// target close enough to the centre is found: the view glides onto it and its
// book entry unlocks. The game ends once, when the last target is found or
// the round's time runs out, scored from the share found and the time left.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/mission_base.h"

class CameraObserve;
namespace engine {
class RectTransform;
namespace ui {
class Image;
}
}  // namespace engine

namespace Dreams::Dad {

class RadarPoint : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::RectTransform> RadarPointRect;
    engine::Ref<engine::RectTransform> SignalPointRect;
};

class Target : public engine::Behaviour {
public:
    const std::string& Key() const { return m_KeyForContentBook; }
    // The ring's image comes with the ring.
    void SetRadarPoint(const engine::Ref<engine::RectTransform>& point, const engine::Ref<engine::RectTransform>& ring);
    // Every 3 s the ring grows to 8 and fades out.
    void EnableSignal();
    // At `angle` degrees, `distance` clamped to 0..maximum from the radar's centre.
    void ShowPointOnRadar(float angle, float distance, float maximum);
    void DisablePoint();
    const engine::Ref<engine::RectTransform>& Point() const { return m_RadarPoint; }

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    bool Visited = false;
    std::string m_KeyForContentBook;

private:
    engine::Ref<engine::RectTransform> m_RadarPoint;
    engine::Ref<engine::RectTransform> m_RadarSignalPoint;
    engine::Ref<engine::ui::Image> m_RadarSignalImage;
    engine::tween::Sequence m_RadarPointSeq;
};

class BinocularsLocation : public engine::Behaviour {
public:
    const std::vector<engine::Ref<Target>>& GetTargetPoints() const { return m_Targets; }
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<Target>> m_Targets;
};

class BinocularsMission : public MissionBase {
public:
    static constexpr float kRoundSeconds = 30;
    static constexpr const char* kBestSuffix = "Score";

    // (found / total + seconds left / 30) x 50, truncated; no targets count as none found.
    static int Score(int found, int total, float secondsLeft);

    void Mission() override;
    void Camera_OnStartSwipe();
    void Camera_OnCompleteSwipe();
    // Ends the game; only the first call counts.
    void CompleteDetection();

    int Index() const { return m_Index; }
    bool Completed() const { return m_CompleteDetection; }
    const std::vector<engine::Ref<Target>>& Targets() const { return m_Targets; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<CameraObserve> m_Camera;
    std::vector<engine::Ref<BinocularsLocation>> m_Locations;
    engine::Ref<engine::RectTransform> m_Arrow;
    float m_ArrowSpeedRotate = 1;
    float m_MaxAnchorDist = 50;
    float m_DistanceMultiplier = 2;
    engine::Ref<RadarPoint> m_RadarPoint;
    float m_DetectionDist = 2;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void InitLocation();
    void InitTargets();
    engine::Routine Radar();
    void Detect();
    void Found();
    void StartTimer();

    std::vector<engine::Ref<Target>> m_Targets;
    int m_Index = 0;
    bool m_CompleteDetection = false;
    bool m_TimerStarted = false;
    bool m_Listening = false;
    Zell::Audio::PlayingSoundPtr m_Speaker;
    Zell::Audio::PlayingSoundPtr m_LocatorSound;
    std::string m_ScaneName;
};

}  // namespace Dreams::Dad
