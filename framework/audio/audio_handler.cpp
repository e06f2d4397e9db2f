/*
 * Collects the settings of a play request through chained calls and turns them into a running
 * sound. Before the start the setters write into the request; while the sound plays they either go
 * on to its handle or are refused with an error. Every start goes through one method, which
 * answers an empty request, checks the play gate, joins a sound that already plays, or takes a
 * stream from the group. In development builds a text marker travels with the request and produces
 * an error if the request is dropped without a start.
 */
#include "framework/audio/audio_handler.h"

#include <cmath>

#include "engine/time/time.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_stream.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/delayed_call_handler.h"
#include "framework/core/development_build.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/zell_debug.h"

namespace Zell::Audio {
namespace {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// Seconds reported when there is nothing to play, and the base that the full length is added to.
constexpr float kNothingPlays = 0.1f;

// The returned action owns its copy of the list, so it can run after the request is gone. The
// actions run in the order they were added.
engine::Action<> CallAll(std::vector<engine::Action<>> actions) {
    return engine::Action<>([actions = std::move(actions)] {
        for (auto& a : actions) a();
    });
}

}  // namespace

// The text doubles as the "not started" marker. It stays empty in other builds and for a request
// without clips, so those never warn.
AudioHandler::AudioHandler(std::vector<engine::Ref<engine::audio::Clip>> clips)
    : audio_clips(std::move(clips)) {
    if (IsDevelopmentBuild() && !audio_clips.empty()) {
        // No portable call stack in this build: name what was asked for instead.
        start_call_stack = "Requested clips:";
        for (auto& c : audio_clips) start_call_stack += " " + (c ? c->Name() : std::string("null"));
    }
}

// The marker moves to the copy although the source is const: only the newest copy has to be
// started, and a temporary left behind by a call chain stays quiet. The handle is shared, so both
// copies control the same sound.
AudioHandler::AudioHandler(const AudioHandler& other)
    : loop(other.loop),
      volume(other.volume),
      stream_group_id(other.stream_group_id),
      duplicates_allowed(other.duplicates_allowed),
      ignore_pause(other.ignore_pause),
      managed_call_stop(other.managed_call_stop),
      repeats(other.repeats),
      pitch(other.pitch),
      start_time(other.start_time),
      intervals(other.intervals),
      mixer_group(other.mixer_group),
      complete_action(other.complete_action),
      stop_action(other.stop_action),
      audio_clips(other.audio_clips),
      playingSound(other.playingSound),
      start_call_stack(std::move(other.start_call_stack)) {
    // A moved-from string has no guaranteed content, so it is emptied explicitly; any leftover
    // would raise a false error.
    other.start_call_stack.clear();
}

AudioHandler& AudioHandler::operator=(const AudioHandler& other) {
    if (this == &other) return *this;
    // Going through a copy and a move reuses the marker handover and the check for a request that
    // is being overwritten.
    AudioHandler copy(other);
    *this = std::move(copy);
    return *this;
}

AudioHandler::AudioHandler(AudioHandler&& other) noexcept {
    *this = std::move(other);
}

AudioHandler& AudioHandler::operator=(AudioHandler&& other) noexcept {
    // Without this check, assigning a request to itself would report it as never started and wipe
    // its marker.
    if (this == &other) return *this;
    // The request held so far is about to be lost, so it is reported now if nobody started it.
    WarnNeverStarted();
    loop = other.loop;
    volume = other.volume;
    stream_group_id = other.stream_group_id;
    duplicates_allowed = other.duplicates_allowed;
    ignore_pause = other.ignore_pause;
    managed_call_stop = other.managed_call_stop;
    repeats = other.repeats;
    pitch = other.pitch;
    start_time = other.start_time;
    intervals = std::move(other.intervals);
    mixer_group = std::move(other.mixer_group);
    complete_action = std::move(other.complete_action);
    stop_action = std::move(other.stop_action);
    audio_clips = std::move(other.audio_clips);
    playingSound = std::move(other.playingSound);
    start_call_stack = std::move(other.start_call_stack);
    other.start_call_stack.clear();
    return *this;
}

AudioHandler::~AudioHandler() {
    WarnNeverStarted();
}

void AudioHandler::WarnNeverStarted() noexcept {
    if (start_call_stack.empty()) return;
    try {
        ZellDebugExtensions::Error(
            ZellDebug::Audio, "Sound won't be played because you did not call Start()\n" + start_call_stack);
    } catch (...) {
        // Nothing may leave a destructor.
    }
    // Clearing the marker keeps the same request from being reported twice.
    start_call_stack.clear();
}

void AudioHandler::Fields(engine::FieldVisitor& v) {
    v("loop", loop);
    v("volume", volume);
    v("stream_group_id", stream_group_id);
    v("duplicates_allowed", duplicates_allowed);
}

// True only while the stream plays. Once the sound has ended, the setters write into the request
// again and a new start is possible. The handle is checked for being live before its stream is
// used.
bool AudioHandler::isSoundStarted() const {
    return playingSound && playingSound->IsLive() && playingSound->Stream()->IsPlaying();
}

// True tells the setter to leave its field alone. The call chain goes on, because the refusal is
// logged and not thrown.
bool AudioHandler::RefuseAfterStart(const char* field) const {
    if (!isSoundStarted()) return false;
    ZellDebugExtensions::Error(ZellDebug::Audio, std::string("Can't be changed ") + field + " after start");
    return true;
}

AudioHandler& AudioHandler::Group(int index) {
    if (!RefuseAfterStart("Group")) stream_group_id = index;
    return *this;
}

AudioHandler& AudioHandler::LikeVoice() {
    return Group(AudioGroupSettings::VOICE);
}

AudioHandler& AudioHandler::LikeMusic() {
    return Group(AudioGroupSettings::MUSIC);
}

AudioHandler& AudioHandler::AllowDuplicate(bool allow) {
    if (!RefuseAfterStart("AllowDuplicate")) duplicates_allowed = allow;
    return *this;
}

AudioHandler& AudioHandler::IgnorePause(bool ignore) {
    if (!RefuseAfterStart("Ignore Pause")) ignore_pause = ignore;
    return *this;
}

AudioHandler& AudioHandler::SetIgnorePause(bool ignore) {
    return IgnorePause(ignore);
}

AudioHandler& AudioHandler::Intervals(std::vector<float> values) {
    if (!RefuseAfterStart("Intervals")) intervals = std::move(values);
    return *this;
}

AudioHandler& AudioHandler::SetIntervals(std::vector<float> values) {
    return Intervals(std::move(values));
}

// Adds pair by pair over the shorter of the two lists: {1, 2, 3} plus {0.5} gives {1.5, 2, 3}. An
// empty request takes the whole list as it is.
AudioHandler& AudioHandler::AddIntervals(const std::vector<float>& values) {
    if (values.empty() || RefuseAfterStart("Intervals")) return *this;
    if (intervals.empty()) {
        intervals = values;
        return *this;
    }
    const size_t n = std::min(intervals.size(), values.size());
    for (size_t i = 0; i < n; ++i) intervals[i] += values[i];
    return *this;
}

AudioHandler& AudioHandler::StartTime(float seconds) {
    if (!RefuseAfterStart("StartTime")) start_time = seconds;
    return *this;
}

AudioHandler& AudioHandler::Volume(float v) {
    if (isSoundStarted()) {
        playingSound->Volume(v);
        return *this;
    }
    // Before the start a negative volume stands for full volume, 1.
    volume = v < 0 ? 1.0f : v;
    return *this;
}

AudioHandler& AudioHandler::SetVolume(float v) {
    return Volume(v);
}

AudioHandler& AudioHandler::Loop(bool value) {
    if (isSoundStarted()) {
        playingSound->Loop(value);
        return *this;
    }
    loop = value;
    // Both fields change together, as the start reads one or the other: true is the same as
    // Loops(-1), false the same as Loops(0).
    repeats = value ? -1 : 0;
    return *this;
}

AudioHandler& AudioHandler::SetLoop(bool value) {
    return Loop(value);
}

AudioHandler& AudioHandler::Loops(int count) {
    if (isSoundStarted()) {
        playingSound->Loops(count);
        return *this;
    }
    // A negative count means endless. Loops(3) leaves the flag false and keeps 3 in the repeats.
    loop = count < 0;
    repeats = count;
    return *this;
}

AudioHandler& AudioHandler::Pitch(float p) {
    if (isSoundStarted()) {
        playingSound->Pitch(p);
        return *this;
    }
    pitch = p;
    return *this;
}

AudioHandler& AudioHandler::SetPitch(float p) {
    return Pitch(p);
}

AudioHandler& AudioHandler::MixerGroup(engine::Ref<engine::audio::MixerGroup> group) {
    if (isSoundStarted()) {
        playingSound->MixerGroup(std::move(group));
        return *this;
    }
    mixer_group = std::move(group);
    return *this;
}

AudioHandler& AudioHandler::SetMixerGroup(engine::Ref<engine::audio::MixerGroup> group) {
    return MixerGroup(std::move(group));
}

AudioHandler& AudioHandler::OnComplete(const engine::Action<>& action) {
    if (isSoundStarted()) {
        playingSound->OnComplete(action);
        return *this;
    }
    // Null actions are left out here because the list is later called without a check.
    if (action) complete_action.push_back(action);
    return *this;
}

AudioHandler& AudioHandler::OnStop(const engine::Action<>& action) {
    if (isSoundStarted()) {
        playingSound->OnStop(action);
        return *this;
    }
    if (action) stop_action.push_back(action);
    return *this;
}

std::shared_ptr<PlayingSound> AudioHandler::Start() {
    return StartOn(nullptr);
}

std::shared_ptr<PlayingSound> AudioHandler::Start(engine::Ref<engine::audio::Source> source) {
    return StartOn(&source);
}

std::shared_ptr<PlayingSound> AudioHandler::Play(engine::Ref<engine::audio::Source> source) {
    return StartOn(&source);
}

// Shared path of the public start calls. A null pointer, or a pointer to a null source, means that
// a pooled stream of the group is used.
std::shared_ptr<PlayingSound> AudioHandler::StartOn(const engine::Ref<engine::audio::Source>* custom) {
    // Cleared before any early return, so a request that ends up silent still counts as started.
    start_call_stack.clear();
    if (audio_clips.empty()) {
        // Callers still hear back: completion, then stop, next frame.
        if (!complete_action.empty()) NextFrameCall::Add(CallAll(complete_action));
        if (!stop_action.empty()) NextFrameCall::Add(CallAll(stop_action));
        playingSound = PlayingSound::Empty();
        return playingSound;
    }
    if (!AudioServiceLink::IsValidPlay()) {
        // With the gate closed nothing plays and only the stop actions are called, one second
        // later.
        if (!stop_action.empty()) DelayedCallHandler::Invoke(this, CallAll(stop_action), 1.0f, false, false);
        playingSound = PlayingSound::Empty();
        return playingSound;
    }
    AudioStreamContainer& group = AudioServiceLink::GetGroup(stream_group_id);
    // The check uses the first clip's name, so a null first clip skips it. The search covers whole
    // sequences: a request for "b" joins a running "a", "b" sequence.
    if (!duplicates_allowed && audio_clips.front()) {
        if (auto existing = group.GetPlaying(audio_clips.front()->Name()); existing && existing->IsLive()) {
            for (auto& a : complete_action) existing->OnComplete(a);
            for (auto& a : stop_action) existing->OnStop(a);
            // The joined sound takes over this request's volume, pitch and mixer group; intervals
            // and start time are not applied to it.
            existing->Volume(volume).Pitch(pitch).MixerGroup(mixer_group);
            if (existing->IsSequence())
                existing->Loops(repeats);
            else
                existing->Loop(loop);
            playingSound = existing;
            return playingSound;
        }
    }
    // The solo rule runs after the duplicate check, or it would stop the very sound to be joined,
    // and before a stream is taken, so that a stopped one can be reused.
    group.OnPrepareNewSound();
    std::shared_ptr<AudioStream> stream =
        custom && *custom ? AudioStream::Create(*custom, group) : group.GetEmpty();
    // True for one clip without intervals and with repeats of -1, 0 or 1; Loops(3) on the same
    // clip makes it false.
    const bool firstOnly = audio_clips.size() <= 1 && repeats <= 1 && intervals.empty();
    playingSound = stream->Play(*this, firstOnly);
    // The stream has had the request by now, so starting this object again does not pass the same
    // completion actions a second time.
    complete_action.clear();
    return playingSound;
}

// Starts the request again if its sound has already ended, so the call is more than a plain
// getter.
std::shared_ptr<PlayingSound> AudioHandler::Playing() {
    if (!isSoundStarted()) Start();
    return playingSound;
}

// Null is returned when the voice group is muted, before the animation is touched, so callers have
// to check the result.
std::shared_ptr<PlayingSound> AudioHandler::StartPhrase(const engine::Action<bool>& animation_action) {
    if (!isSoundStarted()) {
        stream_group_id = AudioGroupSettings::VOICE;
        if (AudioServiceLink::GetGroup(stream_group_id).IsMuted()) return nullptr;
    }
    if (animation_action) {
        animation_action(true);
        // Added before the start below, so the sound already has it when it begins; for a line
        // already playing it goes to the running sound.
        OnComplete(engine::Action<>([animation_action] { animation_action(false); }));
    }
    return Playing();
}

// Length of one pass in seconds; repeats are not counted. Clips of 2 and 3 seconds with intervals
// {0, 0.5}, pitch 1 and a 0.02 frame give 0.1 + 2.02 + 3.52 = 5.64.
float AudioHandler::CalculateFullLength() const {
    if (audio_clips.empty()) return kNothingPlays;
    float total = kNothingPlays;
    float pending = 0;
    const float frame = engine::Time::Delta();
    for (size_t i = 0; i < audio_clips.size(); ++i) {
        // The interval of a null clip is carried over to the next real clip, or added at the end
        // if none follows. Intervals beyond the last clip are ignored.
        if (i < intervals.size()) pending += intervals[i];
        if (audio_clips[i]) {
            // Pitch 2 halves a clip's time. The absolute value keeps the length positive for a
            // negative pitch.
            total += frame + pending + audio_clips[i]->Length() / std::fabs(pitch);
            pending = 0;
        }
    }
    return total + pending;
}

// Reading the request as a number has a side effect: if the sound is not playing it is started and
// its length returned, otherwise the time left.
AudioHandler::operator float() {
    if (isSoundStarted()) return playingSound->TimeLeft();
    auto handle = Start();
    return handle ? handle->Length() : kNothingPlays;
}

}  // namespace Zell::Audio

namespace Zell {

// The enum's numeric value is used directly as the group index, so the two numberings have to stay
// in step.
Audio::AudioStreamContainer& AudioHandlerExtensions::Container(StreamGroup group) {
    return Audio::AudioServiceLink::GetGroup(static_cast<int>(group));
}

}  // namespace Zell
