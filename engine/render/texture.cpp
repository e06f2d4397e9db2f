/*
 * Holds texture pixels in memory, bottom row first, and serves them to code, image files and the
 * rasteriser. Checked accessors test readability and bounds, then call Touch before writing, which
 * gives the pixels a new content stamp. View passes that stamp on, and MipView compares it with
 * the one its cached levels were built from, so any new code that writes pixels must also call
 * Touch. Image files keep the top row first, so loading and encoding both reverse the rows.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_texture.h"

namespace engine {
namespace {

// Runs before any width or height is cast to size_t, where a negative value would become a huge
// allocation.
void CheckSize(int width, int height) {
    if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize)
        throw ArgumentOutOfRangeException("Texture2D size " + std::to_string(width) + "x" +
                                          std::to_string(height) + " is out of range");
}

// Maps any coordinate into 0..n-1 and needs n of at least 1. For n = 4, index -1 gives 0 under
// Clamp, 0 under Mirror and 3 under Repeat.
int WrapCoordinate(int i, int n, TextureWrapMode mode) {
    if (i >= 0 && i < n) return i;
    switch (mode) {
        case TextureWrapMode::Clamp:
            return std::clamp(i, 0, n - 1);
        case TextureWrapMode::Mirror: {
            // One period is the row followed by its reverse. For n = 4 the period is 8, so index 4
            // gives 7 - 4 = 3 and the edge pixel appears twice in a row.
            const long p = 2L * n;
            long m = i % p;
            if (m < 0) m += p;
            return static_cast<int>(m < n ? m : p - 1 - m);
        }
        case TextureWrapMode::Repeat:
            break;
    }
    // The remainder takes the sign of i in C++, so -1 % 4 is -1 and needs n added to become 3.
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// Rows top first, as image files keep them.
std::vector<std::uint8_t> FlippedBytes(std::span<const Color32> pixels, int width, int height) {
    std::vector<std::uint8_t> out(pixels.size() * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const Color32* src = pixels.data() + static_cast<std::size_t>(height - 1 - y) * width;
        // Copies whole rows as raw bytes, which relies on Color32 being exactly four bytes in r,
        // g, b, a order.
        std::memcpy(out.data() + y * rowBytes, src, rowBytes);
    }
    return out;
}

Ref<Texture2D>& WhiteSlot() {
    static Ref<Texture2D> white;
    return white;
}
// Emptying the slot drops only this reference; the next WhiteTexture call builds a new texture.
ENGINE_STATIC_RESET([] { WhiteSlot().Reset(); });

}  // namespace

raster::Sampling Texture::SamplingOf(engine::FilterMode mode) {
    return mode == engine::FilterMode::Point ? raster::Sampling::Nearest : raster::Sampling::Bilinear;
}

raster::Wrap Texture::WrapOf(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp:
            return raster::Wrap::Clamp;
        case TextureWrapMode::Mirror:
            return raster::Wrap::Mirror;
        case TextureWrapMode::Repeat:
            break;
    }
    // Repeat and any value outside the enum both end here, matching the fallback in
    // WrapCoordinate.
    return raster::Wrap::Repeat;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipmaps)
    : m_Width(width), m_Height(height), m_Format(format), m_Mipmaps(mipmaps) {
    CheckSize(width, height);
    m_Pixels.assign(static_cast<std::size_t>(width) * height, Color32{});
}

// Counts from the longer side and does not look at the cached levels: 256 x 64 halves eight times
// to reach 1, giving 9 levels.
int Texture2D::MipmapCount() const {
    if (!m_Mipmaps) return 1;
    int levels = 1;
    for (int side = std::max(m_Width, m_Height); side > 1; side /= 2) ++levels;
    return levels;
}

void Texture2D::RequireReadable() const {
    if (!m_Readable)
        throw InvalidOperationException("Texture2D '" + Name() +
                                        "' is not readable: its pixels cannot be accessed from code");
}

std::size_t Texture2D::IndexOf(int x, int y) const {
    // Each axis wraps on its own, so the index stays inside m_Pixels. On a 4 x 4 Repeat texture
    // (-1, 4) becomes (3, 0), index 3.
    return static_cast<std::size_t>(WrapCoordinate(y, m_Height, m_WrapMode)) * m_Width +
           WrapCoordinate(x, m_Width, m_WrapMode);
}

void Texture2D::CheckBlock(int x, int y, int w, int h, std::size_t count, bool countMatters) const {
    // Comparing x with m_Width - w avoids the overflow x + w could have for large arguments; w is
    // already known not to be negative. An empty block passes, even one starting right at the far
    // edge.
    if (x < 0 || y < 0 || w < 0 || h < 0 || x > m_Width - w || y > m_Height - h)
        throw ArgumentException("Texture2D '" + Name() + "': block " + std::to_string(w) + "x" +
                                std::to_string(h) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside the texture");
    if (countMatters && count != static_cast<std::size_t>(w) * h)
        throw ArgumentException("Texture2D '" + Name() + "': " + std::to_string(count) +
                                " colours for a block of " + std::to_string(static_cast<std::size_t>(w) * h) +
                                " pixels");
}

engine::Color Texture2D::GetPixel(int x, int y) const {
    RequireReadable();
    return engine::Color(m_Pixels[IndexOf(x, y)]);
}

void Texture2D::SetPixel(int x, int y, const engine::Color& color) {
    RequireReadable();
    // Marks cached mip levels stale but leaves m_Revision alone; that number moves on Apply,
    // LoadImage and Resize.
    Touch();
    m_Pixels[IndexOf(x, y)] = Color32(color);
}

engine::Color Texture2D::GetPixelBilinear(float u, float v) const {
    RequireReadable();
    raster::TextureView view = View();
    // Changes only this local view, so a Point texture keeps its own filter mode.
    view.sampling = raster::Sampling::Bilinear;
    return engine::Color(raster::Sample(view, u, v));
}

std::vector<Color32> Texture2D::GetPixels32() const {
    RequireReadable();
    return m_Pixels;
}

std::vector<Color32> Texture2D::GetPixels32(int x, int y, int blockWidth, int blockHeight) const {
    RequireReadable();
    CheckBlock(x, y, blockWidth, blockHeight, 0, false);
    std::vector<Color32> out;
    out.reserve(static_cast<std::size_t>(blockWidth) * blockHeight);
    for (int j = 0; j < blockHeight; ++j) {
        // Rows of the block are m_Width apart in the source: in a texture 8 wide, a block at (2,
        // 1) has its second row at 2 * 8 + 2 = 18.
        const auto row = m_Pixels.begin() + static_cast<long>(y + j) * m_Width + x;
        out.insert(out.end(), row, row + blockWidth);
    }
    return out;
}

std::vector<engine::Color> Texture2D::GetPixels() const {
    RequireReadable();
    return std::vector<engine::Color>(m_Pixels.begin(), m_Pixels.end());
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
    SetPixels32(0, 0, m_Width, m_Height, colors);
}

void Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> colors) {
    RequireReadable();
    // Checks come before Touch, so a rejected call leaves both the pixels and the stamp unchanged.
    CheckBlock(x, y, blockWidth, blockHeight, colors.size(), true);
    Touch();
    for (int j = 0; j < blockHeight; ++j)
        std::copy_n(colors.begin() + static_cast<long>(j) * blockWidth, blockWidth,
                    m_Pixels.begin() + static_cast<long>(y + j) * m_Width + x);
}

void Texture2D::SetPixels(std::span<const engine::Color> colors) {
    RequireReadable();
    // The count must match exactly because the transform below writes one pixel per colour given,
    // and a longer span would run past m_Pixels.
    CheckBlock(0, 0, m_Width, m_Height, colors.size(), true);
    Touch();
    std::transform(colors.begin(), colors.end(), m_Pixels.begin(),
                   [](const engine::Color& c) { return Color32(c); });
}

// Builds no mip levels itself: the new stamp makes MipView rebuild them when next asked. Giving up
// readability keeps the pixels in memory, so View still works while the checked accessors throw.
void Texture2D::Apply(bool, bool makeNoLongerReadable) {
    ++m_Revision;
    Touch();
    if (makeNoLongerReadable) m_Readable = false;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable) {
    std::string error;
    // Decoding and copying go into local buffers, and no member changes until both have succeeded;
    // that is what keeps the old image intact on failure.
    std::optional<image::Image> decoded = image::Decode(bytes, &error);
    if (!decoded) {
        Log::Error("Texture2D.LoadImage '" + Name() + "': " + error);
        return false;
    }
    std::vector<Color32> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(decoded->width) * decoded->height);
    } catch (const std::bad_alloc&) {
        Log::Error("Texture2D.LoadImage '" + Name() + "': not enough memory for the image");
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(decoded->width) * 4;
    // File row 0 is the top, so in an image 3 high it lands in row 2 here.
    for (int y = 0; y < decoded->height; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(decoded->height - 1 - y) * decoded->width,
                    decoded->rgba.data() + y * rowBytes, rowBytes);
    // Pixels and both sizes must change together, since every index is computed from m_Width and
    // m_Height.
    m_Pixels = std::move(pixels);
    m_Width = decoded->width;
    m_Height = decoded->height;
    m_Format = TextureFormat::RGBA32;
    m_Readable = !markNonReadable;
    ++m_Revision;
    Touch();
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    RequireReadable();
    // The flipped copy is a temporary that lives until the end of this full expression, long
    // enough for the encoder to read through its pointer. A failed encode is logged and returned
    // as an empty vector.
    std::vector<std::uint8_t> png =
        image::EncodePng(FlippedBytes(m_Pixels, m_Width, m_Height).data(), m_Width, m_Height);
    if (png.empty()) Log::Error("Texture2D.EncodeToPNG '" + Name() + "': the encoder failed");
    return png;
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
    RequireReadable();
    std::vector<std::uint8_t> jpg =
        image::EncodeJpeg(FlippedBytes(m_Pixels, m_Width, m_Height).data(), m_Width, m_Height, quality);
    if (jpg.empty()) Log::Error("Texture2D.EncodeToJPG '" + Name() + "': the encoder failed");
    return jpg;
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
    RequireReadable();
    // Holding this reference keeps the target alive while the surface below points into it.
    Ref<RenderTexture> target = RenderTexture::CurrentTarget();
    if (!target) {
        Log::Error("Texture2D.ReadPixels: no active render target to read from");
        return;
    }
    const raster::Surface from = target->Surface();
    const int sx = static_cast<int>(std::lround(source.XMin())),
              sy = static_cast<int>(std::lround(source.YMin()));
    // Sizes are taken without sign and rounded to whole pixels, halves away from zero, so 2.5
    // reads 3 columns.
    const int sw = static_cast<int>(std::lround(std::fabs(source.width)));
    const int sh = static_cast<int>(std::lround(std::fabs(source.height)));
    // Only logs: the loops still copy whatever part lies inside both images.
    if (sx < 0 || sy < 0 || sw > from.width - sx || sh > from.height - sy)
        Log::Error("Texture2D.ReadPixels: reading pixels outside the render target");
    Touch();
    for (int j = 0; j < sh; ++j) {
        const int ry = sy + j, wy = destY + j;
        // Source and destination rows are tested together, so a clipped row does not shift the
        // others. With destY = -1, row j = 0 is dropped and j = 1 lands in row 0.
        if (ry < 0 || ry >= from.height || wy < 0 || wy >= m_Height) continue;
        for (int i = 0; i < sw; ++i) {
            const int rx = sx + i, wx = destX + i;
            if (rx < 0 || rx >= from.width || wx < 0 || wx >= m_Width) continue;
            m_Pixels[static_cast<std::size_t>(wy) * m_Width + wx] = from.Row(ry)[rx];
        }
    }
}

bool Texture2D::Resize(int width, int height) {
    return Resize(width, height, m_Format, m_Mipmaps);
}

bool Texture2D::Resize(int width, int height, TextureFormat format, bool mipmaps) {
    // Checked before anything is replaced, so a bad size throws with the texture unchanged. Old
    // pixels are discarded, not scaled, and readability is not required.
    CheckSize(width, height);
    m_Pixels.assign(static_cast<std::size_t>(width) * height, Color32{});
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_Mipmaps = mipmaps;
    ++m_Revision;
    Touch();
    return true;
}

std::uint64_t NextContentStamp() {
    // The first value handed out is 1, which leaves 0 free to mean a texture not stamped yet. The
    // counter is a plain static, so calls must not overlap between threads.
    static std::uint64_t count = 0;
    return ++count;
}

void Texture2D::Touch() {
    m_Content = NextContentStamp();
}

raster::TextureView Texture2D::View() const {
    // The constructor sets no stamp, so the first view supplies one; the cast is needed because
    // View is const.
    if (m_Content == 0) const_cast<Texture2D*>(this)->m_Content = NextContentStamp();
    // The view borrows the pixel buffer and this object, so it must not outlive the texture or be
    // used after a Resize or LoadImage.
    raster::TextureView view{m_Pixels.data(), m_Width, m_Height, SamplingOf(m_FilterMode), WrapOf(m_WrapMode)};
    view.stamp = m_Content;
    view.mipOwner = this;
    view.mipLevel = [](const void* owner, int level) { return static_cast<const Texture2D*>(owner)->MipView(level); };
    return view;
}

raster::TextureView Texture2D::MipView(int level) const {
    // Clearing frees the level buffers, so views of older levels end here.
    if (m_MipContent != m_Content) {
        m_Mips.clear();
        m_MipContent = m_Content;
    }
    // Each level halves the one above (odd sides round up) with a 2 x 2 box, the last row or column
    // taken twice; made only as deep as asked.
    while (static_cast<int>(m_Mips.size()) < level && (m_Mips.empty() || m_Mips.back().width > 1 ||
                                                       m_Mips.back().height > 1)) {
        // src points into the level above, which is why the new level is appended only after its
        // pixels are finished.
        const Color32* src = m_Mips.empty() ? m_Pixels.data() : m_Mips.back().pixels.data();
        const int sw = m_Mips.empty() ? m_Width : m_Mips.back().width;
        const int sh = m_Mips.empty() ? m_Height : m_Mips.back().height;
        Level next;
        // Rounding up keeps the odd last column: a side of 5 goes to 3, 2 and then 1.
        next.width = std::max(1, (sw + 1) / 2);
        next.height = std::max(1, (sh + 1) / 2);
        next.pixels.resize(static_cast<std::size_t>(next.width) * next.height);
        for (int y = 0; y < next.height; ++y) {
            // With sh = 5 and y = 2 both rows clamp to row 4, so the last row is averaged with
            // itself. A texture one row high uses row 0 twice.
            const Color32* r0 = src + static_cast<std::size_t>(std::min(2 * y, sh - 1)) * sw;
            const Color32* r1 = src + static_cast<std::size_t>(std::min(2 * y + 1, sh - 1)) * sw;
            Color32* out = next.pixels.data() + static_cast<std::size_t>(y) * next.width;
            for (int x = 0; x < next.width; ++x) {
                const int x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
                const Color32 a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
                // Colours weighted by alpha, so clear texels around a shape lend it no dark rim.
                const int alpha = a.a + b.a + c.a + d.a;
                auto channel = [&](std::uint8_t Color32::*f) {
                    // Four clear texels have no weight to divide by, so their colours are averaged
                    // plainly.
                    if (alpha == 0) return static_cast<std::uint8_t>((a.*f + b.*f + c.*f + d.*f + 2) / 4);
                    // The largest sum is 4 * 255 * 255 = 260100, well within int. One opaque texel
                    // with red 200 beside three clear ones gives (51000 + 127) / 255 = 200, so red
                    // is kept while alpha drops to 64.
                    const int sum = a.*f * a.a + b.*f * b.a + c.*f * c.a + d.*f * d.a;
                    return static_cast<std::uint8_t>((sum + alpha / 2) / alpha);
                };
                out[x] = Color32{channel(&Color32::r), channel(&Color32::g), channel(&Color32::b),
                                 static_cast<std::uint8_t>((alpha + 2) / 4)};
            }
        }
        // Moving the level keeps its pixel buffer in place, so views of shallower levels stay
        // valid as the chain grows.
        m_Mips.push_back(std::move(next));
    }
    if (m_Mips.empty() || level <= 0) return View();
    // Level 1 is stored at index 0. A 4 x 4 texture has two stored levels, so a request for level
    // 5 becomes min(5, 2) - 1 = 1, the 1 x 1 level.
    const Level& l = m_Mips[static_cast<std::size_t>(std::min<int>(level, static_cast<int>(m_Mips.size())) - 1)];
    raster::TextureView view{l.pixels.data(), l.width, l.height, SamplingOf(m_FilterMode), WrapOf(m_WrapMode)};
    // Every level carries the stamp of the full image, so the stamp alone does not tell levels
    // apart.
    view.stamp = m_Content;
    return view;
}

Ref<Texture2D> Texture2D::WhiteTexture() {
    Ref<Texture2D>& white = WhiteSlot();
    // Made on first use and then shared, so a change through one reference shows up for every
    // holder.
    if (!white) {
        auto texture = std::make_shared<Texture2D>(4, 4);
        texture->SetName("WhiteTexture");
        std::fill(texture->m_Pixels.begin(), texture->m_Pixels.end(), Color32(255, 255, 255, 255));
        white = Ref<Texture2D>(texture);
    }
    return white;
}

}  // namespace engine
