/*
 * Wraps a running stream in a handle that forwards reads and changes to it until it stops.
 * Creation hooks the handle to the stream's stop event, and that callback drops the stream
 * pointer; nothing here attaches another one later. From then on getters answer with neutral
 * values, setters change nothing but still return the handle for chaining, and newly added
 * callbacks are queued for the next frame. A null stream pointer is the single mark of a finished
 * handle, and equality, hashing and the routine wait all build on it.
 */
#include "framework/audio/playing_sound.h"

#include <functional>

#include "framework/audio/audio_group.h"
#include "framework/audio/audio_stream.h"
#include "framework/core/development_build.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/zell_debug.h"

namespace Zell::Audio {
namespace {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// Length and time left reported by a handle without a stream: a small positive value, not zero.
constexpr float kFinishedTime = 0.1f;
const char* const kDisposeTag = "Sound.Dispose";  // short: no heap text per play

}  // namespace

// A missing or silent stream still yields a handle, never null, but one that is finished from the
// start and logs no warnings.
std::shared_ptr<PlayingSound> PlayingSound::Create(const std::shared_ptr<AudioStream>& stream) {
    auto handle = std::make_shared<PlayingSound>();
    if (stream && stream->IsPlaying()) {
        handle->stream = stream;
        handle->allowWarnings = true;
        // This has to follow make_shared: the action takes a weak pointer to the handle, which
        // would be empty before a shared owner exists.
        stream->OnStop += handle->DisposeAction();
    }
    return handle;
}

const std::shared_ptr<PlayingSound>& PlayingSound::Empty() {
    static const std::shared_ptr<PlayingSound> empty = std::make_shared<PlayingSound>();
    return empty;
}

PlayingSound::~PlayingSound() {
    // Equal by key alone, so the action made here finds the one registered at creation.
    if (stream) stream->OnStop -= engine::Action<>(engine::ActionKey(this, kDisposeTag), [] {});
}

engine::Action<> PlayingSound::DisposeAction() {
    // Weak: a stop callback may drop the last owner of a handle whose turn comes later.
    std::weak_ptr<PlayingSound> weak = weak_from_this();
    return engine::Action<>(engine::ActionKey(this, kDisposeTag), [weak] {
        if (auto h = weak.lock()) h->Dispose();
    });
}

void PlayingSound::Dispose() {
    if (!stream) return;
    // The member is emptied before the unsubscribe, so the handle already counts as finished,
    // while the local keeps the stream alive until its event has been edited. The destructor then
    // finds no stream and skips its own unsubscribe.
    auto s = std::move(stream);
    stream.reset();
    s->OnStop -= engine::Action<>(engine::ActionKey(this, kDisposeTag), [] {});
}

// Only a handle that once had a stream logs here; the shared empty handle and failed starts stay
// quiet.
bool PlayingSound::Guard() const {
    if (stream) return true;
    if (allowWarnings)
        ZellDebugExtensions::Log(ZellDebug::Audio,
                                 "Can not access the stream because it is already completed!");
    return false;
}

bool PlayingSound::IsPlaying() const {
    return stream && stream->IsPlaying();
}

bool PlayingSound::IsSequence() const {
    return stream && stream->IsSequence();
}

bool PlayingSound::IsPaused() const {
    return Guard() && stream->IsPaused();
}

float PlayingSound::Volume() const {
    return Guard() ? stream->VolumeSelf() : 1.0f;
}

bool PlayingSound::Mute() const {
    return Guard() && stream->MuteSelf();
}

bool PlayingSound::Loop() const {
    if (!Guard()) return false;
    // Any negative count loops: the count keeps falling below -1 after each round.
    if (auto& seq = stream->SequencePlaying()) return seq->Repeats() < 0;
    return stream->Source() && stream->Source()->Loop();
}

// For a sequence this is its current repeat count; for a single source it is just -1 when looping
// and 0 when not. A finished handle gives 0.
int PlayingSound::Loops() const {
    if (!Guard()) return 0;
    if (auto& seq = stream->SequencePlaying()) return seq->Repeats();
    return stream->Source() && stream->Source()->Loop() ? -1 : 0;
}

bool PlayingSound::IgnoreListenerPause() const {
    return Guard() && stream->Source() && stream->Source()->IgnoreListenerPause();
}

engine::Ref<engine::audio::Clip> PlayingSound::Clip() const {
    if (!stream || !stream->Source()) return nullptr;
    return stream->Source()->Clip();
}

// Skips the guard, so asking a finished handle for its length logs nothing, unlike asking for the
// time left.
float PlayingSound::Length() const {
    return stream ? stream->GetLength() : kFinishedTime;
}

float PlayingSound::TimeLeft() const {
    return Guard() ? stream->GetTimeLeft() : kFinishedTime;
}

float PlayingSound::Time() const {
    if (!Guard()) return 0;
    return stream->Source() ? stream->Source()->Time() : 0.0f;
}

float PlayingSound::Pitch() const {
    return Guard() ? stream->PitchSelf() : 1.0f;
}

engine::Ref<engine::audio::MixerGroup> PlayingSound::MixerGroup() const {
    if (!Guard() || !stream->Source()) return nullptr;
    return stream->Source()->OutputGroup();
}

// The setters work on a local copy: a call may stop the stream, which drops `stream`.

PlayingSound& PlayingSound::Volume(float v) {
    // A negative volume means full volume: -0.5 is passed on as 1.0, while 0 stays 0 and silences
    // the sound.
    if (Guard()) std::shared_ptr<AudioStream>(stream)->SetVolume(v < 0 ? 1.0f : v);
    return *this;
}

PlayingSound& PlayingSound::Loop(bool loop) {
    if (Guard()) std::shared_ptr<AudioStream>(stream)->SetLoops(loop ? -1 : 0);
    return *this;
}

PlayingSound& PlayingSound::Loops(int count) {
    if (Guard()) std::shared_ptr<AudioStream>(stream)->SetLoops(count);
    return *this;
}

PlayingSound& PlayingSound::Mute(bool mute) {
    if (Guard()) std::shared_ptr<AudioStream>(stream)->SetMute(mute);
    return *this;
}

PlayingSound& PlayingSound::Pitch(float p) {
    if (Guard()) std::shared_ptr<AudioStream>(stream)->SetPitch(p);
    return *this;
}

PlayingSound& PlayingSound::MixerGroup(engine::Ref<engine::audio::MixerGroup> group) {
    if (Guard()) std::shared_ptr<AudioStream>(stream)->SetOutputMixerGroup(std::move(group));
    return *this;
}

PlayingSound& PlayingSound::Time(float t) {
    if (Guard() && stream->Source()) stream->Source()->SetTime(t);
    return *this;
}

PlayingSound& PlayingSound::FadeVolume(float target, float duration, engine::Action<> callback) {
    // The stream takes the duration first and the target second, the reverse of this method's
    // order.
    if (Guard()) std::shared_ptr<AudioStream>(stream)->SetSmoothVolume(duration, target, std::move(callback));
    return *this;
}

PlayingSound& PlayingSound::OnComplete(const engine::Action<>& action) {
    if (!stream) {
        // There is no event left to wait for, so the action is queued instead of being called
        // inside this call. An empty action is ignored.
        if (action) NextFrameCall::Add(action);
        return *this;
    }
    stream->OnComplete.Add(action);
    // A negative loop count means endless looping. The action stays registered either way;
    // development builds only report it as an error.
    if (IsDevelopmentBuild() && Loops() < 0)
        ZellDebugExtensions::Error(ZellDebug::Audio, AudioStream::wrongOnCompleteSubscribe);
    return *this;
}

PlayingSound& PlayingSound::OnStop(const engine::Action<>& action) {
    if (!stream) {
        if (action) NextFrameCall::Add(action);
        return *this;
    }
    stream->OnStop += action;
    return *this;
}

PlayingSound& PlayingSound::Stop() {
    // No guard here: stopping a finished handle is a normal case and logs nothing. The local copy
    // keeps the stream alive when its stop callbacks clear the member.
    if (auto s = stream) s->Stop();
    return *this;
}

PlayingSound& PlayingSound::Stop(float fade_duration) {
    if (auto s = stream) s->Stop(fade_duration);
    return *this;
}

PlayingSound& PlayingSound::Pause(bool pause) {
    if (Guard()) std::shared_ptr<AudioStream>(stream)->Pause(pause);
    return *this;
}

// The handle must already be owned by a shared_ptr; on any other object shared_from_this throws
// std::bad_weak_ptr.
std::shared_ptr<PlayingSound> PlayingSound::Wait() {
    return shared_from_this();
}

bool PlayingSound::TryGetSource(engine::Ref<engine::audio::Source>& source) const {
    // Cleared first, so a false result leaves the caller with null and not with an earlier source.
    source = nullptr;
    if (!Guard() || !stream->IsPooled()) return false;
    source = stream->Source();
    return true;
}

// Two finished handles are not equal here, whereas the == operator on the shared pointers treats
// them as equal.
bool PlayingSound::Equals(const PlayingSound* other) const {
    return other && other->stream && other->stream == stream;
}

// The hash follows the stream pointer, so it changes when the sound stops and finished handles all
// share the hash of null. A handle used as a hashed key must not finish while it is stored.
std::size_t PlayingSound::HashCode() const {
    return std::hash<const void*>()(stream.get());
}

bool PlayingSound::KeepWaiting() {
    if (stream) return true;
    return !AudioServiceLink::IsValidPlay();
}

bool IsFinished(const PlayingSoundPtr& handle) {
    return !handle || !handle->IsLive();
}

// Finished states are compared before the streams, so a null pointer equals a handle whose sound
// has ended, and neither is dereferenced. One live and one finished handle are unequal.
bool operator==(const PlayingSoundPtr& a, const PlayingSoundPtr& b) {
    const bool finishedA = IsFinished(a);
    const bool finishedB = IsFinished(b);
    if (finishedA || finishedB) return finishedA && finishedB;
    return a->Stream() == b->Stream();
}

bool operator==(const PlayingSoundPtr& a, std::nullptr_t) {
    return IsFinished(a);
}

}  // namespace Zell::Audio
