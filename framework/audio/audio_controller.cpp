/*
 * Turns calls made with a StreamGroup value into calls on the audio service, which knows its
 * groups by number. A play call builds a request with Play, sets group, volume and loop on it,
 * then starts it on a pooled source, which yields a handle, or on the caller's source through
 * StartOn, which yields seconds. Group calls fetch the container through GetGroup and act on it
 * directly. No state is kept here; Play and GetGroup set up the service on first use.
 */
#include "framework/audio/audio_controller.h"

#include "framework/audio/audio_group.h"

namespace Zell {
namespace {

using Audio::AudioHandler;
using Audio::PlayingSoundPtr;

// The enum's numeric value is the group's position in the service's list, so the enum and the
// configured groups must keep the same order.
int Index(StreamGroup group) {
    return static_cast<int>(group);
}

// Starts on the caller's source; the facade keeps these forms for game code.
float StartOn(AudioHandler& request, const AudioController::SourceRef& custom_src, float pitch,
              const engine::Action<>& on_complete) {
    // Pitch and the completion callback belong to the request, so both have to be set before
    // Start.
    request.Pitch(pitch);
    if (on_complete) request.OnComplete(on_complete);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    PlayingSoundPtr handle = request.Start(custom_src);
#pragma GCC diagnostic pop
    // The handle converts to the sound's remaining seconds. Without a handle the result is 0.1
    // rather than 0, so a caller that waits for the returned time still gets a positive delay.
    return handle ? static_cast<float>(*handle) : 0.1f;
}

}  // namespace

std::vector<float> AudioController::SameIntervals(size_t count, float interval) {
    // An interval of 0.5 for three names gives {0.5, 0.5, 0.5}.
    return std::vector<float>(count, interval);
}

// ---- pooled sources ----

PlayingSoundPtr AudioController::PlaySound(const std::string& snd_name, StreamGroup group,
                                           float volume_override, bool loop) {
    return Play(snd_name).Group(Index(group)).Volume(volume_override).Loop(loop).Start();
}

PlayingSoundPtr AudioController::PlaySound(const ClipRef& clip, StreamGroup group, float volume_override,
                                           bool loop) {
    return Play(clip).Group(Index(group)).Volume(volume_override).Loop(loop).Start();
}

PlayingSoundPtr AudioController::PlaySound(const std::vector<ClipRef>& clips, StreamGroup group,
                                           std::vector<float> intervals, float volume_override, bool loop) {
    return Play(clips)
        .Group(Index(group))
        .Volume(volume_override)
        .Loop(loop)
        .Intervals(std::move(intervals))
        .Start();
}

PlayingSoundPtr AudioController::PlaySound(const std::vector<std::string>& snd_name, StreamGroup group,
                                           float interval, float volume_override, bool loop) {
    AudioHandler request = Play(snd_name);
    request.Group(Index(group)).Volume(volume_override).Loop(loop);
    // Added on top of the intervals Play took from pause entries, not in place of them. The count
    // is that of the names, pause entries and unknown names included, so the list can be longer
    // than the queue of clips. At 0 or below, the pauses from the names stand alone.
    if (interval > 0) request.AddIntervals(SameIntervals(snd_name.size(), interval));
    return request.Start();
}

PlayingSoundPtr AudioController::PlaySound(std::initializer_list<std::string> snd_name, StreamGroup group,
                                           float interval, float volume_override, bool loop) {
    // The explicit vector selects the vector overload; passing the list on as it is would call
    // this method again.
    return PlaySound(std::vector<std::string>(snd_name), group, interval, volume_override, loop);
}

// ---- caller's sources ----

float AudioController::PlaySound(const ClipRef& clip, const SourceRef& custom_src, StreamGroup group,
                                 float volume_override, bool loop, float pitch,
                                 const engine::Action<>& on_complete) {
    AudioHandler request = Play(clip);
    request.Group(Index(group)).Volume(volume_override).Loop(loop);
    return StartOn(request, custom_src, pitch, on_complete);
}

float AudioController::PlaySound(const std::string& snd_name, const SourceRef& custom_src, StreamGroup group,
                                 float volume_override, bool loop, float pitch,
                                 const engine::Action<>& on_complete) {
    AudioHandler request = Play(snd_name);
    request.Group(Index(group)).Volume(volume_override).Loop(loop);
    return StartOn(request, custom_src, pitch, on_complete);
}

float AudioController::PlaySound(const std::vector<ClipRef>& clips, const SourceRef& custom_src,
                                 StreamGroup group, std::vector<float> intervals, float volume_override,
                                 bool loop, float pitch, const engine::Action<>& on_complete) {
    AudioHandler request = Play(clips);
    // The caller's list gives the pauses directly, since clips, unlike names, cannot carry pause
    // entries.
    request.Group(Index(group)).Volume(volume_override).Loop(loop).Intervals(std::move(intervals));
    return StartOn(request, custom_src, pitch, on_complete);
}

float AudioController::PlaySound(const std::vector<std::string>& snd_name, const SourceRef& custom_src,
                                 StreamGroup group, float interval, float volume_override, bool loop,
                                 float pitch, const engine::Action<>& on_complete) {
    AudioHandler request = Play(snd_name);
    request.Group(Index(group)).Volume(volume_override).Loop(loop);
    if (interval > 0) request.AddIntervals(SameIntervals(snd_name.size(), interval));
    return StartOn(request, custom_src, pitch, on_complete);
}

// ---- groups ----

Audio::AudioStreamContainer& AudioController::GetGroup(StreamGroup group) {
    // The range check is in the base: a value without a configured group throws
    // ArgumentOutOfRangeException there.
    return Audio::AudioControllerBase::GetGroup(Index(group));
}

void AudioController::MuteStreams(StreamGroup group, bool param, bool save_settings) {
    GetGroup(group).Mute(param, save_settings);
}

void AudioController::EnableMusic(bool param) {
    // The group stores a mute, so enabling is passed on negated; the second argument saves it.
    GetGroup(StreamGroup::MUSIC).Mute(!param, true);
}

void AudioController::SetStreamsVolume(StreamGroup group, float volume) {
    GetGroup(group).SetVolume(volume, false);
}

void AudioController::SetStreamsVolume(float volume, StreamGroup group) {
    GetGroup(group).SetVolume(volume, false);
}

void AudioController::SetStreamsVolume(float volume, bool is_music) {
    // Reaches several groups at once: true sets every music-like group, false every other one. The
    // two overloads above set a single group.
    if (is_music)
        SetMusicVolume(volume);
    else
        SetSoundsVolume(volume);
}

float AudioController::GetGroupVolume(StreamGroup group) {
    return GetGroup(group).Volume();
}

float AudioController::GetStreamVolume(StreamGroup group) {
    return GetGroup(group).Volume();
}

int AudioController::StopSound(const std::string& snd_name, StreamGroup group) {
    // A fade of 0 stops the sound without fading; the result is the group's own count.
    return GetGroup(group).StopSound(snd_name, 0);
}

void AudioController::Release(StreamGroup group) {
    GetGroup(group).StopSounds(0);
}

bool AudioController::IsSoundPlaying(const std::string& snd_name, StreamGroup group) {
    // False limits the search to less than the whole sequence of a queued sound; the base overload
    // lets the caller choose.
    return GetGroup(group).IsSoundPlaying(snd_name, false);
}

}  // namespace Zell
