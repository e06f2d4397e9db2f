#pragma once
// One pooled (or caller-owned) sound source bound to a group: plays one clip
// or a sequence of clips with pauses, fades its own volume and reports
// completion and stop.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/events/action.h"
#include "engine/routine/routine.h"
#include "framework/core/safe_event.h"

namespace engine {
class SceneObject;
}

namespace Zell::Audio {

class AudioHandler;
class AudioSequenceStream;
class AudioStreamContainer;
class PlayingSound;

class AudioStream : public std::enable_shared_from_this<AudioStream> {
public:
    static constexpr const char* wrongOnCompleteSubscribe =
        "You are trying to add a listener to the OnComplete event, while the sound is in the loop. Under "
        "these conditions, the event will never be triggered.\nYou can use the Onstop event that will be "
        "triggered when sound is interrupted.\nThe subscription will still be successful if you are "
        "confident that you are doing.";

    // Turns the source's play-on-creation off and binds the stream to the group.
    static std::shared_ptr<AudioStream> Create(engine::Ref<engine::audio::Source> src,
                                               AudioStreamContainer& container);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Starts the request on this stream; the empty handle without a source.
    std::shared_ptr<PlayingSound> Play(AudioHandler& request, bool firstOnly);

    void SetVolume(float v);
    void SetMute(bool m);
    void SetPitch(float p);
    void SetOutputMixerGroup(engine::Ref<engine::audio::MixerGroup> group);
    // Negative loops for ever; on a started single clip only 0, 1 or negative work.
    void SetLoops(int repetitions);

    float GetTimeLeft() const;
    float GetLength() const;
    bool IsSequence() const { return sequence_playing != nullptr; }
    std::string GetClipName() const;
    bool IsAttachedTo(const engine::SceneObject& object) const;
    bool IsPlayingClip(const std::string& name, bool searchInWholeSequence) const;

    // Fades the own volume; the callback runs when the target is reached.
    void SetSmoothVolume(float duration, float target, engine::Action<> callback);
    void Stop(float fade_duration);
    void Stop();
    void Pause(bool pause);
    // The natural end: stop callbacks first, then the completion callbacks.
    void CompleteStream();

    // The stream exists and so does its source.
    explicit operator bool() const { return static_cast<bool>(src); }

    bool IsPlaying() const { return playing; }
    bool IsPaused() const { return paused; }
    bool MuteSelf() const { return mute_self; }
    float VolumeSelf() const { return volume_self; }
    float PitchSelf() const { return pitch_self; }
    const engine::Ref<engine::audio::Source>& Source() const { return src; }
    AudioStreamContainer* Container() const { return container; }
    const std::shared_ptr<AudioSequenceStream>& SequencePlaying() const { return sequence_playing; }
    // On the group's pool object (not a caller's own source).
    bool IsPooled() const;

    // The group's factors applied to the source.
    void ApplyVolume();
    void ApplyVolume(float groupFactor);
    void ApplyMute();
    void ApplyPitch();
    // Pitch following the time scale, once per frame while the group asks for it.
    void ApplyTimeScalePitch();

    // Only with `error` or the settings' audio debug switch.
    void LogClip(const std::string& message, bool error = false) const;

    // The completion callbacks of the current play.
    engine::Event<> OnComplete;
    // The stop callbacks of the current play.
    SafeEvent<engine::Action<>> OnStop;

private:
    AudioStream(engine::Ref<engine::audio::Source> src, AudioStreamContainer& container);
    friend class AudioStreamContainer;
    friend class AudioSequenceStream;

    void StartStopMonitor();
    void StopStopMonitor();
    void StopSmoothVolume();
    void StopSequence();

    engine::Ref<engine::audio::Source> src;
    AudioStreamContainer* container = nullptr;  // cleared when the group goes
    bool playing = false;
    bool paused = false;
    bool mute_self = false;
    float volume_self = 1;
    float pitch_self = 1;
    std::shared_ptr<AudioSequenceStream> sequence_playing;
    engine::RoutineHandle sequence_handle;
    // Made once and reused: a play must not allocate a new routine object.
    std::shared_ptr<engine::IEnumerator> sound_stop_monitor;
    engine::RoutineHandle monitor_handle;
    bool monitor_running = false;
    std::shared_ptr<engine::IEnumerator> smooth_volume_change_action;
    engine::RoutineHandle smooth_handle;

    friend class StopMonitor;
    friend class StreamVolumeFade;
};

// Keeps a routine waiting while the stream's source plays (or is held paused).
class WaitForEndAudio : public engine::CustomWait {
public:
    explicit WaitForEndAudio(std::weak_ptr<AudioStream> stream) : stream(std::move(stream)) {}
    bool KeepWaiting() override;

    std::weak_ptr<AudioStream> stream;
};

// The routine that plays a request's clip list with its pauses and repeats.
class AudioSequenceStream : public engine::IEnumerator {
public:
    AudioSequenceStream(std::weak_ptr<AudioStream> stream, const AudioHandler& request);

    bool MoveNext() override;
    engine::Yield Current() const override { return current; }
    void Reset() override {}

    int Repeats() const { return repeats; }
    void SetRepeats(int value) { repeats = value; }
    float Length() const { return length; }
    const std::vector<engine::Ref<engine::audio::Clip>>& Clips() const { return clips; }
    const std::vector<float>& Intervals() const { return intervals; }

private:
    std::weak_ptr<AudioStream> stream;
    std::vector<engine::Ref<engine::audio::Clip>> clips;
    std::vector<float> intervals;
    float length = 0;
    int repeats = 0;
    int index = 0;
    bool delayNow = true;
    engine::Yield current;
    std::shared_ptr<WaitForEndAudio> wait;
    engine::Yield waitForClip;  // made once from `wait`
};

}  // namespace Zell::Audio
