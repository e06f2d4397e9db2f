#pragma once
// The bedroom a family member sleeps in after its quest: the quest's sleep
// flag becomes a rest stamp, the dream buttons pop up, a marker follows the
// rest, and when the rest is over the member wakes and the map opens. The
// rest itself lives in the save data, so it runs on outside the scene.
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/time/date_time.h"
#include "engine/time/time_span.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "framework/scenes/scenes.h"
#include "game/frame/family.h"

class Character;

namespace engine {
class Camera;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine

namespace SleepScene {

class TimerUI : public engine::Behaviour {
public:
    // 0 at the start position, 1 at the end; clamped.
    void SetIndicator(float t);
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_Indicator;
    engine::Ref<engine::Transform> m_StartPosition;
    engine::Ref<engine::Transform> m_EndPosition;
};

// Puts on Tibby Star the pyjamas chosen in her quest.
class TibbySleepSkin : public engine::Behaviour {
public:
    void Start() override;
};

}  // namespace SleepScene

class SleepController : public engine::Behaviour {
public:
    static Enums::Characters CharacterDreams() { return m_CharacterDreams; }
    static Enums::Characters m_CharacterDreams;

    bool PrevSceneIsQuest() const;
    void DisplayDreams();
    void HideDreams();
    void TimerUpdate();
    void TimeComplete();
    // Wakes the member early (bound to a control of the scene).
    void WakeUp();
    bool TimerComplete() const { return m_TimerComplete; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    float m_Delay = 0;
    Zell::Scenes m_PrevScene = Zell::Scenes::MainMenu;
    float m_DelayIfPrevScene = 0;
    Enums::Characters m_CharacterEnum = Enums::Characters::TibbyStar;
    engine::Ref<Character> m_Character;
    engine::Ref<SleepScene::TimerUI> m_TimerUI;
    std::vector<engine::Ref<engine::anim::Animator>> m_Buttons;
    float m_AnimDuration = 1;
    float m_DelayWakeUp = 20;

private:
    engine::Routine WakeUpVoices();

    engine::TimeSpan m_RestartTime;
    engine::DateTime m_SaveTime;
    bool m_TimerComplete = false;
    bool m_Started = false;
    engine::tween::Sequence m_AnimSequence;
    engine::tween::Tween m_DreamsTween;
    engine::tween::Tween m_SwitchToSceneTween;
    engine::tween::Tween m_VoiceTween;
    Zell::Audio::PlayingSoundPtr m_Voice;
};

// A bedroom two members share: the second one sleeps too when resting, and
// the camera frames both. Runs after the room's SleepController.
class TwoCharactersLogic : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(CameraDir, (Left, -1), (Right, 1))

    void InitAdditionalCharacter();
    void InitCamera();

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Ref<engine::Camera> m_Camera;
    CameraDir m_CameraDirection = CameraDir::Left;
    engine::Ref<Character> m_AdditionalCharacter;
    Enums::Characters m_AddCharacterEnum = Enums::Characters::Dad;
    Enums::Characters m_MainCharacterEnum = Enums::Characters::Dad;
    engine::Ref<SleepController> m_SleepController;

private:
    engine::tween::Sequence m_CameraAnimSequence;
};

// A dream button's scene switch.
class LoadScene : public engine::Behaviour {
public:
    void GoToScene();
    void Fields(engine::FieldVisitor& v) override;

    Zell::Scenes m_Scene = Zell::Scenes::None;
};
