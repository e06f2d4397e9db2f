#pragma once
// A sound request: configured with chained setters, then started on a stream
// of its group. Once the sound plays, setters that shape the request log an
// error and change nothing; volume, loop, pitch, mixer and callback setters
// reach the playing sound instead.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/data/field_visitor.h"
#include "engine/events/action.h"
#include "framework/audio/stream_group.h"

namespace Zell::Audio {

class AudioStreamContainer;
class PlayingSound;

// Marks a scene field holding a group index (shown as a group picker); no effect at run time.
struct AudioGroupIndexAttribute {};

class AudioHandler {
public:
    AudioHandler() = default;
    explicit AudioHandler(std::vector<engine::Ref<engine::audio::Clip>> clips);
    // A copy takes over the pending never-started warning, so a request kept
    // from a chain of calls warns once, from where it finally ends.
    AudioHandler(const AudioHandler& other);
    AudioHandler& operator=(const AudioHandler& other);
    AudioHandler(AudioHandler&& other) noexcept;
    AudioHandler& operator=(AudioHandler&& other) noexcept;
    ~AudioHandler();

    // Scene data: the first four fields.
    void Fields(engine::FieldVisitor& v);

    AudioHandler& Group(int index);
    AudioHandler& LikeVoice();
    AudioHandler& LikeMusic();
    AudioHandler& AllowDuplicate(bool allow);
    AudioHandler& IgnorePause(bool ignore);
    AudioHandler& SetIgnorePause(bool ignore = false);
    AudioHandler& Intervals(std::vector<float> intervals);
    AudioHandler& SetIntervals(std::vector<float> intervals);
    AudioHandler& AddIntervals(const std::vector<float>& intervals);
    AudioHandler& StartTime(float seconds);
    AudioHandler& Volume(float v);
    AudioHandler& SetVolume(float v = 1);
    AudioHandler& Loop(bool loop);
    AudioHandler& SetLoop(bool loop = false);
    AudioHandler& Loops(int count);
    AudioHandler& Pitch(float p);
    AudioHandler& SetPitch(float p = 1);
    AudioHandler& MixerGroup(engine::Ref<engine::audio::MixerGroup> group);
    AudioHandler& SetMixerGroup(engine::Ref<engine::audio::MixerGroup> group);
    AudioHandler& OnComplete(const engine::Action<>& action);
    AudioHandler& OnStop(const engine::Action<>& action);

    // Start on a pooled source of the group; every call starts again.
    std::shared_ptr<PlayingSound> Start();
    std::shared_ptr<PlayingSound> Play() { return Start(); }
    // On the caller's own source, wrapped in a stream that leaves the group when it stops.
    [[deprecated("play on a pooled source")]] std::shared_ptr<PlayingSound> Start(
        engine::Ref<engine::audio::Source> source);
    [[deprecated("play on a pooled source")]] std::shared_ptr<PlayingSound> Play(
        engine::Ref<engine::audio::Source> source);
    // Starts only when not started yet.
    std::shared_ptr<PlayingSound> Playing();
    std::shared_ptr<PlayingSound> Wait() { return Playing(); }
    // A voice line: null when the VOICE group is muted. The action gets true at
    // once and false when the line completes.
    std::shared_ptr<PlayingSound> StartPhrase(const engine::Action<bool>& animation_action = nullptr);

    bool Loop() const { return loop; }
    float Pitch() const { return pitch; }
    float Volume() const { return volume; }
    int GroupIndex() const { return stream_group_id; }
    bool DuplicatesAllowed() const { return duplicates_allowed; }
    bool IgnorePauseFlag() const { return ignore_pause; }
    bool ManagedCallStop() const { return managed_call_stop; }
    int Repeats() const { return repeats; }
    float StartTimeSeconds() const { return start_time; }
    const std::vector<float>& IntervalList() const { return intervals; }
    const engine::Ref<engine::audio::MixerGroup>& Mixer() const { return mixer_group; }
    const std::vector<engine::Ref<engine::audio::Clip>>& Clips() const { return audio_clips; }
    const std::vector<engine::Action<>>& CompleteActions() const { return complete_action; }
    const std::vector<engine::Action<>>& StopActions() const { return stop_action; }
    const std::shared_ptr<PlayingSound>& PlayingHandle() const { return playingSound; }
    // The request holds a live handle whose stream plays.
    bool isSoundStarted() const;

    float CalculateFullLength() const;
    void DisableManagedStopCall() { managed_call_stop = false; }
    void DisableWarning() { start_call_stack.clear(); }
    // Started: the time left; otherwise starts and gives the length (0.1 when nothing plays).
    explicit operator float();

    // Scene-data fields.
    bool loop = false;
    float volume = 1;
    int stream_group_id = 0;
    bool duplicates_allowed = true;

private:
    friend class AudioStream;
    std::shared_ptr<PlayingSound> StartOn(const engine::Ref<engine::audio::Source>* custom);
    bool RefuseAfterStart(const char* field) const;
    void WarnNeverStarted() noexcept;

    bool ignore_pause = false;
    bool managed_call_stop = true;
    int repeats = 0;
    float pitch = 1;
    float start_time = 0;
    std::vector<float> intervals;
    engine::Ref<engine::audio::MixerGroup> mixer_group;
    std::vector<engine::Action<>> complete_action;
    std::vector<engine::Action<>> stop_action;
    std::vector<engine::Ref<engine::audio::Clip>> audio_clips;
    std::shared_ptr<PlayingSound> playingSound;
    mutable std::string start_call_stack;
};

}  // namespace Zell::Audio

namespace Zell {

class AudioHandlerExtensions {
public:
    static Audio::AudioHandler& SetGroup(Audio::AudioHandler& request, StreamGroup group = StreamGroup::FX) {
        return request.Group(static_cast<int>(group));
    }
    static Audio::AudioHandler& Group(Audio::AudioHandler& request, StreamGroup group = StreamGroup::FX) {
        return request.Group(static_cast<int>(group));
    }
    static Audio::AudioStreamContainer& Container(StreamGroup group);
};

}  // namespace Zell
