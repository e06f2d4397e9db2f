#pragma once
// The house map: one button per family member that opens its day quest while
// it is awake and its sleep scene while it rests. Until Tibby Star's first
// quest is done only her button reacts, so a first-time child cannot get lost.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "framework/scenes/scenes.h"
#include "game/frame/family.h"
#include "game/frame/items.h"

namespace Zell_Tutorials {
class FingerTutorial;
}

namespace engine {
class Sprite;
class SpriteRenderer;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine

class MapCharacter : public ActionItemBase {
public:
    Enums::Characters Character() const { return m_Character; }
    static Enums::Characters LastClickedCharacter() { return m_LastClickedCharacter; }

    // Reads the rest state and shows the matching face and sleep sign.
    void UpdateData();
    Zell::Scenes GetActiveScene();
    Enums::CharacterMission GetTypeMission();
    void Action() override;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;

    Enums::Characters m_Character = Enums::Characters::TibbyStar;
    Zell::Scenes m_MainQuest = Zell::Scenes::MainMenu;
    Zell::Scenes m_SleepQuest = Zell::Scenes::MainMenu;
    Enums::CharacterMission m_Mission = Enums::CharacterMission::Default;
    engine::Ref<engine::SpriteRenderer> m_Face;
    engine::Ref<engine::Sprite> m_AwakeFace;
    engine::Ref<engine::Sprite> m_DreamFace;
    engine::Ref<engine::SceneObject> m_Zzz;
    engine::Ref<engine::Transform> m_Handler;
    float m_StartHandlerScaleX = 1;

    // For the whole run: steers the hint away from the member played last.
    static Enums::Characters m_LastClickedCharacter;

private:
    engine::tween::Tween m_Punch;
};

class WindowInHouse : public engine::Behaviour {
public:
    void SetActive(bool value);
    void SetPause(bool value);
    void Blink();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    engine::Ref<engine::SpriteRenderer> m_Window;
    engine::Ref<engine::Sprite> m_LightOnWindow;
    engine::Ref<MapCharacter> m_Character;
    engine::Ref<engine::anim::Animator> m_Animator;
};

class HouseOnMap : public ActionItemBase {
public:
    void Activate();
    void Action() override;
    void SetPause(bool value);
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<WindowInHouse>> m_WindowsInHouse;
    bool m_Active = false;
};

namespace Game::Quest::Map::Scripts {

// The windows blink one after another, then rest, endlessly.
class BlinkAnimation : public engine::Behaviour {
public:
    void ActivateEffect();
    void Deactivate();
    void Fields(engine::FieldVisitor& v) override;
    void OnDisable() override;

    std::vector<engine::Ref<WindowInHouse>> _blinkElements;
    float _interval = 0.2f;
    float _delayForRepeat = 5;
    float _delayAtStart = 1;
    engine::tween::Sequence _sequence;
};

}  // namespace Game::Quest::Map::Scripts

// The greeting, then a looping hint line with silence before each playing;
// the hint finger is due a few seconds after the hint line starts.
class VoiceInMap : public engine::Behaviour {
public:
    void EnableVoice();
    void ActivateVoiceHelp();
    void VoiceHelpPause();
    void VoiceHelpPlay();

    void Fields(engine::FieldVisitor& v) override;
    void OnDisable() override;

    float _timeForFirstHelp = 3;
    float m_TimeToHelp = 7;
    Zell::Audio::PlayingSoundPtr m_PlayingSound;
    engine::tween::Tween m_Voice;
    bool m_IsReadyActivateVoiceHelp = true;
    Zell::Audio::PlayingSoundPtr m_VoiceHelp;
    bool _isFirstHelp = true;
    engine::Event<> OnVoiceHelperStart;

private:
    engine::Routine HelpLine();
    bool HelpLinePlaying() const;

    engine::tween::Tween m_HelperCall;
    engine::RoutineHandle m_HelpLine;
};

class CharacterButtonController : public engine::Behaviour {
public:
    void SetInteractable(bool value);
    // Shows the hint finger once per scene, never on the grandparents or the member played last.
    void VoiceInMap_OnVoiceHelperStart();
    void SetPauseAnimation(bool pause);
    // Each button refreshes its state, face and sleep sign.
    void ReloadButtons();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    std::vector<engine::Ref<MapCharacter>> m_Characters;
    engine::Ref<VoiceInMap> m_VoiceInMap;
    std::vector<engine::Ref<HouseOnMap>> m_HousesOnMap;
    engine::Ref<Game::Quest::Map::Scripts::BlinkAnimation> _blinkAnimation;
    std::shared_ptr<Zell_Tutorials::FingerTutorial> m_TutorialFinger;
    const engine::Vector3 m_FingerOffset{0, 0.2f, 0};

private:
    engine::tween::Tween m_HousesCall;
    engine::Action<> m_HintListener;
};
