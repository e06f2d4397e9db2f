/*
 * Plays a random line from a list in the voice group, unless something in that group is sounding
 * or the pause after the last reaction still runs. Success and refusal calls differ just in their
 * list, so they share one pause. It starts when the line completes, with the length given by the
 * call that started that line.
 */
#include "game/widgets/voice_reactions.h"

#include "engine/base/static_reset.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"

const std::vector<std::string> VoiceReactions::m_SuccessSounds = {
    "ts_dz-137", "ts_dz-227", "ts_dz-124", "ts_dz-228", "ts_dz-229", "ts_dz-230",
    "ts_dz-231", "ts_dz-232", "ts_dz-233", "ts_dz-10",  "ts_dz-30",  "ts_dz-107",
    "ts_dz-108", "ts_dz-109", "ts_dz-110", "ts_dz-111", "ts_dz-112"};
const std::vector<std::string> VoiceReactions::m_NotCorrectSounds = {"ts_dz-114", "ts_dz-115", "ts_dz-116",
                                                                      "ts_dz-117", "ts_dz-118"};
std::shared_ptr<Zell::Audio::PlayingSound> VoiceReactions::m_PlayingSound;
engine::tween::Tween VoiceReactions::m_DelayTween;

// Both are static, so without this a pause or sound from before a reset would carry over.
ENGINE_STATIC_RESET([] {
    VoiceReactions::m_PlayingSound.reset();
    VoiceReactions::m_DelayTween = {};
});

void VoiceReactions::PlayRndSuccessSounds(float interval) { PlayRandomSound(m_SuccessSounds, interval); }

void VoiceReactions::PlayRndNotCorrectSounds(float interval) { PlayRandomSound(m_NotCorrectSounds, interval); }

void VoiceReactions::PlayRandomSound(const std::vector<std::string>& sounds, float interval) {
    if (Zell::AudioController::GetGroup(Zell::StreamGroup::VOICE).IsSoundPlayingAny()) return;
    // A game pause holds the tween without ending it: still inside the pause.
    if (m_DelayTween.IsActive()) return;
    m_PlayingSound = Zell::Audio::AudioControllerBase::PlayRandom(sounds)
                         .Group(static_cast<int>(Zell::StreamGroup::VOICE))
                         .OnComplete(engine::Action<>([interval] {
                             // The callback is empty: the tween's being active is the pause, and
                             // the check above reads it.
                             m_DelayTween = engine::tween::DelayedCall(interval, engine::Action<>([] {}));
                         }))
                         .Start();
}
