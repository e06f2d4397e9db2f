// JPEG decoding on arbitrary bytes: a failure always says why, a success gives
// a picture within the size limit whose re-encoding decodes to the same size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace image = engine::image;
    // Any bytes reach the decoder, not only those with the JPEG signature.
    std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    auto decoded = image::DecodeJpeg(bytes, &error);
    if (!decoded) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (decoded->width < 1 || decoded->height < 1 || decoded->width > image::kMaxPictureSide ||
        decoded->height > image::kMaxPictureSide ||
        decoded->rgba.size() != static_cast<std::size_t>(decoded->width) * decoded->height * 4)
        __builtin_trap();
    if (decoded->rgba.size() <= 4 * 4096) {
        auto again = image::DecodeJpeg(image::EncodeJpeg(decoded->rgba.data(), decoded->width, decoded->height, 90));
        if (!again || again->width != decoded->width || again->height != decoded->height) __builtin_trap();
    }
    return 0;
}
