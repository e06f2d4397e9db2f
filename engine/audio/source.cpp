/*
 * Keeps the playback state of sources and the global listener volume and pause; it produces no
 * samples itself. Sources join a shared list when enabled and leave it when disabled. The Input
 * frame hook moves the listed sources by unscaled time, and the mixer reads the same list.
 * Positions are in clip seconds, so pitch scales how fast they move.
 */
#include "engine/audio/source.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/runtime/runtime.h"

namespace engine::audio {

namespace {

struct State {
    std::vector<Source*> sources;
    std::vector<Listener*> listeners;
    float volume = 1;
    bool paused = false;
};

State& S() {
    static State s;
    return s;
}

void AdvanceAll() {
    float dt = engine::Time::UnscaledDelta();
    if (dt <= 0) return;
    // Advance may call Stop, which changes only the source's own fields. Enabling or disabling a
    // source from inside this loop would alter the list being iterated.
    for (Source* s : S().sources) s->Advance(dt);
}

}  // namespace

// Replacing the whole state empties both lists and restores full volume and the unpaused setting.
ENGINE_STATIC_RESET([] { S() = State{}; });
ENGINE_FRAME_HOOK(Input, &AdvanceAll);
ENGINE_COMPONENT(Source, "engine::audio::Source");
ENGINE_COMPONENT(Listener, "engine::audio::Listener");
ENGINE_METHOD(Source, Play);
ENGINE_METHOD(Source, Stop);

void Source::SetClip(Ref<audio::Clip> clip) {
    m_Clip = std::move(clip);
    m_Playing = m_Paused = m_OffsetSet = false;
    m_Position = 0;
}

void Source::SetVolume(float volume) {
    // NaN is tested first because std::clamp would let it through.
    m_Volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void Source::SetPitch(float pitch) {
    m_Pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, -10.0f, 10.0f);
}

double Source::ClipLength() const {
    return m_Clip ? static_cast<double>(m_Clip->Length()) : 0.0;
}

void Source::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("Audio source on '" + Name() + "' is disabled or inactive and cannot play");
        return;
    }
    if (!m_Clip) return;
    // Starts at the beginning, or at the end for a negative pitch. An offset set while stopped is
    // honoured once; calling Play on a playing or paused source restarts it.
    if (!m_OffsetSet || m_Playing) m_Position = m_Pitch < 0 ? ClipLength() : 0.0;
    m_OffsetSet = false;
    m_Playing = true;
    m_Paused = false;
}

void Source::Stop() {
    m_Playing = m_Paused = m_OffsetSet = false;
    m_Position = 0;
}

void Source::Pause() {
    if (m_Playing) m_Paused = true;
}

void Source::UnPause() {
    m_Paused = false;
}

bool Source::IsPlaying() const {
    return m_Playing && !m_Paused && !(S().paused && !m_IgnoreListenerPause) && IsHookEnabled();
}

void Source::SetTime(float seconds) {
    if (std::isnan(seconds)) seconds = 0;
    m_Position = std::clamp(static_cast<double>(seconds), 0.0, ClipLength());
    // Marks the position as chosen for the next Play, which would otherwise reset it.
    if (!m_Playing) m_OffsetSet = true;
}

int Source::TimeSamples() const {
    // The small bias keeps a position that rounding left just under a whole sample from truncating
    // to the one before.
    return m_Clip ? static_cast<int>(m_Position * m_Clip->Frequency() + 1e-6) : 0;
}

void Source::SetTimeSamples(int samples) {
    if (!m_Clip) return;
    SetTime(static_cast<float>(static_cast<double>(std::max(samples, 0)) / m_Clip->Frequency()));
}

float Source::OutputLevel() const {
    return m_Mute ? 0.0f : m_Volume * Listener::Volume();
}

void Source::Advance(float unscaledDelta) {
    if (!IsPlaying() || m_Pitch == 0) return;
    double length = ClipLength();
    // Also covers a missing clip, and keeps a zero length out of the fmod calls below.
    if (length <= 0) {
        Stop();
        return;
    }
    double step = static_cast<double>(unscaledDelta) * std::fabs(m_Pitch);
    if (m_Pitch > 0) {
        m_Position += step;
        if (m_Position < length) return;
        if (m_Loop) {
            // Keeps the overshoot, so a 4 s loop that reaches 4.5 goes on from 0.5.
            m_Position = std::fmod(m_Position, length);
            return;
        }
    } else {
        m_Position -= step;
        if (m_Position > 0) return;
        if (m_Loop) {
            // Backwards, -1 in a 4 s clip becomes 3. Landing exactly on 0 would give 4, so it is
            // set back to 0.
            m_Position = length - std::fmod(-m_Position, length);
            if (m_Position >= length) m_Position = 0;
            return;
        }
    }
    // Natural end of a one-shot.
    Stop();
}

const std::vector<Source*>& Source::AllEnabled() {
    return S().sources;
}

void Source::Fields(FieldVisitor& v) {
    v("m_Clip", m_Clip);
    v("m_OutputGroup", m_OutputGroup);
    v("m_PlayOnAwake", m_PlayOnAwake);
    v("m_Volume", m_Volume);
    v("m_Pitch", m_Pitch);
    v("m_Loop", m_Loop);
    v("m_Mute", m_Mute);
    v("m_IgnoreListenerPause", m_IgnoreListenerPause);
}

void Source::OnEnable() {
    // Fields hands the raw members to the visitor, bypassing the setters, so their limits are
    // applied here.
    SetVolume(m_Volume);
    SetPitch(m_Pitch);
    S().sources.push_back(this);
    if (m_PlayOnAwake) Play();
}

void Source::OnDisable() {
    auto& v = S().sources;
    // The play flags and position are kept, so a playing source carries on when enabled again
    // unless m_PlayOnAwake restarts it.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

float Listener::Volume() {
    return S().volume;
}

void Listener::SetVolume(float volume) {
    S().volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

bool Listener::Paused() {
    return S().paused;
}

void Listener::SetPaused(bool paused) {
    S().paused = paused;
}

void Listener::OnEnable() {
    S().listeners.push_back(this);
    // Compared for equality so that a third listener does not repeat the warning.
    if (S().listeners.size() == 2)
        Log::Warning("There are 2 audio listeners enabled; only one should be (on '" + Name() + "')");
}

void Listener::OnDisable() {
    auto& v = S().listeners;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

}  // namespace engine::audio
