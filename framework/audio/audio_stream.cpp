/*
 * Carries a sound from start to end on one source. Play copies a request's settings onto the
 * source, then starts either a single clip watched by StopMonitor or a clip list driven by
 * AudioSequenceStream. Either routine ends in CompleteStream, which goes through Stop before it
 * runs the completion callbacks. The routines hold the stream weakly and finish by themselves once
 * it is gone. The stream keeps its own volume, pitch and mute apart from the group's, and the
 * Apply methods combine the two on the source. The playing flag gates Stop and CompleteStream, so
 * a sound ends once however many paths reach them.
 */
#include "framework/audio/audio_stream.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/formats/text.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_handler.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/catched_exception.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/development_build.h"
#include "framework/core/utils.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"

namespace Zell::Audio {
namespace {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

constexpr float kNotPlayingTime = 0.1f;

}  // namespace

// Waits for a single clip to end, then completes the stream.
class StopMonitor : public engine::IEnumerator {
public:
    // The pointer is copied into both members; moving it into the first would leave the wait with
    // an empty one, which reports the end at once.
    explicit StopMonitor(std::weak_ptr<AudioStream> stream) : stream(stream), wait(stream) {}

    bool MoveNext() override {
        if (wait.KeepWaiting()) return true;
        if (auto s = stream.lock()) {
            // Cleared first: completion callbacks may start the next sound on this stream.
            s->monitor_running = false;
            // With the flag already down, the Stop inside CompleteStream skips StopStopMonitor and
            // does not cancel the routine that is running this step.
            s->CompleteStream();
        }
        return false;
    }
    engine::Yield Current() const override { return {}; }
    void Reset() override {}

private:
    std::weak_ptr<AudioStream> stream;
    WaitForEndAudio wait;
};

class StreamVolumeFade : public engine::IEnumerator {
public:
    StreamVolumeFade(std::weak_ptr<AudioStream> stream, float duration, float target,
                     engine::Action<> callback)
        : stream(std::move(stream)), duration(duration), target(target), callback(std::move(callback)) {}

    bool MoveNext() override {
        auto s = stream.lock();
        if (!s) return false;
        if (first) {
            first = false;
            target = std::clamp(target, 0.0f, 1.0f);
            speed = std::fabs(s->volume_self - target) / duration;
        }
        // Exact comparison works because the last move assigns the target itself. The callback
        // therefore runs one step after the volume arrives, or on the first step if it was there
        // already.
        if (s->volume_self == target) {
            // Released before the callback, which may call Stop or begin another fade: Stop then
            // finds no fade to cancel, and a new fade is not wiped afterwards. The comparison
            // leaves a newer fade's pointer alone.
            if (s->smooth_volume_change_action.get() == this) s->smooth_volume_change_action.reset();
            if (callback) {
                try {
                    callback();
                } catch (const std::exception& e) {
                    Utils::LogException(e, "Audio fade");
                }
            }
            return false;
        }
        // A source that ignores the listener pause fades on unscaled time, so its fade goes on
        // while scaled time stands still.
        const bool realtime = s->src && s->src->IgnoreListenerPause();
        const float step = speed * (realtime ? engine::Time::UnscaledDelta() : engine::Time::Delta());
        float v = s->volume_self;
        // Landing on the target prevents overshoot: at 0.03 with a step of 0.05 towards 0, the
        // volume becomes 0 and not -0.02.
        if (std::fabs(target - v) <= step)
            v = target;
        else
            v += target > v ? step : -step;
        s->SetVolume(v);
        return true;
    }
    engine::Yield Current() const override { return {}; }
    void Reset() override {}

private:
    std::weak_ptr<AudioStream> stream;
    float duration;
    float target;
    engine::Action<> callback;
    float speed = 0;
    bool first = true;
};

// ---- WaitForEndAudio ----

bool WaitForEndAudio::KeepWaiting() {
    auto s = stream.lock();
    if (!s) return false;
    try {
        const auto& src = s->Source();
        if (!src) return false;
        // The pitch follows the time scale from here, because this poll repeats for as long as a
        // routine waits on the sound.
        s->ApplyTimeScalePitch();
        // A source that is silent but stands past sample 0 counts as held, not ended.
        if (src->IsPlaying() || src->TimeSamples() != 0) return true;
        // A source paused (by the stream or the output pause) before it moved off 0 has not ended.
        if (s->IsPaused()) return true;
        if (engine::audio::Listener::Paused() && !src->IgnoreListenerPause()) return true;
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- AudioSequenceStream ----

AudioSequenceStream::AudioSequenceStream(std::weak_ptr<AudioStream> stream_, const AudioHandler& request)
    : stream(stream_),
      clips(request.Clips()),
      intervals(request.IntervalList()),
      length(request.CalculateFullLength()),
      repeats(request.Repeats()),
      wait(std::make_shared<WaitForEndAudio>(stream_)),
      waitForClip(wait) {}

// Each call does one thing: wait an interval, start a clip, or close a pass. An interval comes
// before the clip with the same index. With clips A and B and intervals {0.5}, the steps are: wait
// 0.5 seconds, play A, play B without a wait, then decide about repeating.
bool AudioSequenceStream::MoveNext() {
    auto s = stream.lock();
    if (!s) return false;
    if (!s->src) {
        // The source died with its object: end the sound as a single clip would.
        s->CompleteStream();
        return false;
    }
    if (s->paused) {
        // A paused sound holds where it is: no next clip, no completion.
        current = {};
        return true;
    }
    if (delayNow && index < static_cast<int>(intervals.size())) {
        delayNow = false;
        const float delay = intervals[static_cast<size_t>(index)];
        if (delay > 0) {
            if (s->src->IgnoreListenerPause())
                current = engine::WaitForSecondsRealtime{delay};
            else
                current = engine::WaitForSeconds{delay};
            return true;
        }
        // No pause: the clip starts in this step.
    }
    if (index < static_cast<int>(clips.size())) {
        const auto& clip = clips[static_cast<size_t>(index)];
        if (clip) {
            s->src->SetClip(clip);
            s->src->Play();
            current = waitForClip;
        } else {
            // A null clip is passed over, but the interval before it has already been waited.
            current = {};
        }
        delayNow = true;
        ++index;
        return true;
    }
    // The count includes the pass just finished: 3 goes to 2, then 1, and completes after the
    // third pass. 0 and 1 both mean a single pass. A negative count moves away from these values,
    // so the list keeps repeating.
    if (repeats == 0 || repeats == 1) {
        s->CompleteStream();
        return false;
    }
    --repeats;
    index = 0;
    delayNow = true;
    current = {};
    return true;
}

// ---- AudioStream ----

AudioStream::AudioStream(engine::Ref<engine::audio::Source> src_, AudioStreamContainer& container_)
    : src(std::move(src_)), container(&container_) {}

std::shared_ptr<AudioStream> AudioStream::Create(engine::Ref<engine::audio::Source> src,
                                                 AudioStreamContainer& container) {
    // The constructor is private, so make_shared cannot be used. The shared pointer must exist
    // before binding, and the later weak_from_this and shared_from_this calls depend on it.
    std::shared_ptr<AudioStream> stream(new AudioStream(std::move(src), container));
    if (stream->src) stream->src->SetPlayOnAwake(false);
    container.BindStream(stream);
    return stream;
}

AudioStream::~AudioStream() = default;

// Decided by the scene object the source sits on, not by a stored flag. A stream whose source or
// group is gone counts as not pooled.
bool AudioStream::IsPooled() const {
    if (!src || !container) return false;
    auto parent = container->SourceParent();
    return parent && src->SceneObjectOrNull() == parent.Get();
}

void AudioStream::ApplyVolume() {
    ApplyVolume(container ? container->VolumeMultiplierForStreams() : 1.0f);
}

void AudioStream::ApplyVolume(float groupFactor) {
    // volume_self stays free of the group factor, so repeated group changes do not compound:
    // factor 0.5 with own volume 0.8 gives 0.4 each time.
    if (src) src->SetVolume(groupFactor * volume_self);
}

void AudioStream::ApplyMute() {
    if (src) src->SetMute(mute_self || (container && container->IsMuted()));
}

// Own pitch 1.5 at time scale 0.5 plays at 0.75 when the group follows the time scale. Sources
// that ignore the listener pause keep their own pitch.
void AudioStream::ApplyPitch() {
    if (!src) return;
    float pitch = pitch_self;
    if (container && container->HandleTimeScale() && !src->IgnoreListenerPause())
        pitch *= engine::Time::TimeScale();
    src->SetPitch(pitch);
}

void AudioStream::ApplyTimeScalePitch() {
    if (src && container && container->HandleTimeScale() && !src->IgnoreListenerPause())
        src->SetPitch(pitch_self * engine::Time::TimeScale());
}

void AudioStream::SetVolume(float v) {
    volume_self = v;
    ApplyVolume();
}

void AudioStream::SetMute(bool m) {
    mute_self = m;
    ApplyMute();
}

void AudioStream::SetPitch(float p) {
    pitch_self = p;
    ApplyPitch();
}

void AudioStream::SetOutputMixerGroup(engine::Ref<engine::audio::MixerGroup> group) {
    if (src) src->SetOutputGroup(std::move(group));
}

void AudioStream::LogClip(const std::string& message, bool error) const {
    if (!error && !ZellSettings::settings().audio_controller_debug) return;
    std::string line = "Audio: " + (src ? src->Name() : std::string("source is missing")) + " [" +
                       GetClipName() + "] " + message;
    if (error)
        engine::Log::Error(line);
    else
        engine::Log::Info(line);
}

// Overwrites the callbacks and settings of the previous play but does not end its sequence or
// fade, so the stream should be idle. The stream must be owned by a shared pointer.
std::shared_ptr<PlayingSound> AudioStream::Play(AudioHandler& request, bool firstOnly) {
    if (!src) {
        ZellDebugExtensions::Error(ZellDebug::Audio, "Play is called on null AudioSource");
        return PlayingSound::Empty();
    }
    auto self = shared_from_this();
    OnComplete.Clear();
    for (auto& a : request.complete_action) OnComplete.Add(a);
    if (IsDevelopmentBuild() && request.repeats < 0 && OnComplete.Count() > 0)
        ZellDebugExtensions::Error(ZellDebug::Audio, wrongOnCompleteSubscribe);
    OnStop.Clear();
    for (auto& a : request.stop_action) OnStop += a;

    // Set before SetPitch, since ApplyPitch reads this flag to decide whether the time scale
    // applies.
    src->SetIgnoreListenerPause(request.ignore_pause);
    src->SetOutputGroup(request.mixer_group);
    SetPitch(request.pitch);
    src->SetMute(container && container->IsMuted());
    // Raised before any routine starts: a sequence that finishes at once calls CompleteStream,
    // which does nothing while this is false.
    playing = true;
    paused = false;
    mute_self = false;
    SetVolume(request.volume);

    if (firstOnly) {
        src->SetLoop(request.loop);
        auto clip = request.audio_clips.empty() ? engine::Ref<engine::audio::Clip>() : request.audio_clips[0];
        src->SetClip(clip);
        // A start time past the end wraps around: 7 seconds into a 3 second clip starts at 1. The
        // length check keeps fmod from dividing by zero.
        if (request.start_time > 0 && clip && clip->Length() > 0)
            src->SetTime(std::fmod(request.start_time, clip->Length()));
        src->Play();
        LogClip("Play");
        // A looping clip has no natural end to watch for. With managed_call_stop off, the stream
        // stays marked as playing until something calls Stop.
        if (!request.loop && request.managed_call_stop) StartStopMonitor();
    } else {
        // The sequence counts its own repeats; a looping source would never let the wait for the
        // first clip finish.
        src->SetLoop(false);
        sequence_playing = std::make_shared<AudioSequenceStream>(self, request);
        if (ZellDebugExtensions::IsEnabled(ZellDebug::Audio)) {
            std::vector<std::string> names;
            for (auto& c : request.audio_clips) names.push_back(c ? c->Name() : std::string("null"));
            ZellDebugExtensions::Log(ZellDebug::Audio, "Playing sequence " + Utils::ConvertToString(names));
        }
        // The local copy keeps the routine object alive through Start even if the sequence ends
        // there and StopSequence drops the member.
        auto sequence = sequence_playing;
        sequence_handle = CoroutineHandler::Start(sequence, false);
    }
    return PlayingSound::Create(self);
}

void AudioStream::StartStopMonitor() {
    if (monitor_running) return;
    // The monitor gets a weak pointer because the stream owns it; a strong one would keep both
    // alive for good.
    if (!sound_stop_monitor) sound_stop_monitor = std::make_shared<StopMonitor>(weak_from_this());
    monitor_running = true;
    auto handle = CoroutineHandler::Start(sound_stop_monitor, false);
    // If the routine already ended inside Start, the flag is down and the finished handle is not
    // kept.
    if (monitor_running) monitor_handle = handle;
}

void AudioStream::StopStopMonitor() {
    if (!monitor_running) return;
    monitor_running = false;
    CoroutineHandler::Stop(monitor_handle);
    monitor_handle = {};
}

// The volume stays where the fade had brought it, and the fade's callback does not run.
void AudioStream::StopSmoothVolume() {
    if (!smooth_volume_change_action) return;
    smooth_volume_change_action.reset();
    CoroutineHandler::Stop(smooth_handle);
    smooth_handle = {};
}

void AudioStream::StopSequence() {
    if (!sequence_playing) return;
    sequence_playing.reset();
    CoroutineHandler::Stop(sequence_handle);
    sequence_handle = {};
}

// For a sequence the number replaces the remaining count, current pass included: 2 means this pass
// and one more. For a single clip, looping and the monitor are switched opposite to each other, so
// completion is watched for only when the clip can end.
void AudioStream::SetLoops(int repetitions) {
    if (sequence_playing) {
        if (src) src->SetLoop(false);
        sequence_playing->SetRepeats(repetitions);
        return;
    }
    if (repetitions < 0) {
        if (src) src->SetLoop(true);
        StopStopMonitor();
        return;
    }
    if (repetitions <= 1) {
        if (src) src->SetLoop(false);
        StartStopMonitor();
        return;
    }
    LogClip(
        "Set repetitions not supported for started single play. Try set number of repetitions before "
        "Start playback.",
        true);
}

// An idle stream gives 0.1, a sequence its whole length as computed at the start, and a stream
// without a clip 0.
float AudioStream::GetTimeLeft() const {
    if (!playing) return kNotPlayingTime;
    if (sequence_playing) return sequence_playing->Length();
    if (!src || !src->Clip()) return 0;
    return src->Clip()->Length() / pitch_self - src->Time();
}

float AudioStream::GetLength() const {
    if (sequence_playing) return sequence_playing->Length();
    if (!src || !src->Clip()) return 0;
    // A 6 second clip at pitch 2 lasts 3 seconds; the absolute value gives the same for pitch -2.
    return src->Clip()->Length() / std::fabs(pitch_self);
}

std::string AudioStream::GetClipName() const {
    if (!src || !src->Clip()) return std::string();
    return src->Clip()->Name();
}

bool AudioStream::IsAttachedTo(const engine::SceneObject& object) const {
    return src && src->SceneObjectOrNull() == &object;
}

bool AudioStream::IsPlayingClip(const std::string& name, bool searchInWholeSequence) const {
    if (!playing) return false;
    // Without the whole-sequence search, only the clip now set on the source is compared.
    if (searchInWholeSequence && sequence_playing) {
        for (auto& c : sequence_playing->Clips())
            if (c && engine::text::EqualsIgnoreCaseInvariant(c->Name(), name)) return true;
        return false;
    }
    return engine::text::EqualsIgnoreCaseInvariant(GetClipName(), name);
}

// A running fade is replaced and its callback dropped. A duration of zero or less takes effect at
// once, which also keeps StreamVolumeFade from dividing by zero.
void AudioStream::SetSmoothVolume(float duration, float target, engine::Action<> callback) {
    StopSmoothVolume();
    if (duration <= 0) {
        SetVolume(target);
        if (callback) callback();
        return;
    }
    auto fade = std::make_shared<StreamVolumeFade>(weak_from_this(), duration, target, std::move(callback));
    smooth_volume_change_action = fade;
    auto handle = CoroutineHandler::Start(fade, false);
    // Stored only if this fade is still the current one; it may have ended inside Start, or its
    // callback may have begun another.
    if (smooth_volume_change_action == fade) smooth_handle = handle;
}

void AudioStream::Stop(float fade_duration) {
    // An idle stream has nothing to fade; a fade left running would stop its next sound.
    if (!playing) return;
    if (!src) {
        Stop();
        return;
    }
    // A sound that will end by itself must not outlast its fade: 5 seconds asked with 2 left
    // becomes 2. With nothing left, the stop is immediate.
    if (!src->Loop()) fade_duration = std::min(fade_duration, GetTimeLeft());
    // The stream owns the fade that holds this callback, so a strong pointer here would form a
    // cycle.
    std::weak_ptr<AudioStream> weak = weak_from_this();
    SetSmoothVolume(fade_duration, 0, engine::Action<>([weak] {
                        if (auto s = weak.lock()) s->Stop();
                    }));
}

void AudioStream::Stop() {
    if (!playing) return;
    auto keep = shared_from_this();  // a custom-source stream may lose its last owner below
    StopSmoothVolume();
    StopSequence();
    // A caller's own source leaves the group here, and so does a pooled stream whose source has
    // died, because IsPooled is false for it.
    if (container && !IsPooled()) container->UnbindStream(*this);
    StopStopMonitor();
    // Lowered before the callbacks, so a Stop called from one of them returns at once.
    playing = false;
    paused = false;
    if (src) {
        LogClip("Stopped");
        src->Stop();
        src->SetClip(nullptr);
    } else {
        ZellDebugExtensions::Log(ZellDebug::Audio, "Stop is called on null AudioSource");
    }
    // An interrupted sound never reports completion; CompleteStream takes its copy of the
    // callbacks before it gets here.
    OnComplete.Clear();
    // Kept last, because a stop callback may start a new sound on this stream and later cleanup
    // would damage it.
    OnStop.InvokeAndClear();
}

void AudioStream::Pause(bool pause) {
    if (!src) {
        ZellDebugExtensions::Error(ZellDebug::Audio, "Pause is called on null AudioSource");
        return;
    }
    if (!playing) {
        ZellDebugExtensions::Error(ZellDebug::Audio, "Pause is called on non-playing AudioStream");
        return;
    }
    if (paused == pause) return;
    // WaitForEndAudio and the sequence read this flag, so a source silenced by the pause is not
    // taken for a finished one.
    paused = pause;
    if (pause)
        src->Pause();
    else
        src->UnPause();
}

void AudioStream::CompleteStream() {
    if (!playing) return;
    auto keep = shared_from_this();
    // Copied because Stop clears the event. The callbacks run after Stop so that a sound they
    // start on this stream is not stopped with the old one.
    engine::Event<> taken = OnComplete;
    LogClip("Completed");
    Stop();
    try {
        taken.Invoke();
    } catch (const std::exception& e) {
        Utils::LogException(e, "Audio On Complete");
    }
}

}  // namespace Zell::Audio
