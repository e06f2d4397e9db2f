#pragma once
// The rate-me button of the end panels and the calls it makes into the
// rate-me module, which lands later: until then the module's side is a seam.
#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/ui/event_system.h"

// Forwards to RateMePlugin::RateMeModule once it is in the tree.
namespace RateMeSeam {
// RateMeModule::positive.
bool Positive();
// RateMeModule::ShowDialogue(true, true, false).
void ShowDialogue();
// RateMeModule::OnCloseDialogue; raised by nothing until the module lands.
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
