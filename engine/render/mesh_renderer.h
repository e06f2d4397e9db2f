#pragma once
// Meshes in the world: a renderer of coloured triangles, and world text that
// draws through its object's MeshRenderer with the built-in bitmap font.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"
#include "engine/ui/text_anchor.h"

namespace engine {

struct MeshVertex {
    Vector3 position;  // local
    Vector2 uv;
    engine::Color color = engine::Color::White();
};

class MeshRenderer : public Renderer {
public:
    // Triangles, three vertices each, textured by the material's main texture.
    const std::vector<MeshVertex>& Mesh() const { return m_Mesh; }
    void SetMesh(std::vector<MeshVertex> triangles) { m_Mesh = std::move(triangles); }

    engine::Bounds LocalBounds() const override;
    void Draw(const DrawContext& ctx) override;

private:
    std::vector<MeshVertex> m_Mesh;
};

// Text at 100 pixels per unit: a glyph cell is FontSize x CharacterSize / 100 units high.
class WorldText : public Behaviour {
public:
    const std::string& Text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    engine::Color Color() const { return m_Color; }
    void SetColor(const engine::Color& c) { m_Color = c; }
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    float CharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float s) { m_CharacterSize = s; }
    // Where the object's origin sits on the text block.
    ui::TextAnchor Anchor() const { return m_Anchor; }
    void SetAnchor(ui::TextAnchor a) { m_Anchor = a; }
    bool RichText() const { return m_RichText; }
    void SetRichText(bool on) { m_RichText = on; }

    // Local rect of the laid-out block.
    engine::Rect TextRect() const;
    void DrawText(const DrawContext& ctx, const engine::Color& tint) const;

    void Fields(FieldVisitor& v) override;

    std::string m_Text;
    engine::Color m_Color = engine::Color::White();
    int m_FontSize = 100;
    float m_CharacterSize = 1;
    ui::TextAnchor m_Anchor = ui::TextAnchor::MiddleCenter;
    bool m_RichText = true;
};

}  // namespace engine
