#pragma once
// The settings toggle for sound, vibration and group mutes, and an animator
// state behaviour that draws a random integer.
#include <cstdint>
#include <string>

#include "engine/anim/state_behaviour.h"
#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"
#include "framework/ui/click_handlers.h"

namespace Zell::Audio {

// A toggle that is on means muted (or vibration off).
class AudioToggle : public ToggleButton {
public:
    ENGINE_NESTED_ENUM(Toggles, (MusicDeprecated, 0), (Sounds, 1), (Vibro, 2), (FX, 3), (Music, 4),
                       (Voice, 5))

    void Fields(engine::FieldVisitor& v) override;

    // Applied only while `active`.
    void OnValueChanged(bool param) override;
    // Shows the current settings on the toggle without applying anything.
    void SetValues();

    Toggles ToggleType = Toggles::MusicDeprecated;
    bool active = false;

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace Zell::Audio

namespace Zell::Utility {

// Sets the animator integer `intFieldName` to a random value from 0 to elementCount - 1
// on entry into its state and into its state machine.
class RandomStateAnimator : public engine::anim::StateBehaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnStateEnter(engine::anim::Animator& animator, const engine::anim::StateInfo& info,
                      int layer) override;
    void OnStateMachineEnter(engine::anim::Animator& animator, int pathHash) override;

    std::string intFieldName = "RandomValue";
    int elementCount = 2;

private:
    void SetRandom(engine::anim::Animator& animator) const;
};

}  // namespace Zell::Utility
