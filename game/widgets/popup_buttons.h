#pragma once
// A small radial menu of world-space buttons: the selector opens a ring of
// pop-up buttons around itself, each raises its scene event when tapped, and
// the owning step closes the ring again.
#include <vector>

#include "engine/events/action.h"
#include "engine/events/scene_event.h"
#include "engine/tween/tween.h"
#include "game/frame/items.h"

namespace engine::anim {
class Animator;
}

class PopUpButton : public WorldSpaceButton {
public:
    void SetFloat(float value);
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Ref<engine::anim::Animator> m_animator;
    bool clickAllowed = false;
    engine::SceneEvent<> OnClicked;

protected:
    void OnClick() override;
};

class PopUpButtonsSelector : public WorldSpaceButton {
public:
    void ShowMenu();
    void HideMenu(engine::Action<> OnComplete = nullptr);
    void SetButtonsPosition();
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    bool clickAllowed = false;
    float m_distanceFromCentre = 0;
    std::vector<engine::Ref<PopUpButton>> m_buttons;
    float m_showDuration = 2;

protected:
    void OnClick() override;
};

// Sets the button's clickability and tweens its scale to 0.8 (show) or 0.
engine::tween::Tween ShowUIBtn(PopUpButton& button, float duration, bool show);
