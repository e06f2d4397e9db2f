#pragma once
// Still-image codecs on plain byte buffers. Decoded pixels are straight-alpha
// RGBA8, rows top to bottom as stored in the file; textures flip them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::image {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, top row first
};

// Largest side accepted by the encoders and by textures.
inline constexpr int kMaxSide = 16384;
// Largest side of a decoded picture: a small file must not claim gigabytes of pixels.
inline constexpr int kMaxPictureSide = 8192;
// True when a picture of that size may be decoded; otherwise sets *error (when given).
bool FitsPictureLimit(long long width, long long height, std::string* error);

enum class FileKind { Unknown, Png, Jpeg };
FileKind DetectKind(std::span<const std::uint8_t> bytes);

// Each decoder returns nothing and sets *error (when given) on any failure;
// none of them throws or aborts on bad input.
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
// By signature: PNG or JPEG.
std::optional<Image> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// rgba: width * height * 4 bytes, top row first. Empty result on failure.
std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgba, int width, int height);
// quality 1..100 (clamped); alpha is dropped.
std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* rgba, int width, int height, int quality);

}  // namespace engine::image
