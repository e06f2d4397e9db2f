// JPEG through stb_image / stb_image_write, and format detection. The stb
// implementations are compiled here with internal linkage so that no other
// translation unit can clash with them.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "engine/render/image_codec.h"

namespace engine::image {

static_assert(kMaxSide == STBI_MAX_DIMENSIONS);

FileKind DetectKind(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return FileKind::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return FileKind::Jpeg;
    return FileKind::Unknown;
}

namespace {

// stb_image 2.27 writes past its code tables for a Huffman table of more than
// 256 codes. Such a file is corrupt; it is refused before stb reads it. The
// walk follows the markers the way stb finds them: bytes between segments are
// skipped up to the next 0xFF, and a scan's data runs to the next marker that
// is neither a stuffed zero nor a restart.
bool HuffmanTablesFit(std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    std::size_t i = 2;  // after the start-of-image marker
    while (i < n) {
        if (b[i] != 0xFF) {
            ++i;
            continue;
        }
        while (i < n && b[i] == 0xFF) ++i;  // fill bytes
        if (i >= n) break;
        const std::uint8_t marker = b[i++];
        if (marker == 0xD9) break;                                                             // end of image
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (i + 2 > n) break;
        const std::size_t length = (static_cast<std::size_t>(b[i]) << 8) | b[i + 1];
        if (length < 2) return false;
        if (marker == 0xC4) {
            // As stb reads it: tables while the segment length lasts, zeros past the end of the file.
            for (std::size_t p = i + 2; p < i + length && p < n;) {
                std::size_t codes = 0;
                for (std::size_t k = 1; k <= 16 && p + k < n; ++k) codes += b[p + k];
                if (codes > 256) return false;
                p += 17 + codes;
            }
        }
        i = std::min(n, i + length);
        if (marker == 0xDA) {  // entropy-coded data of the scan
            while (i + 1 < n && !(b[i] == 0xFF && b[i + 1] != 0x00 && (b[i + 1] < 0xD0 || b[i + 1] > 0xD7)))
                ++i;
        }
    }
    return true;
}

}  // namespace

std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, std::string* error) {
    if (DetectKind(bytes) != FileKind::Jpeg || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        if (error) *error = "not a JPEG file";
        return std::nullopt;
    }
    if (!HuffmanTablesFit(bytes)) {
        if (error) *error = "corrupt JPEG data (Huffman table too large)";
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "corrupt JPEG data";
        return std::nullopt;
    }
    std::optional<Image> result;
    try {
        Image image;
        image.width = width;
        image.height = height;
        image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
        result = std::move(image);
    } catch (const std::bad_alloc&) {
        if (error) *error = "image too large";
    }
    stbi_image_free(pixels);
    return result;
}

std::optional<Image> Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    switch (DetectKind(bytes)) {
        case FileKind::Png:
            return DecodePng(bytes, error);
        case FileKind::Jpeg:
            return DecodeJpeg(bytes, error);
        case FileKind::Unknown:
            break;
    }
    if (error) *error = bytes.empty() ? "no image data" : "unknown image format";
    return std::nullopt;
}

namespace {
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* rgba, int width, int height, int quality) {
    std::vector<std::uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return out;
    try {
        if (!stbi_write_jpg_to_func(AppendBytes, &out, width, height, 4, rgba, std::clamp(quality, 1, 100)))
            out.clear();
    } catch (const std::bad_alloc&) {
        out.clear();
    }
    return out;
}

}  // namespace engine::image
