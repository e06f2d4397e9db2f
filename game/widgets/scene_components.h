#pragma once
// Small components that scenes carry: pointer events as scene events, a
// button that presses itself, an attention pulse, a logo per language, a
// camera flash, an object hidden until a key is saved, and editing aids.
#include <string>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/input/key_code.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "framework/localization/languages.h"
#include "game/frame/layer_controller.h"

namespace engine {
class Sprite;
class SpriteRenderer;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine
namespace Zell::SceneManagement {
class GoToSceneButton;
}

// Collider pointer callbacks, ignored while the pointer is over the interface.
class MouseEvents : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnColliderPointerUp() override;
    void OnColliderPointerDown() override;
    void OnColliderPointerEnter() override;
    void OnColliderPointerExit() override;
    void OnColliderPointerOver() override;
    void OnColliderPointerUpAsButton() override;
    void OnColliderPointerDrag() override;

    engine::SceneEvent<> OnMouseUpEvent;
    engine::SceneEvent<> OnMouseDownEvent;
    engine::SceneEvent<> OnMouseEnterEvent;
    engine::SceneEvent<> OnMouseExitEvent;
    engine::SceneEvent<> OnMouseOverEvent;
    engine::SceneEvent<> OnMouseUpAsButtonEvent;
    engine::SceneEvent<> OnMouseDragEvent;

private:
    static void Raise(engine::SceneEvent<>& e);
};

namespace Game::Scripts {

class AutoClickButtonAfterTime : public engine::Behaviour {
public:
    void ResetTimer();
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDestroy() override;

    float _delay = 5;
    engine::Ref<Zell::SceneManagement::GoToSceneButton> _goToSceneButton;
    engine::Ref<engine::ui::Button> _button;

private:
    engine::Routine StartTimer();
    void StopTimer();

    engine::RoutineHandle m_Timer;
};

namespace Common {

class Scaling : public engine::Behaviour {
public:
    void StartScale();
    void StopScale();
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    engine::Vector3 _scaleOffset{};
    float _delayToStart = 1;
    float _duration = 0.5f;
    float _interval = 2;
    int _intervalLoopCounts = 4;
    engine::tween::LoopType _intervalLoopType = engine::tween::LoopType::Yoyo;
    bool _playOnStart = false;
    engine::Vector3 _startScale{1, 1, 1};
    engine::tween::Sequence _scaleSequence;
};

}  // namespace Common
}  // namespace Game::Scripts

class LocalizationLogo : public engine::Behaviour {
public:
    void ChangeSprite(Languages::Language language);
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::ui::Image> _logoImage;
    engine::Ref<engine::Sprite> _defaultSprite;
    engine::Ref<engine::Sprite> _russianSprite;
    Languages::Language current_lang{};
};

class PhotoEffect : public engine::Behaviour {
public:
    void Play(float duration);
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
};

namespace TibbyManor {

class DisableIfHasntSavedKey : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    std::string SavedKey;
};

}  // namespace TibbyManor

// Editing aid: applies its settings when they are changed, never while the game runs.
class LayersInspector : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnValidate();

    int m_Layer = 0;
    LayerController::LayerDirection m_LayerDirection = LayerController::LayerDirection::Min;
    std::string m_SortingLayer = "Default";
    bool m_ChangeColor = false;
    engine::Color m_Color = engine::Color::White();
};

// Reacts to nothing in this game; kept for the scenes that carry it.
class StandaloneBuildHotkey : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;

    engine::KeyCode m_KeyCode = engine::KeyCode::H;
    bool m_Press = false;
    engine::SceneEvent<> OnFirstPress;
    engine::SceneEvent<> OnSecondPress;
};
