#pragma once
// Textures: CPU RGBA8 pixels, rows bottom first (pixel (0, 0) is the
// bottom-left corner). Texture2D is the readable image asset; RenderTexture
// (render_texture.h) is a draw target.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/reflect/enum_info.h"
#include "engine/render/raster.h"

namespace engine {

// ARGB32 names a different GPU layout; on the CPU both hold the same pixels.
ENGINE_ENUM(TextureFormat, (RGBA32, 4), (ARGB32, 5))
// Trilinear samples as Bilinear (no mip levels are kept).
ENGINE_ENUM(FilterMode, (Point, 0), (Bilinear, 1), (Trilinear, 2))
ENGINE_ENUM(TextureWrapMode, (Repeat, 0), (Clamp, 1), (Mirror, 2))

class Texture : public Object {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    engine::FilterMode FilterMode() const { return m_FilterMode; }
    void SetFilterMode(engine::FilterMode mode) { m_FilterMode = mode; }
    TextureWrapMode WrapMode() const { return m_WrapMode; }
    void SetWrapMode(TextureWrapMode mode) { m_WrapMode = mode; }
    // The pixels as the rasteriser samples them (empty when there are none).
    virtual raster::TextureView View() const = 0;

    static raster::Sampling SamplingOf(engine::FilterMode mode);
    static raster::Wrap WrapOf(TextureWrapMode mode);

protected:
    engine::FilterMode m_FilterMode = engine::FilterMode::Bilinear;
    TextureWrapMode m_WrapMode = TextureWrapMode::Repeat;
};

class Texture2D : public Texture {
public:
    static constexpr int kMaxSize = 16384;

    // Starts transparent black. Sizes 1..kMaxSize, else ArgumentOutOfRangeException.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipmaps = false);

    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    TextureFormat Format() const { return m_Format; }
    bool HasMipmaps() const { return m_Mipmaps; }
    int MipmapCount() const;
    // Textures made in code are readable; loaders clear it from meta data.
    bool IsReadable() const { return m_Readable; }
    void SetReadable(bool readable) { m_Readable = readable; }
    // Bumped by Apply and by every change of size or content source.
    int Revision() const { return m_Revision; }

    // Pixel reads and writes throw InvalidOperationException on an unreadable
    // texture. Coordinates outside the texture follow the wrap mode.
    engine::Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const engine::Color& color);
    // u, v in 0..1 from the bottom-left corner, filtered bilinearly.
    engine::Color GetPixelBilinear(float u, float v) const;
    // Row by row from the bottom; block versions throw ArgumentException when
    // the block leaves the texture or the count does not match.
    std::vector<Color32> GetPixels32() const;
    std::vector<Color32> GetPixels32(int x, int y, int blockWidth, int blockHeight) const;
    std::vector<engine::Color> GetPixels() const;
    void SetPixels32(std::span<const Color32> colors);
    void SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> colors);
    void SetPixels(std::span<const engine::Color> colors);
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // PNG or JPEG; resizes to the image and returns true. On failure logs an
    // error, returns false and leaves the texture as it was.
    bool LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable = false);
    // 8-bit RGBA PNG / baseline JPEG (alpha dropped); quality 1..100.
    std::vector<std::uint8_t> EncodeToPNG() const;
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;
    // Copies a block of the active render target (the screen target when no
    // render texture is active) to (destX, destY); both y up. Parts outside
    // either image are skipped, with an error logged for the source.
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);
    // New size, transparent black.
    bool Resize(int width, int height);
    bool Resize(int width, int height, TextureFormat format, bool mipmaps);

    raster::TextureView View() const override;
    // Draw target over the pixels (renderer and tools; no readability check).
    raster::Surface Surface() {
        Touch();
        return raster::Surface{m_Pixels.data(), m_Width, m_Height};
    }
    // Levels 1.. of the box-filtered half-size chain, made on first use and again after the pixels
    // changed (main thread only); a level past the end gives the last (1 x 1).
    raster::TextureView MipView(int level) const;
    std::span<const Color32> RawPixels() const { return m_Pixels; }

    // A shared 4x4 opaque white texture.
    static Ref<Texture2D> WhiteTexture();

private:
    void RequireReadable() const;
    void CheckBlock(int x, int y, int w, int h, std::size_t count, bool countMatters) const;
    std::size_t IndexOf(int x, int y) const;
    void Touch();

    int m_Width;
    int m_Height;
    TextureFormat m_Format;
    bool m_Mipmaps;
    bool m_Readable = true;
    int m_Revision = 0;
    std::vector<Color32> m_Pixels;
    std::uint64_t m_Content = 0;  // a stamp unique to the pixels as they are
    struct Level {
        std::vector<Color32> pixels;
        int width = 0, height = 0;
    };
    mutable std::vector<Level> m_Mips;
    mutable std::uint64_t m_MipContent = 0;
};

// A run-wide counter for content stamps (textures, render targets): each call a new value.
std::uint64_t NextContentStamp();

}  // namespace engine
