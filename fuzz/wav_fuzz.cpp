// Sound file readers on arbitrary bytes: WAV, Ogg Vorbis, and the dispatch by
// signature that resources and bundles use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/clip.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        // Log lines are written at once on the main thread and kept off the console.
        engine::MainThread::SetCurrent();
        engine::Log::SetDefaultSinkEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (auto read : {&engine::audio::ReadWav, &engine::audio::ReadOgg}) {
        engine::audio::WavData out;
        std::string error;
        if (read(bytes, out, error)) {
            // What a clip is built from must hold whole frames of a sane format.
            if (out.channels < 1 || out.frequency < 1 || out.pcm.size() % static_cast<size_t>(out.channels))
                __builtin_trap();
        } else if (error.empty()) {
            __builtin_trap();
        }
    }
    std::string error;
    auto clip = engine::audio::DecodeClip("fuzz", bytes, error);
    if (!clip && error.empty()) __builtin_trap();
    return 0;
}
