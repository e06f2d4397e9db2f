#pragma once
// The handle of a started sound. Live while it holds its stream; finished for
// good once the stream stops (forced or natural end). Handles travel as
// std::shared_ptr<PlayingSound>; `==` on them follows the handle rule (both
// finished, or both live on the same stream), so `handle == nullptr` is true
// for a missing, empty or finished handle. A handle is also a routine wait.
#include <cstddef>
#include <memory>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/events/action.h"
#include "engine/routine/routine.h"

namespace Zell::Audio {

class AudioStream;

class PlayingSound : public engine::CustomWait, public std::enable_shared_from_this<PlayingSound> {
public:
    // Live only on an existing stream that plays.
    static std::shared_ptr<PlayingSound> Create(const std::shared_ptr<AudioStream>& stream);
    // The shared handle without stream.
    static const std::shared_ptr<PlayingSound>& Empty();

    PlayingSound() = default;
    ~PlayingSound() override;
    PlayingSound(const PlayingSound&) = delete;
    PlayingSound& operator=(const PlayingSound&) = delete;

    bool IsLive() const { return stream != nullptr; }
    const std::shared_ptr<AudioStream>& Stream() const { return stream; }
    bool AllowWarnings() const { return allowWarnings; }

    bool IsPlaying() const;
    bool IsSequence() const;
    bool IsPaused() const;
    float Volume() const;
    bool Mute() const;
    bool Loop() const;
    int Loops() const;
    bool IgnoreListenerPause() const;
    engine::Ref<engine::audio::Clip> Clip() const;
    float Length() const;
    float TimeLeft() const;
    float Time() const;
    float Pitch() const;
    engine::Ref<engine::audio::MixerGroup> MixerGroup() const;

    PlayingSound& Volume(float v);
    PlayingSound& Loop(bool loop);
    PlayingSound& Loops(int count);
    PlayingSound& Mute(bool mute);
    PlayingSound& Pitch(float p);
    PlayingSound& MixerGroup(engine::Ref<engine::audio::MixerGroup> group);
    PlayingSound& Time(float t);
    PlayingSound& FadeVolume(float target, float duration, engine::Action<> callback = nullptr);
    // On a finished handle the action runs next frame.
    PlayingSound& OnComplete(const engine::Action<>& action);
    PlayingSound& OnStop(const engine::Action<>& action);
    PlayingSound& Stop();
    PlayingSound& Stop(float fade_duration);
    PlayingSound& Pause(bool pause);
    std::shared_ptr<PlayingSound> Wait();
    // True for a pooled source of the handle's group; false for a caller's own source.
    bool TryGetSource(engine::Ref<engine::audio::Source>& source) const;
    // Leaves the stream's stop callbacks and drops the stream.
    void Dispose();

    // Live on the same stream.
    bool Equals(const PlayingSound* other) const;
    std::size_t HashCode() const;
    explicit operator float() const { return TimeLeft(); }

    // Waits while live; a finished handle waits only while the play gate is closed.
    bool KeepWaiting() override;

private:
    bool Guard() const;
    engine::Action<> DisposeAction();

    std::shared_ptr<AudioStream> stream;
    bool allowWarnings = false;
};

using PlayingSoundPtr = std::shared_ptr<PlayingSound>;

bool IsFinished(const PlayingSoundPtr& handle);
bool operator==(const PlayingSoundPtr& a, const PlayingSoundPtr& b);
bool operator==(const PlayingSoundPtr& a, std::nullptr_t);

}  // namespace Zell::Audio
