/*
 * Describes a rectangle of a texture and derives its local bounds and texture coordinates from the
 * pixel rect, the pivot and the scale. Create checks its input and turns the 0..1 pivot into
 * pixels before calling the constructor, which stores what it gets. CreatePlaceholder instead
 * paints a texture of its own, in colours computed from a hash of the name, and corrects bad sizes
 * rather than throwing.
 */
#include "engine/render/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine {

Sprite::Sprite(Ref<Texture2D> texture, const Rect& rect, Vector2 pivotPixels, float pixelsPerUnit)
    : m_Texture(std::move(texture)), m_Rect(rect), m_Pivot(pivotPixels), m_PixelsPerUnit(pixelsPerUnit) {}

Ref<Sprite> Sprite::Create(Ref<Texture2D> texture, const Rect& rect, Vector2 normalisedPivot,
                           float pixelsPerUnit) {
    if (!texture) throw ArgumentNullException("Sprite.Create: texture is null");
    // Written as a negated comparison so that NaN is rejected too; an infinite value would shrink
    // the bounds to nothing.
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit))
        throw ArgumentException("Sprite.Create: pixels per unit must be positive");
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    constexpr float kSlack = 1e-3f;  // float rounding in authored rects
    // The same negated form refuses a rect with NaN in it. On a texture 64 pixels wide a right
    // edge at 64.0005 passes and one at 64.01 throws.
    if (!(rect.x >= -kSlack && rect.y >= -kSlack && rect.width > 0.0f && rect.height > 0.0f &&
          rect.x + rect.width <= w + kSlack && rect.y + rect.height <= h + kSlack))
        throw ArgumentException("Sprite.Create: the rect lies outside the texture '" + texture->Name() + "'");
    const Vector2 pivot{normalisedPivot.x * rect.width, normalisedPivot.y * rect.height};
    return Ref<Sprite>(std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit));
}

// A 100 by 50 rect with pivot (0, 0) at 100 pixels per unit gives centre (0.5, 0.25) and size (1,
// 0.5); a pivot in the middle gives centre (0, 0).
engine::Bounds Sprite::Bounds() const {
    const float w = m_Rect.width / m_PixelsPerUnit, h = m_Rect.height / m_PixelsPerUnit;
    const Vector3 centre{(m_Rect.width * 0.5f - m_Pivot.x) / m_PixelsPerUnit,
                         (m_Rect.height * 0.5f - m_Pivot.y) / m_PixelsPerUnit, 0.0f};
    return engine::Bounds(centre, Vector3{w, h, 0.0f});
}

raster::UvRect Sprite::UvRect() const {
    if (!m_Texture) return {};
    const float w = static_cast<float>(m_Texture->Width()), h = static_cast<float>(m_Texture->Height());
    return raster::UvRect{m_Rect.x / w, m_Rect.y / h, (m_Rect.x + m_Rect.width) / w,
                          (m_Rect.y + m_Rect.height) / h};
}

engine::Color Sprite::PlaceholderColor(std::string_view name) {
    // FNV-1a: fixed across runs and platforms, unlike std::hash.
    std::uint32_t hash = 2166136261u;
    // The unsigned char keeps bytes above 127 from being sign-extended, and the 32-bit product is
    // meant to wrap.
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    // Soft colours that sit calmly behind a game and tell neighbours apart: twelve hues in three
    // shades, so the parts of one character rarely share a colour.
    static constexpr float kPalette[12][3] = {
        {0.96f, 0.80f, 0.76f}, {0.98f, 0.88f, 0.70f}, {0.95f, 0.93f, 0.72f}, {0.82f, 0.92f, 0.74f},
        {0.72f, 0.90f, 0.84f}, {0.72f, 0.87f, 0.93f}, {0.78f, 0.82f, 0.95f}, {0.87f, 0.80f, 0.94f},
        {0.94f, 0.79f, 0.88f}, {0.86f, 0.84f, 0.78f}, {0.80f, 0.89f, 0.89f}, {0.93f, 0.85f, 0.80f}};
    static constexpr float kShade[3] = {0.86f, 0.94f, 1.0f};
    const float* c = kPalette[hash % 12u];
    // The shade comes from the quotient because hash % 3 would be fixed by the hue, 12 being a
    // multiple of 3. A hash of 40 picks hue 4 and shade 0.
    const float k = kShade[(hash / 12u) % 3u];
    return {c[0] * k, c[1] * k, c[2] * k, 1.0f};
}

engine::Color Sprite::PlaceholderFrameColor(std::string_view name) {
    const engine::Color c = PlaceholderColor(name);
    return {c.r * 0.62f, c.g * 0.62f, c.b * 0.62f, 1.0f};
}

engine::Color Sprite::PlaceholderInkColor(std::string_view name) {
    const engine::Color c = PlaceholderColor(name);
    return {c.r * 0.28f, c.g * 0.28f, c.b * 0.28f, 1.0f};
}

Ref<Sprite> Sprite::CreatePlaceholder(std::string name, int width, int height, float pixelsPerUnit) {
    width = std::clamp(width, 1, Texture2D::kMaxSize);
    height = std::clamp(height, 1, Texture2D::kMaxSize);
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) pixelsPerUnit = 100.0f;
    auto texture = std::make_shared<Texture2D>(width, height);
    texture->SetName(name);
    const Color32 frame(PlaceholderFrameColor(name)), fill(PlaceholderColor(name));
    // About 4% of the shorter side and at least one pixel: 100 by 100 gets 4, 10 by 10 gets 1.
    const int border = std::max(1, std::min(width, height) / 25);
    raster::Surface s = texture->Surface();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x < border || y < border || x >= width - border || y >= height - border;
            s.Row(y)[x] = edge ? frame : fill;
        }
    texture->Apply(false);
    // The constructor takes the pivot in pixels, so the middle is half the size, not 0.5. The
    // corrections above already meet the conditions Create would check.
    auto sprite =
        std::make_shared<Sprite>(Ref<Texture2D>(texture), Rect(0.0f, 0.0f, float(width), float(height)),
                                 Vector2{width * 0.5f, height * 0.5f}, pixelsPerUnit);
    // The sprite loader reads this flag to avoid handing out the painted box as a real texture.
    sprite->m_Placeholder = true;
    sprite->SetName(std::move(name));
    return Ref<Sprite>(sprite);
}

}  // namespace engine
