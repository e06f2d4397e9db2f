/*
 * Renders the enabled sources into one interleaved buffer, stepping through each clip at a rate
 * set by pitch and the two frequencies and interpolating between frames. Source positions are read
 * but not moved, so two calls with no Source::Advance between them start from the same place. The
 * 16-bit form mixes in float and clamps only the final sum.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/source.h"

namespace engine::audio {

namespace {

// One clip sample frame channel, linearly interpolated at fractional frame `at`.
float SampleAt(const Clip& clip, double at, int channel, bool loop) {
    const auto& pcm = clip.Pcm();
    const int n = clip.Samples();
    const int ch = clip.Channels();
    auto frame = [&](long i) -> float {
        // In a loop of 100 frames, index -1 becomes 99 and 100 becomes 0, so interpolation runs
        // across the seam. The remainder needs n above zero, which the HasData test in Mix
        // ensures.
        if (loop) i = ((i % n) + n) % n;
        if (i < 0 || i >= n) return 0.0f;
        return pcm[static_cast<size_t>(i) * ch + channel] / 32768.0f;
    };
    double base = std::floor(at);
    float t = static_cast<float>(at - base);
    long i = static_cast<long>(base);
    return frame(i) * (1 - t) + frame(i + 1) * t;
}

}  // namespace

void Mix(float* out, int frames, int channels, int frequency) {
    if (!out || frames <= 0 || channels <= 0 || frequency <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
    for (Source* s : Source::AllEnabled()) {
        if (!s->IsPlaying() || !s->Clip() || !s->Clip()->HasData()) continue;
        const Clip& clip = *s->Clip();
        float level = s->OutputLevel();
        if (level <= 0 || s->Pitch() == 0) continue;
        const int n = clip.Samples();
        double at = static_cast<double>(s->Time()) * clip.Frequency();
        // Clip frames per output frame: a 22050 Hz clip at pitch 2 into 44100 Hz output steps by
        // exactly 1.
        double step = static_cast<double>(s->Pitch()) * clip.Frequency() / frequency;
        for (int f = 0; f < frames; ++f, at += step) {
            if (!s->Loop() && (at < 0 || at >= n)) break;
            for (int c = 0; c < channels; ++c) {
                float v = 0;
                if (clip.Channels() == 1) {
                    v = SampleAt(clip, at, 0, s->Loop());
                } else if (c < clip.Channels()) {
                    v = SampleAt(clip, at, c, s->Loop());
                    // With four clip channels and stereo output, the right side receives channels
                    // 1, 2 and 3 added at full level.
                    if (c == channels - 1)
                        for (int extra = channels; extra < clip.Channels(); ++extra)
                            v += SampleAt(clip, at, extra, s->Loop());
                }
                out[static_cast<size_t>(f) * channels + c] += v * level;
            }
        }
    }
}

void Mix(int16_t* out, int frames, int channels, int frequency) {
    if (!out || frames <= 0 || channels <= 0) return;
    std::vector<float> buffer(static_cast<size_t>(frames) * channels);
    Mix(buffer.data(), frames, channels, frequency);
    for (size_t i = 0; i < buffer.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(buffer[i], -1.0f, 1.0f) * 32767.0f));
}

}  // namespace engine::audio
