#pragma once
// Audio assets: clips (16-bit PCM WAV, Ogg Vorbis, or a *.clip.json stub for
// headless data) and mixer groups.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine::audio {

class Clip : public Object {
public:
    Clip() = default;
    // A clip without sample data (stubs, tests): `length` seconds at `frequency`.
    static std::shared_ptr<Clip> Silent(std::string name, float length, int channels = 1,
                                        int frequency = 44100);
    // Interleaved 16-bit samples; `pcm.size()` must be a multiple of `channels`.
    static std::shared_ptr<Clip> FromPcm(std::string name, std::vector<int16_t> pcm, int channels,
                                         int frequency);

    float Length() const { return m_Frequency > 0 ? static_cast<float>(m_Samples) / m_Frequency : 0.0f; }
    // Sample frames (one per channel group).
    int Samples() const { return m_Samples; }
    int Frequency() const { return m_Frequency; }
    int Channels() const { return m_Channels; }
    // Interleaved PCM; empty for a stub.
    const std::vector<int16_t>& Pcm() const { return m_Pcm; }
    bool HasData() const { return !m_Pcm.empty(); }

private:
    std::vector<int16_t> m_Pcm;
    int m_Samples = 0;
    int m_Frequency = 44100;
    int m_Channels = 1;
};

// Where a source's output goes; routing only.
class MixerGroup : public Object {};

struct WavData {
    std::vector<int16_t> pcm;
    int channels = 0;
    int frequency = 0;
};

// Reads a RIFF/WAVE file of 16-bit PCM. False with `error` set for anything
// else or for malformed data; never reads out of bounds.
bool ReadWav(std::string_view bytes, WavData& out, std::string& error);

// Decodes an Ogg Vorbis file to 16-bit PCM, with the same contract as ReadWav.
// Chained streams must keep one format; decoded data is capped (see clip.cpp).
bool ReadOgg(std::string_view bytes, WavData& out, std::string& error);

// A clip from file bytes, WAV or Ogg Vorbis by their signature; null with
// `error` set when the data is neither or is malformed.
std::shared_ptr<Clip> DecodeClip(std::string name, std::string_view bytes, std::string& error);

}  // namespace engine::audio
