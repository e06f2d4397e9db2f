/*
 * Plays voice lines through the audio framework, as a whole request of clips or by swapping the
 * line held in the caller's handle.
 */
#include "game/dreams/family/family_voices.h"

#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/audio_handler.h"

namespace Dreams::Family {

Zell::Audio::PlayingSoundPtr PlayVoices(const std::vector<std::string>& clips, std::vector<float> pauses) {
    auto request = Zell::Audio::AudioControllerBase::Play(clips);
    request.SetIntervals(std::move(pauses));
    Zell::AudioHandlerExtensions::SetGroup(request, Zell::StreamGroup::VOICE);
    return request.Start();
}

// The handle is taken by reference and overwritten, so the next call stops the line started here.
void SayLine(Zell::Audio::PlayingSoundPtr& voice, const std::string& clip) {
    if (voice) voice->Stop();
    voice = Zell::AudioController::PlayVoice(clip, 1, false);
}

float SecondsLeft(const Zell::Audio::PlayingSoundPtr& voice) {
    return voice ? static_cast<float>(*voice) : 0.1f;
}

}  // namespace Dreams::Family
