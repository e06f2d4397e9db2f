#pragma once
// Mixing for the desktop program's audio output. The engine advances sources
// in frame step 1; after each Step the window program renders the next
// `frames` output frames from every playing source's current position and
// queues them (frames = UnscaledDelta x frequency keeps the stream continuous).
#include <cstdint>

namespace engine::audio {

// Adds the playing sources of clips with sample data into `out` (interleaved,
// `frames` x `channels`, cleared first), resampled to `frequency` by pitch,
// at each source's output level. Mono clips feed every output channel; extra
// clip channels fold onto the last output channel. Nothing else changes.
void Mix(float* out, int frames, int channels, int frequency);
// The same, clamped to 16 bits.
void Mix(int16_t* out, int frames, int channels, int frequency);

}  // namespace engine::audio
