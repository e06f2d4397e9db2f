#pragma once
// Sprites in the world, and the masks that clip them.
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace engine {

class Sprite;

enum class SpriteMaskMode { None = 0, Inside = 1, Outside = 2 };
// Sliced and Tiled stretch the sprite over Size() (sprites carry no borders).
enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

class SpriteRenderer : public Renderer {
public:
    Ref<engine::Sprite> Sprite() const { return m_Sprite; }
    void SetSprite(Ref<engine::Sprite> sprite) { m_Sprite = std::move(sprite); }
    engine::Color Color() const { return m_Color; }
    void SetColor(const engine::Color& color) { m_Color = color; }
    bool FlipX() const { return m_FlipX; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    bool FlipY() const { return m_FlipY; }
    void SetFlipY(bool flip) { m_FlipY = flip; }
    SpriteMaskMode MaskMode() const { return m_MaskInteraction; }
    void SetMaskMode(SpriteMaskMode mode) { m_MaskInteraction = mode; }
    SpriteDrawMode DrawMode() const { return m_DrawMode; }
    void SetDrawMode(SpriteDrawMode mode) { m_DrawMode = mode; }
    // World units; used by Sliced and Tiled.
    Vector2 Size() const { return m_Size; }
    void SetSize(Vector2 size) { m_Size = size; }

    // The drawn rect in local units (pivot and flips applied); zero without a sprite.
    Rect LocalRect() const;
    engine::Bounds LocalBounds() const override;
    void Draw(const DrawContext& ctx) override;
    const char* DefaultShader() const override;

    void Fields(FieldVisitor& v) override;

    Ref<engine::Sprite> m_Sprite;
    engine::Color m_Color = engine::Color::White();
    bool m_FlipX = false;
    bool m_FlipY = false;
    SpriteMaskMode m_MaskInteraction = SpriteMaskMode::None;
    SpriteDrawMode m_DrawMode = SpriteDrawMode::Simple;
    Vector2 m_Size{1, 1};
};

// Not a renderer: its sprite's alpha above the cutoff marks where renderers
// with mask mode Inside draw (Outside: where they do not). With a custom
// range it acts on renderers whose (layer order, sorting order) lies in
// (back, front]; without one, on all.
class SpriteMask : public Behaviour {
public:
    Ref<engine::Sprite> Sprite() const { return m_Sprite; }
    void SetSprite(Ref<engine::Sprite> sprite) { m_Sprite = std::move(sprite); }
    float AlphaCutoff() const { return m_MaskAlphaCutoff; }
    void SetAlphaCutoff(float cutoff) { m_MaskAlphaCutoff = cutoff; }
    bool IsCustomRangeActive() const { return m_IsCustomRangeActive; }
    void SetCustomRangeActive(bool on) { m_IsCustomRangeActive = on; }
    int FrontSortingLayerId() const { return m_FrontSortingLayerID; }
    void SetFrontSortingLayerId(int id) { m_FrontSortingLayerID = id; }
    int FrontSortingOrder() const { return m_FrontSortingOrder; }
    void SetFrontSortingOrder(int order) { m_FrontSortingOrder = order; }
    int BackSortingLayerId() const { return m_BackSortingLayerID; }
    void SetBackSortingLayerId(int id) { m_BackSortingLayerID = id; }
    int BackSortingOrder() const { return m_BackSortingOrder; }
    void SetBackSortingOrder(int order) { m_BackSortingOrder = order; }

    bool Affects(const Renderer& renderer) const;
    // Local rect of the sprite (pivot applied).
    Rect LocalRect() const;

    // Enabled masks on active objects, in creation order.
    static const std::vector<SpriteMask*>& Active();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~SpriteMask() override;

    Ref<engine::Sprite> m_Sprite;
    float m_MaskAlphaCutoff = 0.2f;
    bool m_IsCustomRangeActive = false;
    int m_FrontSortingLayerID = 0;
    int m_FrontSortingOrder = 0;
    int m_BackSortingLayerID = 0;
    int m_BackSortingOrder = 0;
};

}  // namespace engine
