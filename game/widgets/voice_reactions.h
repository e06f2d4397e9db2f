#pragma once
// Quick spoken praise or a gentle "not this one" after a player's action:
// a random line, never over another voice and never within a pause after
// the last reaction. Skipped, not queued.
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"

class VoiceReactions {
public:
    static void PlayRndSuccessSounds(float interval);
    static void PlayRndNotCorrectSounds(float interval);
    static void PlayRandomSound(const std::vector<std::string>& sounds, float interval);

    static const std::vector<std::string> m_SuccessSounds;
    static const std::vector<std::string> m_NotCorrectSounds;
    static std::shared_ptr<Zell::Audio::PlayingSound> m_PlayingSound;
    static engine::tween::Tween m_DelayTween;
};
