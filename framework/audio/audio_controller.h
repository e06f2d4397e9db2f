/*
 * Gives game code typed access to the audio service: groups are named by StreamGroup instead of by
 * index. The PlaySound overloads differ in what they play (a name, a clip, or a queue of either)
 * and in where: without a source they return a handle, with one they return seconds. The remaining
 * calls address one group and sit beside the base's calls of the same name, which act on all
 * groups.
 */
#pragma once
// The game's audio facade: the audio service's calls by group value.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/events/action.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/audio/stream_group.h"

namespace Zell {

// Everything is static. The using declarations are needed because a method declared here hides all
// base overloads of its name; without them, Release(bool) or StopSound(name, fade) could not be
// called through this class.
class AudioController : public Audio::AudioControllerBase {
public:
    using SourceRef = engine::Ref<engine::audio::Source>;
    using Audio::AudioControllerBase::GetGroup;
    using Audio::AudioControllerBase::IsSoundPlaying;
    using Audio::AudioControllerBase::Release;
    using Audio::AudioControllerBase::StopSound;

    // Duplicates are allowed: the same effect may sound several times at once.
    static Audio::PlayingSoundPtr PlaySound(const std::string& snd_name, StreamGroup group = StreamGroup::FX,
                                            float volume_override = 1, bool loop = false);
    // Takes a clip the caller already holds, so no lookup by name takes place.
    static Audio::PlayingSoundPtr PlaySound(const ClipRef& clip, StreamGroup group = StreamGroup::FX,
                                            float volume_override = 1, bool loop = false);
    // `intervals` are pauses in seconds, in queue order; empty means none are given.
    static Audio::PlayingSoundPtr PlaySound(const std::vector<ClipRef>& clips,
                                            StreamGroup group = StreamGroup::FX,
                                            std::vector<float> intervals = {}, float volume_override = 1,
                                            bool loop = false);
    // A queue of names; `interval` above 0 adds that pause before every clip found.
    static Audio::PlayingSoundPtr PlaySound(const std::vector<std::string>& snd_name,
                                            StreamGroup group = StreamGroup::FX, float interval = 0,
                                            float volume_override = 1, bool loop = false);
    // Lets a braced list be passed directly. Overload resolution prefers an initializer_list here,
    // so {"a", "b"} is taken as two names and not as a pair of iterators for one std::string.
    static Audio::PlayingSoundPtr PlaySound(std::initializer_list<std::string> snd_name,
                                            StreamGroup group = StreamGroup::FX, float interval = 0,
                                            float volume_override = 1, bool loop = false);

    // On the caller's own source; the result is the sound's time left in seconds.
    static float PlaySound(const ClipRef& clip, const SourceRef& custom_src, StreamGroup group,
                           float volume_override = 1, bool loop = false, float pitch = 1,
                           const engine::Action<>& on_complete = nullptr);
    // The result is 0.1 when no handle came back, so it does not tell whether the sound started.
    static float PlaySound(const std::string& snd_name, const SourceRef& custom_src,
                           StreamGroup group = StreamGroup::FX, float volume_override = 1, bool loop = false,
                           float pitch = 1, const engine::Action<>& on_complete = nullptr);
    static float PlaySound(const std::vector<ClipRef>& clips, const SourceRef& custom_src,
                           StreamGroup group = StreamGroup::FX, std::vector<float> intervals = {},
                           float volume_override = 1, bool loop = false, float pitch = 1,
                           const engine::Action<>& on_complete = nullptr);
    // `interval` works as in the pooled form: added to the pauses written among the names, and
    // ignored at 0 or below.
    static float PlaySound(const std::vector<std::string>& snd_name, const SourceRef& custom_src,
                           StreamGroup group = StreamGroup::FX, float interval = 0, float volume_override = 1,
                           bool loop = false, float pitch = 1, const engine::Action<>& on_complete = nullptr);

    // A bad group value throws (a caller error).
    static Audio::AudioStreamContainer& GetGroup(StreamGroup group);
    // The mute is saved only on request, unlike EnableMusic.
    static void MuteStreams(StreamGroup group, bool param, bool save_settings = false);
    // Saved.
    static void EnableMusic(bool param);
    // Not saved.
    static void SetStreamsVolume(StreamGroup group, float volume);
    // Same effect as the overload above with the arguments swapped.
    static void SetStreamsVolume(float volume, StreamGroup group);
    static float GetGroupVolume(StreamGroup group);
    static float GetStreamVolume(StreamGroup group);
    // Stops without a fade and returns how many sounds were stopped in that group.
    static int StopSound(const std::string& snd_name, StreamGroup group);
    static void Release(StreamGroup group);
    static bool IsSoundPlaying(const std::string& snd_name, StreamGroup group);

protected:
    // Sets all music-like groups or all the others, not one group.
    static void SetStreamsVolume(float volume, bool is_music);

private:
    // `count` copies of one pause, for the queues of names.
    static std::vector<float> SameIntervals(size_t count, float interval);
};

}  // namespace Zell
