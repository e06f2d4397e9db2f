#pragma once
// Images on a canvas: a sprite drawn simple, sliced or filled, and vector images.
// Geometry is in the image's local space; the renderer maps it to the screen.
#include <vector>

#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/ui/graphic.h"

namespace engine {
class Sprite;
}

namespace engine::ui {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

// A vertex of drawn geometry: local position and the normalised point of the
// sprite (0..1 over the sprite's rect; Sprite::UvRect maps it into the texture).
struct UiVertex {
    Vector2 position;
    Vector2 uv;
};

class Image : public Graphic {
public:
    Ref<engine::Sprite> Sprite() const { return m_Sprite; }
    void SetSprite(Ref<engine::Sprite> sprite) { m_Sprite = std::move(sprite); }
    Ref<engine::Sprite> OverrideSprite() const { return m_OverrideSprite; }
    void SetOverrideSprite(Ref<engine::Sprite> sprite) { m_OverrideSprite = std::move(sprite); }
    // The override sprite when set, else the sprite.
    Ref<engine::Sprite> ActiveSprite() const;
    ImageType Type() const { return m_Type; }
    void SetType(ImageType type) { m_Type = type; }
    engine::ui::FillMethod FillMethod() const { return m_FillMethod; }
    void SetFillMethod(engine::ui::FillMethod m) { m_FillMethod = m; }
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: corners
    // from bottom-left clockwise. Radial180 and Radial360: bottom, left/right, top.
    int FillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int origin) { m_FillOrigin = origin; }
    bool FillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool cw) { m_FillClockwise = cw; }
    float FillAmount() const { return m_FillAmount; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);
    bool PreserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool on) { m_PreserveAspect = on; }
    // Sizes the rect to the sprite's pixels (at 100 pixels per unit).
    void SetNativeSize();

    // The rect drawn into (preserve aspect applied), local units.
    Rect DrawRect() const;
    // Triangles (three vertices each) of what the image shows.
    std::vector<UiVertex> Triangles() const;
    // The shown part of the unit square for a fill, as a convex polygon (empty when nothing shows).
    static std::vector<Vector2> FillPolygon(engine::ui::FillMethod method, int origin, bool clockwise,
                                            float amount);

    void Fields(FieldVisitor& v) override;

    Ref<engine::Sprite> m_Sprite;
    Ref<engine::Sprite> m_OverrideSprite;
    ImageType m_Type = ImageType::Simple;
    engine::ui::FillMethod m_FillMethod = engine::ui::FillMethod::Radial360;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    float m_FillAmount = 1;
    bool m_PreserveAspect = false;
};

// A vector sprite (filled polygons) fitted to the rect.
class VectorImage : public Graphic {
public:
    Ref<engine::Sprite> Sprite() const { return m_Sprite; }
    void SetSprite(Ref<engine::Sprite> sprite) { m_Sprite = std::move(sprite); }
    bool PreserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool on) { m_PreserveAspect = on; }
    void Fields(FieldVisitor& v) override;

    Ref<engine::Sprite> m_Sprite;
    bool m_PreserveAspect = false;
};

}  // namespace engine::ui
