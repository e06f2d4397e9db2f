/*
 * Each function works on the handle the caller passes in, so lines started through different
 * handles do not stop each other here.
 */
#include "game/quests/grandpa/voice_lines.h"

#include "framework/audio/audio_controller_base.h"
#include "framework/audio/audio_handler.h"

namespace GrandVoice {

void Say(Zell::Audio::PlayingSoundPtr& voice, const std::string& clip) {
    if (voice) voice->Stop();
    voice = Zell::Audio::AudioControllerBase::PlayVoice(clip, 1, false);
}

void SayLines(Zell::Audio::PlayingSoundPtr& voice, const std::vector<std::string>& clips,
              const std::vector<float>& intervals) {
    if (voice) voice->Stop();
    auto request = Zell::Audio::AudioControllerBase::Play(clips);
    request.SetIntervals(intervals);
    Zell::AudioHandlerExtensions::SetGroup(request, Zell::StreamGroup::VOICE);
    voice = request.Start();
}

// A null handle, as before the first line, counts as silence instead of being dereferenced.
bool Playing(const Zell::Audio::PlayingSoundPtr& voice) { return voice && voice->IsPlaying(); }

}  // namespace GrandVoice
