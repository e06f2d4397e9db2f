#pragma once
// Audio sources and the listener. Sources keep exact time headless; sound is
// made only when the desktop program mixes them (mixer.h).
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/component.h"

namespace engine::audio {

class Source : public Behaviour {
public:
    Ref<audio::Clip> Clip() const { return m_Clip; }
    // A new clip starts stopped at 0.
    void SetClip(Ref<audio::Clip> clip);
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    float Volume() const { return m_Volume; }
    // Clamped to [0, 1].
    void SetVolume(float volume);
    float Pitch() const { return m_Pitch; }
    // Clamped to [-10, 10]; a negative pitch plays backwards.
    void SetPitch(float pitch);
    bool Mute() const { return m_Mute; }
    void SetMute(bool mute) { m_Mute = mute; }
    bool IgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    Ref<MixerGroup> OutputGroup() const { return m_OutputGroup; }
    void SetOutputGroup(Ref<MixerGroup> group) { m_OutputGroup = std::move(group); }
    bool PlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    // Starts at the offset set since the last stop (else at the start); restarts a playing source.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Playing, not paused, not held by the output pause, and active and enabled.
    bool IsPlaying() const;
    float Time() const { return static_cast<float>(m_Position); }
    // Clamped to the clip; seeks a playing or paused source.
    void SetTime(float seconds);
    int TimeSamples() const;
    void SetTimeSamples(int samples);
    // Volume x listener volume; 0 when muted.
    float OutputLevel() const;

    // Frame step 1 (the runtime hook calls it for every enabled source).
    void Advance(float unscaledDelta);
    // Enabled sources on active objects, in enable order.
    static const std::vector<Source*>& AllEnabled();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    Ref<audio::Clip> m_Clip;
    Ref<MixerGroup> m_OutputGroup;
    bool m_Loop = false;
    float m_Volume = 1;
    float m_Pitch = 1;
    bool m_Mute = false;
    bool m_IgnoreListenerPause = false;
    // Scene data usually sets it; a source added by code does not play on its own.
    bool m_PlayOnAwake = false;

private:
    double ClipLength() const;

    double m_Position = 0;
    bool m_Playing = false;
    bool m_Paused = false;
    bool m_OffsetSet = false;
};

class Listener : public Behaviour {
public:
    // Main output volume, clamped to [0, 1].
    static float Volume();
    static void SetVolume(float volume);
    // The output pause: freezes every source that does not ignore it.
    static bool Paused();
    static void SetPaused(bool paused);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine::audio
