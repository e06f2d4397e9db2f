/*
 * Opens an SDL audio device in queue mode and, once a frame, has the engine mix samples and
 * appends them to the device's queue. Open returns a playing device, or null with nothing left
 * open. Feed turns elapsed seconds into whole output frames and carries the fraction in Impl, so
 * rounding does not make the sound drift from the real clock.
 */
#include "app/sound.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/base/log.h"

struct SoundOutput::Impl {
    SDL_AudioDeviceID device = 0;
    int frequency = 0;
    int channels = 0;
    double owed = 0;  // output frames not yet whole
    bool warned = false;
    std::vector<std::int16_t> buffer;
};

std::unique_ptr<SoundOutput> SoundOutput::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(std::string("tibbystar: no sound (") + SDL_GetError() + "); running silent");
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // queued from the frame loop
    SDL_AudioSpec have{};
    // No format changes are allowed, so SDL converts and the mixer can write 16-bit samples
    // whatever the hardware takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        engine::Log::Warning(std::string("tibbystar: no sound device (") + SDL_GetError() +
                             "); running silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SoundOutput> out(new SoundOutput());
    out->m_Impl = std::make_unique<Impl>();
    out->m_Impl->device = device;
    out->m_Impl->frequency = have.freq;
    out->m_Impl->channels = have.channels;
    // SDL opens devices paused; nothing plays until this call.
    SDL_PauseAudioDevice(device, 0);
    engine::Log::Info("tibbystar: sound on " + std::to_string(have.freq) + " Hz, " +
                      std::to_string(have.channels) + " channels");
    return out;
}

SoundOutput::~SoundOutput() {
    if (!m_Impl) return;
    SDL_CloseAudioDevice(m_Impl->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundOutput::Feed(double seconds) {
    Impl& m = *m_Impl;
    // Written so that NaN is turned away too.
    if (!(seconds > 0)) return;
    // At 44100 Hz, 0.0167 s is 736.47 frames: 736 are taken now and 0.47 waits for the next call.
    m.owed += seconds * m.frequency;
    int frames = static_cast<int>(m.owed);
    m.owed -= frames;
    // A stalled loop must not build up latency: at most a fifth of a second stays queued.
    const Uint32 bytesPerFrame = static_cast<Uint32>(m.channels) * sizeof(std::int16_t);
    const int queued = static_cast<int>(SDL_GetQueuedAudioSize(m.device) / bytesPerFrame);
    // At 44100 Hz the limit is 8820 frames; with 8500 queued at most 320 are added, and the rest
    // are dropped, not owed.
    frames = std::min(frames, m.frequency / 5 - queued);
    if (frames <= 0) return;
    m.buffer.resize(static_cast<std::size_t>(frames) * m.channels);
    engine::audio::Mix(m.buffer.data(), frames, m.channels, m.frequency);
    if (SDL_QueueAudio(m.device, m.buffer.data(),
                       static_cast<Uint32>(m.buffer.size() * sizeof(std::int16_t))) != 0 &&
        !m.warned) {
        m.warned = true;
        engine::Log::Warning(std::string("tibbystar: sound queue refused (") + SDL_GetError() + ")");
    }
}
