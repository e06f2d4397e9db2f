/*
 * Ties a settings toggle to the live audio and vibration state, and feeds random integers to
 * animators. The toggle reads its setting on every enable, and a change of the toggle travels back
 * to the same setting. The `active` flag keeps the two directions apart: it is down while code
 * sets the toggle, so showing a state does not apply it.
 */
#include "framework/audio/audio_components.h"

#include "engine/anim/animator.h"
#include "engine/platform/app.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/ui/selectable.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "framework/services/vibration.h"

namespace Zell::Audio {

ENGINE_COMPONENT(AudioToggle, "Zell::Audio::AudioToggle");

void AudioToggle::Fields(engine::FieldVisitor& v) {
    ToggleButton::Fields(v);
    v("ToggleType", ToggleType);
}

void AudioToggle::Awake() {
    // The object is switched off and the base Awake skipped, so a retired or unsupported toggle is
    // not set up at all.
    if (ToggleType == Toggles::MusicDeprecated ||
        (ToggleType == Toggles::Vibro && !Vibration::IsAllowPlatform(engine::App::Platform()))) {
        GetSceneObject().SetActive(false);
        return;
    }
    ToggleButton::Awake();
}

void AudioToggle::OnEnable() {
    SetValues();
}

void AudioToggle::SetValues() {
    // Must drop before SetToggle and rise after it: a change raised in between would otherwise be
    // written back as if the player had made it.
    active = false;
    bool off = false;
    switch (ToggleType) {
        case Toggles::Sounds:
            // Counts as off at exactly 0. At a main volume of 0.3 the toggle shows "not muted".
            off = AudioControllerBase::GetVolume() == 0.0f;
            break;
        case Toggles::Vibro:
            off = !Vibration::IsEnabled();
            break;
        case Toggles::FX:
            off = AudioController::GetGroup(StreamGroup::FX).IsMuted();
            break;
        case Toggles::Music:
            off = AudioController::GetGroup(StreamGroup::MUSIC).IsMuted();
            break;
        case Toggles::Voice:
            off = AudioController::GetGroup(StreamGroup::VOICE).IsMuted();
            break;
        default:
            break;
    }
    SetToggle(off);
    active = true;
}

void AudioToggle::OnValueChanged(bool param) {
    if (!active) return;
    switch (ToggleType) {
        case Toggles::Sounds:
            AudioControllerBase::Mute(param, true);
            break;
        case Toggles::Vibro:
            // Vibration takes "enabled" where the toggle means "off", hence the negation.
            Vibration::SetEnabled(!param, true);
            break;
        case Toggles::FX:
            AudioController::GetGroup(StreamGroup::FX).Mute(param, false);
            break;
        case Toggles::Music:
            AudioController::GetGroup(StreamGroup::MUSIC).Mute(param, false);
            break;
        case Toggles::Voice:
            AudioController::GetGroup(StreamGroup::VOICE).Mute(param, false);
            break;
        default:
            break;
    }
}

}  // namespace Zell::Audio

namespace Zell::Utility {

ENGINE_STATE_BEHAVIOUR(RandomStateAnimator, "Zell::Utility::RandomStateAnimator");

void RandomStateAnimator::Fields(engine::FieldVisitor& v) {
    v("intFieldName", intFieldName);
    v("elementCount", elementCount);
}

void RandomStateAnimator::OnStateEnter(engine::anim::Animator& animator, const engine::anim::StateInfo&,
                                       int) {
    SetRandom(animator);
}

void RandomStateAnimator::OnStateMachineEnter(engine::anim::Animator& animator, int) {
    SetRandom(animator);
}

void RandomStateAnimator::SetRandom(engine::anim::Animator& animator) const {
    // The upper bound is exclusive: an elementCount of 2 gives 0 or 1.
    animator.SetInteger(intFieldName, engine::Random::Range(0, elementCount));
}

}  // namespace Zell::Utility
