/*
 * Declares the behaviours of the rating panel and the static events that join them, so stars,
 * buttons and outside code need no references to one another. Scene settings come in through
 * Fields, and the engine callbacks do the wiring as objects wake, enable and disable.
 */
#pragma once
// The pieces of the rate-me panel: stars, the rate and close buttons, the
// panel itself (an ordered view) and its text.
#include <string>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/ui/event_system.h"
#include "framework/ui/click_handlers.h"
#include "framework/ui/ordered_views.h"

namespace engine {
namespace anim {
class Animator;
}
namespace ui {
class Image;
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace RateMePlugin {

class StarScript : public engine::Behaviour, public engine::ui::IPointerDown {
public:
    // About 0.39, the opacity of an unlit star; a lit one gets 1.
    static constexpr float dimAlpha = 100.0f / 255.0f;
    // (positive, the pressed star's world x)
    static engine::Event<bool, float>& OnStarClicked();

    void OnPointerDown(engine::ui::PointerEvent& e) override;
    void CheckIfActive(bool positive, float value);
    void SetActive(bool active);
    void Fields(engine::FieldVisitor& v) override;

    // Sent along with each press of this star; StarScript and RateButtonScript receive it but do
    // not use it.
    bool positive = false;
    // Found in Awake on the same object; without it the star still sends presses but shows no
    // change.
    engine::Ref<engine::ui::Image> starImage;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

class RateButtonScript : public engine::Behaviour {
public:
    static engine::Event<>& OnRateClicked();

    void OnClick();
    void OnStar(bool positive, float value);
    void Fields(engine::FieldVisitor& v) override;

    // Makes the button usable without a star press and counts its clicks as positive.
    bool ignoreStars = false;
    engine::Ref<engine::anim::Animator> animator;
    engine::Ref<engine::ui::Button> btn;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

class CloseButton : public Zell::PointerClickBase {
public:
    static engine::Event<>& OnClose();
    void Click(engine::ui::PointerEvent* eventData = nullptr) override;
};

class PanelScript : public engine::Behaviour, public Zell::IOrderedView {
public:
    static constexpr float backgroundAlpha = 100.0f / 255.0f;

    void OnVisibilityChanged(bool visible) override;
    void Fields(engine::FieldVisitor& v) override;

    // Read when the panel is enabled, so a later change counts from the next enable.
    int order = 0;
    engine::Ref<engine::ui::Image> background;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class TextScript : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    std::string localizationKey = "zell_rateme_dialogue";

protected:
    void OnEnable() override;
};

}  // namespace RateMePlugin
