#pragma once
// Sprites: a rectangle of a texture with a pivot and a pixels-per-unit scale.
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/raster.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite : public Object {
public:
    // rect in texture pixels (y up), normalisedPivot 0..1 within the rect.
    // Throws ArgumentNullException without a texture, ArgumentException for a
    // rect outside the texture or a pixels-per-unit value that is not positive.
    static Ref<Sprite> Create(Ref<Texture2D> texture, const Rect& rect, Vector2 normalisedPivot,
                              float pixelsPerUnit = 100.0f);
    // Stands in for missing art: a box in PlaceholderColor(name) inside a frame of
    // PlaceholderFrameColor(name); keeps the name. Renderers write the name over it at
    // screen resolution (placeholder_drawing.h).
    static Ref<Sprite> CreatePlaceholder(std::string name, int width = 100, int height = 100,
                                         float pixelsPerUnit = 100.0f);
    // The same soft opaque colour for the same name, in every run.
    static engine::Color PlaceholderColor(std::string_view name);
    // A darker shade of it for the frame, and a dark one for the name.
    static engine::Color PlaceholderFrameColor(std::string_view name);
    static engine::Color PlaceholderInkColor(std::string_view name);

    const Ref<Texture2D>& GetTexture() const { return m_Texture; }
    const Rect& GetRect() const { return m_Rect; }
    // Pixels from the rect's bottom-left corner.
    Vector2 Pivot() const { return m_Pivot; }
    float PixelsPerUnit() const { return m_PixelsPerUnit; }
    // Local, unscaled: size = rect / pixels per unit, centred on the rect
    // centre relative to the pivot.
    engine::Bounds Bounds() const;
    // True for vector sprites (filled shapes instead of texture art).
    virtual bool IsVector() const { return false; }
    bool IsPlaceholder() const { return m_Placeholder; }
    // The rect in texture coordinates (0..1).
    raster::UvRect UvRect() const;

    // Use Create.
    Sprite(Ref<Texture2D> texture, const Rect& rect, Vector2 pivotPixels, float pixelsPerUnit);

private:
    Ref<Texture2D> m_Texture;
    Rect m_Rect;
    Vector2 m_Pivot;
    float m_PixelsPerUnit;
    bool m_Placeholder = false;
};

}  // namespace engine
