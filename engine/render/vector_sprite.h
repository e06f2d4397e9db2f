#pragma once
// Vector sprites: filled polygons with a colour each, in sprite pixels from
// the rect's bottom-left corner. Loaded from "*.vector.json":
//   {"width": 200, "height": 100, "pivot": [0.5, 0.5], "pixelsPerUnit": 100,
//    "shapes": [{"color": "#FF8800", "points": [[0,0], [200,0], [100,100]]}]}
// Colours are "#rrggbb[aa]", colour names, or [r, g, b(, a)] in 0..1.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"

namespace engine {

struct VectorShape {
    std::vector<Vector2> points;
    engine::Color color = engine::Color::White();
};

class VectorSprite : public Sprite {
public:
    // size in pixels, normalisedPivot 0..1 within it.
    static Ref<Sprite> Create(std::string name, Vector2 size, std::vector<VectorShape> shapes,
                              Vector2 normalisedPivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    // Null when the text is not a vector sprite (error logged with the label).
    static std::shared_ptr<Sprite> Parse(const std::string& text, std::string name, const std::string& label);

    const std::vector<VectorShape>& Shapes() const { return m_Shapes; }
    bool IsVector() const override { return true; }

    VectorSprite(Vector2 size, Vector2 pivotPixels, float pixelsPerUnit, std::vector<VectorShape> shapes);

private:
    std::vector<VectorShape> m_Shapes;
};

// The shapes of a vector sprite; null for a texture sprite.
const std::vector<VectorShape>* VectorShapesOf(const Sprite& sprite);

}  // namespace engine
