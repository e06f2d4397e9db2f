// JPEG through libjpeg(-turbo). Its errors arrive through a longjmp out of the
// library, so every call into it sits in a function that owns a setjmp and no
// object with a destructor.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "engine/render/image_codec.h"

namespace engine::image {
namespace {

// Progressive files may repeat scans without end; real pictures have a few dozen at most.
constexpr int kMaxScans = 500;
// Working memory of the decoder beyond the picture itself.
constexpr long kMaxWorkMemory = 256L << 20;

// base must stay the first member: libjpeg hands back a pointer to it, and the handlers cast that
// to the whole ErrorManager.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that this handler does not return. The text is formatted before the jump, while
// the library's error code and parameters are at hand.
void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // Lands at the setjmp that last filled err->jump, so the function holding it must still be
    // running.
    std::longjmp(err->jump, 1);
}

// Warnings (extra bytes, a cut-short file) leave a defined picture; nothing goes to stderr.
void OnMessage(j_common_ptr, int) {}
void OnOutput(j_common_ptr) {}

// The library calls this repeatedly while it decodes. Scan 500 still passes, scan 501 ends the
// decoding. The cast holds because only DecodeJpeg installs it, on a decompressor.
void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans");
        std::longjmp(err->jump, 1);
    }
}

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

struct Decoded {
    int width = 0, height = 0;
    bool cmyk = false;  // four components, Adobe-style inverted
};

// Header only: the picture's size is checked before any pixel memory is taken.
bool ReadHeader(jpeg_decompress_struct& d, ErrorManager& err, std::span<const std::uint8_t> bytes, Decoded& out) {
    // setjmp gives 0 at first and 1 after OnError jumps back, so a failure in any call below comes
    // out as false with the text in err.message.
    if (setjmp(err.jump)) return false;
    // Reads straight from the caller's bytes, which must stay alive until decoding ends.
    // DecodeJpeg's size check makes the cast lossless.
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    d.mem->max_memory_to_use = kMaxWorkMemory;
    out.width = static_cast<int>(d.image_width);
    out.height = static_cast<int>(d.image_height);
    // libjpeg turns YCCK into CMYK but neither into RGB, so both are fetched as CMYK and
    // DecodeJpeg does the rest.
    out.cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
    // Has to come after jpeg_read_header, which sets a default here, and before
    // jpeg_start_decompress, which acts on it.
    d.out_color_space = out.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    return true;
}

bool ReadPixels(jpeg_decompress_struct& d, ErrorManager& err, std::uint8_t* rgba, std::size_t rowBytes) {
    if (setjmp(err.jump)) return false;
    jpeg_start_decompress(&d);
    // Rows go directly into a buffer with four bytes per pixel, so any other count would not fit
    // its layout.
    if (d.output_components != 4) {
        std::snprintf(err.message, sizeof err.message, "unsupported colour layout");
        return false;
    }
    while (d.output_scanline < d.output_height) {
        // The library advances output_scanline itself. With a width of 100, rowBytes is 400 and
        // row 3 starts at byte 1200.
        JSAMPROW row = rgba + d.output_scanline * rowBytes;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    return true;
}

// The library allocates the output; *buffer and *size describe the finished file only once
// jpeg_finish_compress has run.
bool WriteJpeg(jpeg_compress_struct& c, ErrorManager& err, const std::uint8_t* rgba, int width, int height,
               int quality, unsigned char** buffer, unsigned long* size) {
    if (setjmp(err.jump)) return false;
    jpeg_mem_dest(&c, buffer, size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 4;
    c.in_color_space = JCS_EXT_RGBX;  // the fourth byte (alpha) is ignored
    // The defaults depend on in_color_space, so that is set first; the quality follows because
    // this call would overwrite it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgba + c.next_scanline * rowBytes);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    return true;
}

}  // namespace

std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, std::string* error) {
    // Checked here too, since this function can be called without going through Decode.
    if (DetectKind(bytes) != FileKind::Jpeg || bytes.size() > 0x7fffffffu) {
        SetError(error, "not a JPEG file");
        return std::nullopt;
    }
    jpeg_decompress_struct d{};
    ErrorManager err;
    // The handlers must be in place before jpeg_create_decompress, which can already fail.
    // jpeg_std_error fills in every callback, so the replacements come after it.
    d.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.base.output_message = OnOutput;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    // Covers the creation below; ReadHeader and ReadPixels each put their own return point into
    // err.jump.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        SetError(error, err.message[0] ? err.message : "cannot create JPEG reader");
        return std::nullopt;
    }
    jpeg_create_decompress(&d);
    // Set after creation, which zeroes the struct apart from a few fields.
    d.progress = &progress;

    std::optional<Image> result;
    Decoded info;
    if (!ReadHeader(d, err, bytes, info)) {
        SetError(error, err.message[0] ? err.message : "corrupt JPEG data");
    } else if (FitsPictureLimit(info.width, info.height, error)) {
        Image image;
        bool ok = false;
        // Catching the failed allocation here lets control reach jpeg_destroy_decompress.
        try {
            image.width = info.width;
            image.height = info.height;
            image.rgba.resize(static_cast<std::size_t>(info.width) * info.height * 4);
            ok = ReadPixels(d, err, image.rgba.data(), static_cast<std::size_t>(info.width) * 4);
            if (!ok) SetError(error, err.message[0] ? err.message : "corrupt JPEG data");
        } catch (const std::bad_alloc&) {
            SetError(error, "not enough memory for the picture");
        }
        if (ok && info.cmyk) {
            for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
                // In the inverted form 255 means no ink, so each colour is its sample scaled by k:
                // 200 with k = 128 gives 200 * 128 / 255 = 100. The k byte then becomes opaque
                // alpha.
                const unsigned k = image.rgba[i + 3];
                for (int c = 0; c < 3; ++c) image.rgba[i + c] = static_cast<std::uint8_t>(image.rgba[i + c] * k / 255);
                image.rgba[i + 3] = 255;
            }
        }
        if (ok) result = std::move(image);
    }
    jpeg_destroy_decompress(&d);
    return result;
}

std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* rgba, int width, int height, int quality) {
    std::vector<std::uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return out;
    jpeg_compress_struct c{};
    ErrorManager err;
    c.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.base.output_message = OnOutput;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buffer);
        return out;
    }
    jpeg_create_compress(&c);
    const bool ok = WriteJpeg(c, err, rgba, width, height, std::clamp(quality, 1, 100), &buffer, &size);
    jpeg_destroy_compress(&c);
    // A failed copy yields an empty result, and the library's buffer is still released below.
    try {
        if (ok && buffer) out.assign(buffer, buffer + size);
    } catch (const std::bad_alloc&) {
        out.clear();
    }
    // The buffer came from the library's malloc, hence free and not delete.
    std::free(buffer);
    return out;
}

}  // namespace engine::image
