// PNG through libpng. libpng reports errors by longjmp, so the functions that
// call it hold no C++ objects with destructors between setjmp and the calls;
// everything they fill lives in the caller's frame.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/render/image_codec.h"

namespace engine::image {
namespace {

// Serves as both the error and the I/O pointer of the reader, so it must outlive the png struct.
// `offset` never passes `size`, and an empty `error` means that no message has been recorded.
struct PngReadState {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    char error[256] = {};
};

// `out` is borrowed from the encoder's frame and grows as libpng hands over data.
struct PngWriteState {
    std::vector<std::uint8_t>* out = nullptr;
    char error[256] = {};
};

// Cuts the text to 255 characters plus the terminator. The fixed buffer needs no allocation and
// survives the jump that follows.
void CopyMessage(char (&dst)[256], const char* text) {
    std::snprintf(dst, sizeof dst, "%s", text ? text : "unknown error");
}

// libpng requires an error handler not to return. During reading, the jump lands in whichever of
// ReadHeader or ReadRows is running, and that function returns false.
void OnReadError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    if (state) CopyMessage(state->error, message);
    png_longjmp(png, 1);
}

void OnWriteError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    if (state) CopyMessage(state->error, message);
    png_longjmp(png, 1);
}

// Warnings are dropped and work goes on; without a handler libpng would print them to stderr.
void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // Subtracting cannot wrap because offset stays within size, whereas adding length could. With
    // 10 bytes left, a request for 20 ends here, as png_error does not return.
    if (length > state->size - state->offset) png_error(png, "unexpected end of data");
    std::memcpy(out, state->data + state->offset, length);
    state->offset += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    try {
        state->out->insert(state->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// Memory needs no flushing, but with a null callback libpng's default would treat the I/O pointer
// as a FILE.
void FlushNothing(png_structp) {}

// Reads the header and sets up conversion to 8-bit RGBA. False on a libpng error.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
    // A jump target is valid only while its function is running, so each function that calls into
    // libpng arms its own.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // Checked before any pixel memory is requested. No text is asked for, since a string here
    // could be skipped by a jump; DecodePng repeats the check to get the message.
    if (!FitsPictureLimit(*width, *height, nullptr)) return false;
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // A transparency chunk becomes a real alpha channel, which is why the filler below is added
    // only when there is neither.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the conversions requested above, so they must come first; the row size read next
    // then describes the converted rows.
    png_read_update_info(png, info);
    // The caller lays out rows at width*4 bytes, so any other size would not fit them: 100 pixels
    // must give 400 bytes.
    return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads through to the end of the file, so an error after the last row still rejects the
    // picture.
    png_read_end(png, info);
    return true;
}

// Each row must hold width*4 bytes of RGBA. The header settings have to precede png_write_info,
// and the rows follow it.
bool WriteRows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Pictures are encoded while the child waits (screenshots, picture records):
    // the fastest zlib level with one cheap filter instead of trying all five.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

}  // namespace

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    // The length test comes first because the signature check reads 8 bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        SetError(error, "not a PNG file");
        return std::nullopt;
    }
    PngReadState state;
    state.data = bytes.data();
    state.size = bytes.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnReadError, OnWarning);
    if (!png) {
        SetError(error, "cannot create PNG reader");
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetError(error, "cannot create PNG reader");
        return std::nullopt;
    }
    png_set_read_fn(png, &state, ReadFromMemory);

    std::optional<Image> result;
    png_uint_32 width = 0, height = 0;
    if (ReadHeader(png, info, &width, &height)) {
        try {
            Image image;
            image.width = static_cast<int>(width);
            image.height = static_cast<int>(height);
            // Widened before multiplying, so the product is not computed in 32 bits.
            image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
            // Built here and not in ReadRows, so a jump out of libpng skips no destructor. The
            // pointers stay good because the pixel buffer is not resized after this.
            std::vector<png_bytep> rows(height);
            for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.rgba.data() + std::size_t{y} * width * 4;
            if (ReadRows(png, info, rows.data())) result = std::move(image);
        } catch (const std::bad_alloc&) {
            CopyMessage(state.error, "image too large");
        }
    } else if (std::string limit; width && height && !FitsPictureLimit(width, height, &limit)) {
        // Width and height are still zero if the header itself failed, so this message appears
        // only for a size that was actually read.
        CopyMessage(state.error, limit.c_str());
    } else if (state.error[0] == '\0') {
        // No libpng message and no limit broken: the converted rows were not four bytes per pixel.
        CopyMessage(state.error, "unsupported PNG layout");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!result) SetError(error, state.error[0] ? state.error : "corrupt PNG data");
    return result;
}

// Expects tightly packed rows, top row first. An empty result is the only sign of failure, for bad
// arguments as well as libpng errors.
std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgba, int width, int height) {
    std::vector<std::uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return out;
    PngWriteState state;
    state.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnWriteError, OnWarning);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    png_set_write_fn(png, &state, WriteToMemory, FlushNothing);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // The cast is there because libpng's row type is not const; writing only reads the pixels.
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * width * 4);
    const bool ok =
        WriteRows(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), rows.data());
    png_destroy_write_struct(&png, &info);
    // Chunks written before the error are discarded, so a caller never receives a partial file.
    if (!ok) out.clear();
    return out;
}

}  // namespace engine::image
