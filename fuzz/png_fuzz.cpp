// PNG decoding as a texture does it: any bytes either fail (logged, the
// texture left as it was) or give a texture whose PNG decodes to the same
// pixels again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/math/color.h"
#include "engine/render/texture.h"

namespace {

// Log lines are written at once on the main thread (not queued) and kept off the console.
const bool kQuiet = [] {
    engine::MainThread::SetCurrent();
    engine::Log::SetDefaultSinkEnabled(false);
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kQuiet;
    engine::Texture2D texture(2, 2);
    const engine::Color32 marker(1, 2, 3, 4);
    texture.SetPixels32(std::vector<engine::Color32>(4, marker));
    const std::span<const std::uint8_t> bytes(data, size);
    if (!texture.LoadImage(bytes)) {
        // A failed decode leaves the texture untouched.
        if (texture.Width() != 2 || texture.Height() != 2 || texture.GetPixels32()[0] != marker)
            __builtin_trap();
        return 0;
    }
    if (texture.Width() <= 0 || texture.Height() <= 0) __builtin_trap();
    const std::vector<engine::Color32> pixels = texture.GetPixels32();
    if (pixels.size() != static_cast<std::size_t>(texture.Width()) * texture.Height()) __builtin_trap();
    // Small pictures also round-trip through the encoder.
    if (pixels.size() <= 4096) {
        engine::Texture2D again(1, 1);
        if (!again.LoadImage(texture.EncodeToPNG()) || again.GetPixels32() != pixels) __builtin_trap();
    }
    return 0;
}
