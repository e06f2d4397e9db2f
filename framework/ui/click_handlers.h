#pragma once
// Click bases that interface elements derive from, and the pivot helper.
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/ui/event_system.h"

namespace engine {
class RectTransform;
namespace ui {
class Selectable;
class Button;
class Toggle;
}  // namespace ui
}  // namespace engine

namespace Zell {

// A click on any interface element. A non-interactable selectable on the same
// object swallows the click.
class PointerClickBase : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    void OnPointerClick(engine::ui::PointerEvent& e) override;
    virtual void Click(engine::ui::PointerEvent* eventData = nullptr) = 0;

    void Awake() override;

protected:
    engine::Ref<engine::ui::Selectable> selectable;
};

// A click exposed as an event.
class PointerClickHandler : public PointerClickBase {
public:
    using ClickEvent = engine::SceneEvent<engine::ui::PointerEvent*>;

    // Adds the action to `click`; returns this handler so calls chain.
    PointerClickHandler& OnClick(ClickEvent::Listener action);
    void Click(engine::ui::PointerEvent* eventData = nullptr) override;
    void Fields(engine::FieldVisitor& v) override;

    ClickEvent click;
};

// A button's click, with the element's pivot centred and its animator on unscaled time.
class ButtonClickHandler : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    virtual void OnButtonClick() = 0;

    bool center_pivot = true;
    engine::Ref<engine::ui::Button> button;

protected:
    engine::RectTransform* rectTransform = nullptr;

private:
    bool m_Listening = false;
};

// A toggle's value change, set up like `ButtonClickHandler`.
class ToggleButton : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    virtual void OnValueChanged(bool val) = 0;

    // The toggle reports the change as usual.
    void SetToggle(bool param);

    engine::Ref<engine::ui::Toggle> toggle;
    bool center_pivot = true;

protected:
    engine::RectTransform* rectTransform = nullptr;

private:
    bool m_Listening = false;
};

class PauseButton : public ButtonClickHandler {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnButtonClick() override;

    bool pause = false;
};

class PauseToggleButton : public ButtonClickHandler {
public:
    void OnButtonClick() override;
};

struct LayoutRectUtils {
    // Moves the pivot to the centre without moving the element on screen.
    static void CenterPivot(engine::RectTransform* rt);
    // Component-wise product of all vectors, from (1, 1).
    static engine::Vector2 MultiplyV2(const std::vector<engine::Vector2>& vectors);
};

}  // namespace Zell
