/*
 * Couples photos and controller through events: a photo publishes its taps and listens for hint
 * events, while the controller keeps the list of photos still to find and the single hint routine.
 * The mission step starts the controller and hears of the end through an event as well.
 * GrandmotherPhoto takes its hiding kind from the InteractiveObjectPosition it was given, so the
 * kind follows the place instead of being stored twice.
 */
#pragma once
// GrandMa's photo search: the photos blown out of the small album lie at
// hiding places of the room (the tube search's kinds); the controller
// scatters them, runs the search and its hints, and the step waits for it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"
#include "game/quests/grandpa/tube_search.h"

namespace engine {
class SceneObject;
namespace ui {
class Graphic;
}
}  // namespace engine

class GrandmotherPhoto : public ActionItemBase {
public:
    void Action() override;
    void SetTypePosition(engine::Ref<InteractiveObjectPosition> place);
    // A photo given no place counts as lying in plain sight.
    InteractiveObjectPosition::PositionType TypePosition() const;
    void ActivateOk();
    float ScaleInNightstand() const { return m_ScaleInNightstand; }
    bool NeedCollect() const { return m_NeedCollect; }
    void SetNeedCollect(bool value) { m_NeedCollect = value; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_HelperSilhouette;
    float m_ScaleInNightstand = 0.2f;
    float m_ScaleUnderObjects = 0.4f;
    engine::Ref<engine::ui::Graphic> m_PhotoInUI;
    engine::Ref<engine::SceneObject> m_OKImage;
    // True until the photo is tapped during the search; TapPhoto and the hints both depend on it.
    bool m_NeedCollect = true;
    // Filled by SetTypePosition when the photos are scattered; Fields doesn't list it.
    engine::Ref<InteractiveObjectPosition> m_PhotoPosition;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void HelperCall(const EventsContainer::OnHelperCall<GrandmotherPhoto>& record);
    void HelperOff(const EventsContainer::OnHelperOff<GrandmotherPhoto>& record);
};

class PhotoPosition : public engine::Behaviour {};

class GrandmotherPhotoController : public engine::Behaviour {
public:
    static engine::Ref<GrandmotherPhotoController> instance;

    void ScatterPhotos();
    void StartMinigame();
    void ReloadCoroutine(engine::Routine&& routine);
    bool MinigameIsStarted() const { return m_MinigameIsStarted; }
    int ReactionCount() const { return m_ReactionCount; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    // Doubles as the remaining count: Collected erases found photos, and the search ends when the
    // list is empty.
    std::vector<engine::Ref<GrandmotherPhoto>> m_Photos;
    std::vector<engine::Ref<InteractiveObjectPosition>> m_PhotosPosition;
    float m_TimeDelayForHelp = 4;
    // Used up from front to back by Helper, one entry per hint.
    std::vector<std::string> m_VoiceHelp;
    bool m_MinigameIsStarted = false;
    Zell::Audio::PlayingSoundPtr m_Voice;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void TapPhoto(const EventsContainer::OnTapGrandmatherPhoto& record);
    void Collected(engine::Ref<GrandmotherPhoto> photo);
    void StopHelper();
    engine::Routine Helper();

    engine::RoutineHandle m_Helper;
    // Counts accepted taps; every third one, starting with the first, gets a voice line.
    int m_ReactionCount = 0;
};

class GrandmotherMissionSearch : public MissionBase {
public:
    void Mission() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Complete(const EventsContainer::OnCompleteSearchPhoto&);
};
