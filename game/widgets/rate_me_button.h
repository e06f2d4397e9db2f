#pragma once
// The rate-me button of the end panels and the rate-me module's calls as the panels use them.
#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/ui/event_system.h"

namespace RateMeSeam {
// A positive rating has been recorded (the module's saved count).
bool Positive();
// RateMeModule::ShowDialogue(true, true, false).
void ShowDialogue();
// Raised when the module's dialogue closes, whatever the answer.
engine::Event<>& OnCloseDialogue();
}  // namespace RateMeSeam

class RateMeButton : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    static void AddOnRateMeButtonPress(const engine::Action<>& handler);
    static void RemoveOnRateMeButtonPress(const engine::Action<>& handler);
    static engine::Event<>& OnRateMeButtonPress();

    void OnPointerClick(engine::ui::PointerEvent& e) override;

protected:
    void Start() override;
};
