// Format detection and the checks the decoders share; the codecs live in
// png_codec.cpp (libpng) and jpeg_codec.cpp (libjpeg).
#include <cstring>
#include <string>

#include "engine/render/image_codec.h"

namespace engine::image {

// The length is tested before any byte is read, so an empty or short buffer is Unknown rather than
// read past its end.
FileKind DetectKind(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return FileKind::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return FileKind::Jpeg;
    return FileKind::Unknown;
}

// The wide parameters let a caller pass a size that int could not hold. At the limit a picture
// takes 8192 * 8192 * 4 = 268,435,456 bytes.
bool FitsPictureLimit(long long width, long long height, std::string* error) {
    if (width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide) return true;
    if (error)
        *error = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels is refused: the largest accepted is " + std::to_string(kMaxPictureSide) + " x " +
                 std::to_string(kMaxPictureSide);
    return false;
}

// The leading bytes alone choose the decoder, whose own error text is passed on unchanged.
std::optional<Image> Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    switch (DetectKind(bytes)) {
        case FileKind::Png:
            return DecodePng(bytes, error);
        case FileKind::Jpeg:
            return DecodeJpeg(bytes, error);
        case FileKind::Unknown:
            break;
    }
    // Reached only for Unknown; empty input gets a message of its own.
    if (error) *error = bytes.empty() ? "no image data" : "unknown image format";
    return std::nullopt;
}

}  // namespace engine::image
