#pragma once
// The house map: one button per family member that opens its day quest while
// it is awake and its sleep scene while it rests. Until Tibby Star's first
// quest is done only her button reacts, so a first-time child cannot get lost.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "framework/scenes/scenes.h"
#include "game/frame/family.h"
#include "game/frame/items.h"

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

class CharacterButtonController : public engine::Behaviour {
public:
    void SetInteractable(bool value);
    void SetPauseAnimation(bool pause);
    // Each button refreshes its state, face and sleep sign.
    void ReloadButtons();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    std::vector<engine::Ref<MapCharacter>> m_Characters;
    std::vector<engine::Ref<HouseOnMap>> m_HousesOnMap;
    // The map is usable once the scene starts; a scene whose opening is
    // guided by another control turns this off and sends SetInteractable itself.
    bool m_InteractableOnStart = false;

private:
    engine::tween::Tween m_HousesCall;
};
