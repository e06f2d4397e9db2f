#pragma once
// The washing machine's close-up panel: the wished programme is stepped to
// with two arrows, then the dial turned to the wished number, then the power
// button pressed; the room's machine mirrors each setting.
#include <optional>
#include <string>
#include <vector>

#include "engine/events/action.h"
#include "engine/events/scene_event.h"
#include "engine/reflect/enum_info.h"
#include "game/frame/items.h"

namespace engine {
class Sprite;
class SpriteRenderer;
class Transform;
class WorldText;
namespace anim {
class Animator;
}
}  // namespace engine

class WashTypeSwitcher : public WorldSpaceButton {
public:
    void Fields(engine::FieldVisitor& v) override;
    engine::SceneEvent<> OnClicked;

protected:
    void OnClick() override;
};

class ClothesTypeSwitcher : public WorldSpaceButton {
public:
    // The panel's dial arrow.
    static engine::Event<engine::Ref<engine::Transform>> OnSwitchClicked;
    void Fields(engine::FieldVisitor& v) override;
    engine::Ref<engine::Transform> m_arrow;

protected:
    void OnClick() override;
};

class WashMinigame : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(WashType, (First, 0), (Second, 1), (Third, 2), (Four, 3), (Five, 4), (Six, 5), (Seven, 6))
    ENGINE_NESTED_ENUM(MiniGameState, (WashType, 0), (ClothType, 1), (PowerOn, 2))

    void OpenMinigame(engine::Action<> onMinigameComplete);
    // Wired to the arrows; only while the programme is chosen.
    void SwitchWashTypeToLeft();
    void SwitchWashTypeToRight();
    // Wired to the power button; only once the dial is right, and once.
    void PowerOn();
    void GenerateClothesType();

    MiniGameState State() const { return m_currentMinigameState; }
    WashType Programme() const { return m_washType; }
    WashType WishedProgramme() const { return m_needWashType; }
    int Dial() const { return m_currentClothTypeIndex; }
    int WishedDial() const { return m_needClothTypeIndex; }
    bool isComplete = false;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_minigamePanel;
    engine::Ref<engine::SpriteRenderer> m_currentWashTypeIcon;
    std::vector<engine::Ref<engine::Sprite>> m_washTypeIcons;
    engine::Ref<engine::SceneObject> m_needWashTypeIcon;
    engine::Ref<engine::WorldText> m_missionText;
    engine::Ref<engine::anim::Animator> m_cloudAnimator;
    engine::Ref<engine::SpriteRenderer> m_powerOnButton;
    engine::Ref<engine::Sprite> m_powerOnGreenButton;
    engine::Ref<engine::SpriteRenderer> m_powerOnHelper;
    engine::Ref<engine::SceneObject> m_clothTypeSwitcherBtn;
    engine::Ref<engine::SceneObject> m_washTypeSwitcherBtn;
    engine::Ref<engine::SpriteRenderer> m_washTypeIconScene;
    engine::Ref<engine::Transform> m_arrowScene;
    engine::Ref<engine::SpriteRenderer> m_powerOnButtonScene;
    engine::Action<> OnMinigameComplete;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void TurnDial(engine::Ref<engine::Transform> arrow);
    void ShowProgramme();
    void CheckState();
    void Hint(const engine::Ref<engine::SceneObject>& target, std::optional<std::string> voice = std::nullopt);

    MiniGameState m_currentMinigameState = MiniGameState::WashType;
    WashType m_washType = WashType::First;
    WashType m_needWashType = WashType::Second;
    int m_currentClothTypeIndex = 1;
    int m_needClothTypeIndex = 2;
};
