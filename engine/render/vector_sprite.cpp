/*
 * Builds sprites made of coloured polygons, either from code through Create or from JSON text
 * through Parse, and gives drawing code access to the polygons through VectorShapesOf. The two
 * ways in treat bad input differently: Create throws on a bad size or scale, while Parse logs or
 * quietly falls back to defaults and returns null only when the text is not JSON or has no
 * "shapes" array. Both turn the 0..1 pivot into pixels before constructing the sprite.
 */
#include "engine/render/vector_sprite.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace engine {
namespace {

bool ReadColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) return Color::TryParseHtml(j.get<std::string>(), out);
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // All elements are checked before the first is read, so a mixed array leaves out as it
        // was.
        for (const auto& c : j)
            if (!c.is_number()) return false;
        out = Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                    j.size() == 4 ? j[3].get<float>() : 1.0f);
        return true;
    }
    return false;
}

bool ReadPoint(const nlohmann::json& j, Vector2& out) {
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out = {j[0].get<float>(), j[1].get<float>()};
        return std::isfinite(out.x) && std::isfinite(out.y);
    }
    return false;
}

}  // namespace

// The base class gets an empty texture reference, so code that treats a missing texture as missing
// art must ask VectorShapesOf first.
VectorSprite::VectorSprite(Vector2 size, Vector2 pivotPixels, float pixelsPerUnit,
                           std::vector<VectorShape> shapes)
    : Sprite(Ref<Texture2D>(), Rect(0, 0, size.x, size.y), pivotPixels, pixelsPerUnit),
      m_Shapes(std::move(shapes)) {}

Ref<Sprite> VectorSprite::Create(std::string name, Vector2 size, std::vector<VectorShape> shapes,
                                 Vector2 normalisedPivot, float pixelsPerUnit) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!(size.x > 0) || !(size.y > 0))
        throw ArgumentException("VectorSprite.Create: the size must be positive");
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        throw ArgumentException("VectorSprite.Create: pixels per unit must be positive");
    auto s =
        std::make_shared<VectorSprite>(size, Vector2{normalisedPivot.x * size.x, normalisedPivot.y * size.y},
                                       pixelsPerUnit, std::move(shapes));
    s->SetName(std::move(name));
    return Ref<Sprite>(std::shared_ptr<Sprite>(s));
}

std::shared_ptr<Sprite> VectorSprite::Parse(const std::string& text, std::string name,
                                            const std::string& label) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Vector sprite " + label + ": " + e.what());
        return nullptr;
    }
    if (!doc.is_object() || !doc.contains("shapes") || !doc["shapes"].is_array()) {
        Log::Error("Vector sprite " + label + ": no \"shapes\" list");
        return nullptr;
    }
    std::vector<VectorShape> shapes;
    Vector2 lo{0, 0}, hi{0, 0};
    for (const auto& js : doc["shapes"]) {
        VectorShape shape;
        if (!js.is_object() || !js.contains("points") || !js["points"].is_array()) {
            Log::Warning("Vector sprite " + label + ": skipped a shape without points");
            continue;
        }
        if (js.contains("color") && !ReadColor(js["color"], shape.color))
            Log::Warning("Vector sprite " + label + ": unreadable shape colour, white used");
        for (const auto& jp : js["points"]) {
            Vector2 p;
            if (!ReadPoint(jp, p)) {
                Log::Warning("Vector sprite " + label + ": skipped a point that is not [x, y]");
                continue;
            }
            lo = Vector2::Min(lo, p);
            hi = Vector2::Max(hi, p);
            shape.points.push_back(p);
        }
        // Fewer than three points enclose no area, so the shape is dropped without a warning. Its
        // points have already counted towards hi.
        if (shape.points.size() >= 3) shapes.push_back(std::move(shape));
    }
    auto number = [&](const char* key, float def) {
        return doc.contains(key) && doc[key].is_number() ? doc[key].get<float>() : def;
    };
    // Without a stated size the largest coordinates are used: points reaching x = 200 and y = 100
    // give 200x100.
    Vector2 size{number("width", hi.x), number("height", hi.y)};
    // One bad side replaces both: a width of 200 with a height of 0 becomes 1x1.
    if (!(size.x > 0) || !(size.y > 0)) size = {1, 1};
    float ppu = number("pixelsPerUnit", 100.0f);
    if (!(ppu > 0) || !std::isfinite(ppu)) ppu = 100.0f;
    Vector2 pivot{0.5f, 0.5f};
    if (doc.contains("pivot")) ReadPoint(doc["pivot"], pivot);
    auto s = std::make_shared<VectorSprite>(size, Vector2{pivot.x * size.x, pivot.y * size.y}, ppu,
                                            std::move(shapes));
    s->SetName(std::move(name));
    return s;
}

// The returned list belongs to the sprite and must not be used after the sprite is gone.
const std::vector<VectorShape>* VectorShapesOf(const Sprite& sprite) {
    auto* v = dynamic_cast<const VectorSprite*>(&sprite);
    return v ? &v->Shapes() : nullptr;
}

}  // namespace engine
