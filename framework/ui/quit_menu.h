#pragma once
// The quit dialogue on the back key, and a full-screen blocker that tells
// when it locks the canvas and when it is clicked.
#include <string>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/input/key_code.h"
#include "engine/ui/event_system.h"

namespace Zell {

class WarningPanel;

class QuitMenu : public engine::Behaviour {
public:
    void ShowQuitDialogue();
    void HideDialogue();

    void Fields(engine::FieldVisitor& v) override;

    std::string localizationKey = "quit_dialogue";
    std::string defaultMessage = "Do you want to quit ?";
    engine::Ref<WarningPanel> panel;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ProcessKey(engine::KeyCode key);
};

class CanvasBlocker : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    static engine::Event<bool>& OnCanvasLocked();
    static engine::Event<>& OnClick();

    void OnPointerClick(engine::ui::PointerEvent& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Zell
