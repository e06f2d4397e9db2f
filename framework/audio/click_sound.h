#pragma once
// The click sound of buttons, with a short vibration.
#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace Zell {

class ButtonClickSound : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    // The settings' click sound in the FX group (heard also while paused), then 20 ms of vibration.
    static void Play();

    void OnPointerClick(engine::ui::PointerEvent& e) override;
};

}  // namespace Zell
