/*
 * Plays the configured click sound and a short vibration together, either when the UI reports a
 * pointer click on the component or when code calls the static method, which needs no instance.
 */
#include "framework/audio/click_sound.h"

#include "engine/core/component_registry.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/audio_group.h"
#include "framework/core/zell_settings.h"
#include "framework/services/vibration.h"

namespace Zell {

ENGINE_COMPONENT(ButtonClickSound, "Zell::ButtonClickSound");

void ButtonClickSound::Play() {
    Audio::AudioControllerBase::Play(ZellSettings::settings().click_btn_sound)
        .Group(Audio::AudioGroupSettings::FX)
        .IgnorePause(true)
        .Start();
    Vibration::Vibrate(20);
}

void ButtonClickSound::OnPointerClick(engine::ui::PointerEvent&) {
    Play();
}

}  // namespace Zell
