#pragma once
// How GrandPa's and GrandMa's steps speak: a new line cuts the voice before
// it, and a run of lines with pauses goes out as one request in the voice
// group. The result becomes the caller's voice.
#include <string>
#include <vector>

#include "framework/audio/playing_sound.h"

namespace GrandVoice {

void Say(Zell::Audio::PlayingSoundPtr& voice, const std::string& clip);
void SayLines(Zell::Audio::PlayingSoundPtr& voice, const std::vector<std::string>& clips,
              const std::vector<float>& intervals);
// A voice that stands for a sound still playing.
bool Playing(const Zell::Audio::PlayingSoundPtr& voice);

}  // namespace GrandVoice
