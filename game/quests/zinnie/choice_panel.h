#pragma once
// The sliding panel of choice buttons, the buttons' game types, and Zinnie's
// scripted visit to the toilet behind its own curtain.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"

namespace engine {
class RectTransform;
class SpriteRenderer;
class Transform;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine
class Curtain;

// Registered as "ChoiсePanel" (with a Cyrillic es) for the scene files.
class ChoicePanel : public engine::Behaviour {
public:
    void Show();
    void Hide();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Image> m_FadePanel;
    float m_StartFadeAlpha = 1;
    float m_YShowPosition = 350;
    std::vector<engine::Ref<engine::ui::Button>> m_Buttons;
    std::string m_SoundShow = "choice";

protected:
    void Awake() override;

private:
    void SetInteractable(bool value);

    engine::Ref<engine::RectTransform> m_Transform;
    engine::Vector2 m_StartPosition{};
};

class ButtonPlay : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(Game, (None, 0), (Toy, 1), (Bubble, 2), (WC, 3))

    Game TypeGame() const { return m_TypeGame; }
    // Wired to the button's click.
    void Action();

    void Fields(engine::FieldVisitor& v) override;

    Game m_TypeGame = Game::None;
};

class GameWC : public engine::Behaviour {
public:
    static engine::Ref<GameWC> instance;

    GameWC& Play();
    GameWC& OnComplete(engine::Action<> action);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_WC;
    engine::Ref<engine::Transform> m_NearWC;
    engine::Vector2 m_WCPosition{};
    engine::Vector2 m_NearWCPosition{};
    engine::Ref<Curtain> m_WCCurtain;
    engine::Ref<engine::SpriteRenderer> m_Background;
    engine::Action<> m_OnComplete;

protected:
    void Awake() override;

private:
    engine::Vector2 m_StartPoint{};
    engine::Vector2 m_NearStartPoint{};
    engine::Vector3 m_CameraPosition{};
};
