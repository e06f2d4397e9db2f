/*
 * Passes voice lines and messages on to the framework; Voice stops only the line in the handle it
 * is given, so each caller keeps its own.
 */
#include "game/quests/tibbystar/room_voice.h"

#include "framework/analytics/analytics_manager.h"
#include "framework/audio/audio_controller_base.h"

namespace TibbyRoom {

Zell::Audio::PlayingSoundPtr Voice(Zell::Audio::PlayingSoundPtr& current, const std::string& clip) {
    if (current) current->Stop();
    current = Zell::Audio::AudioControllerBase::PlayVoice(clip, 1, false);
    return current;
}

void Report(const std::string& message) {
    Zell::AnalyticsManager::Log("TibbyQuest", message);
}

}  // namespace TibbyRoom
