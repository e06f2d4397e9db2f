#pragma once
// Voice lines of the family dreams: several clips as one VOICE request with a
// pause before each, and one line that replaces the step's current voice.
#include <string>
#include <vector>

#include "framework/audio/playing_sound.h"

namespace Dreams::Family {

Zell::Audio::PlayingSoundPtr PlayVoices(const std::vector<std::string>& clips, std::vector<float> pauses);
// Stops `voice`, then plays the clip in its place.
void SayLine(Zell::Audio::PlayingSoundPtr& voice, const std::string& clip);
// The seconds `voice` still plays (0.1 for none or finished).
float SecondsLeft(const Zell::Audio::PlayingSoundPtr& voice);

}  // namespace Dreams::Family
