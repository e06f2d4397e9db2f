/*
 * Turns an image's sprite, rect and fill settings into triangles. Triangles asks DrawRect for the
 * area and, for a filled image, FillPolygon for the visible part of the unit square, then fans
 * that polygon out and scales it to the rect. Radial fills send rays from a centre to the square's
 * border and collect the corners passed between them. The geometry is computed afresh on each
 * call, so setters have nothing to invalidate.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite.h"

namespace engine::ui {
namespace {

Vector2 Dir(float degrees) {
    float r = degrees * math::Deg2Rad;
    return {std::cos(r), std::sin(r)};
}

// Where the ray from c (inside or on the unit square) leaves the square.
Vector2 Exit(Vector2 c, Vector2 d) {
    // The nearest side ahead of the ray wins. Components under 1e-6 are skipped because rounding
    // leaves such residues in axis-parallel directions, and from a centre on an edge they could
    // give t = 0 and end the ray at once.
    float t = math::Infinity;
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    if (!std::isfinite(t)) t = 0;
    return {math::Clamp01(c.x + d.x * t), math::Clamp01(c.y + d.y * t)};
}

// Angles are degrees, with a positive sweep turning from +x towards +y. The polygon is the centre,
// the start ray's exit, the corners passed, then the end ray's exit. Centre (0.5, 0.5), start -90
// and sweep -90 give (0.5, 0.5), (0.5, 0), (0, 0), (0, 0.5).
std::vector<Vector2> Radial(Vector2 c, float start, float sweep) {
    if (std::fabs(sweep) < 1e-4f) return {};
    std::vector<Vector2> poly{c, Exit(c, Dir(start))};
    std::vector<std::pair<float, Vector2>> corners;
    for (Vector2 k : {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}}) {
        Vector2 v = k - c;
        // A corner that is itself the centre has no direction to measure.
        if (v.SqrMagnitude() < 1e-8f) continue;
        float phi = std::atan2(v.y, v.x) * math::Rad2Deg;
        float progress = math::Repeat((phi - start) * (sweep > 0 ? 1.0f : -1.0f), 360.0f);
        // Progress is the angle turned from the start to this corner, in the sweep's direction.
        // The margins drop corners lying on the first or last ray, which Exit already adds.
        if (progress > 1e-4f && progress < std::fabs(sweep) - 1e-4f) corners.emplace_back(progress, k);
    }
    std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& k : corners) poly.push_back(k.second);
    poly.push_back(Exit(c, Dir(start + sweep)));
    return poly;
}

}  // namespace

Ref<engine::Sprite> Image::ActiveSprite() const {
    return m_OverrideSprite ? m_OverrideSprite : m_Sprite;
}

void Image::SetFillAmount(float amount) {
    // NaN is replaced first, since a clamp built on comparisons can let it through.
    m_FillAmount = math::Clamp01(std::isnan(amount) ? 0.0f : amount);
}

void Image::SetNativeSize() {
    auto sprite = ActiveSprite();
    if (!sprite) return;
    RectTransform& rt = GetRectTransform();
    // A density of zero or less counts as 100, which also avoids the division by zero. A 400 x 200
    // sprite at 200 pixels per unit gets the size 200 x 100.
    float ppu = sprite->PixelsPerUnit() > 0 ? sprite->PixelsPerUnit() : 100;
    Vector2 size = sprite->GetRect().Size() * (100.0f / ppu);
    rt.SetAnchorMax(rt.AnchorMin());
    rt.SetSizeDelta(size);
}

Rect Image::DrawRect() const {
    SceneObject* o = SceneObjectOrNull();
    RectTransform* rt = o ? o->GetRectTransform() : nullptr;
    Rect r = rt ? rt->GetRect() : Rect();
    auto sprite = ActiveSprite();
    if (!m_PreserveAspect || !sprite || m_Type == ImageType::Sliced || m_Type == ImageType::Tiled) return r;
    Vector2 s = sprite->GetRect().Size();
    // The negated comparisons also catch NaN, so the aspect below never divides by a useless size.
    if (!(s.x > 0) || !(s.y > 0) || !(r.width > 0) || !(r.height > 0)) return r;
    float aspect = s.x / s.y;
    Rect out = r;
    // The rect is wider than the sprite, so height stays and width shrinks: a square sprite in a
    // 200 x 100 rect is drawn 100 wide, shifted by 50.
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;
        out.x = r.x + (r.width - out.width) * 0.5f;
    } else {
        out.height = r.width / aspect;
        out.y = r.y + (r.height - out.height) * 0.5f;
    }
    return out;
}

std::vector<Vector2> Image::FillPolygon(engine::ui::FillMethod method, int origin, bool clockwise,
                                        float amount) {
    // Clamped again because m_FillAmount is a public member and callers can pass any amount to
    // this static method.
    float a = math::Clamp01(amount);
    if (a <= 0) return {};
    switch (method) {
        case engine::ui::FillMethod::Horizontal: {
            // Origin 1 grows from the far side, so 0.25 covers x from 0.75 to 1; other origins
            // start at 0.
            float x0 = origin == 1 ? 1 - a : 0, x1 = origin == 1 ? 1 : a;
            return {{x0, 0}, {x1, 0}, {x1, 1}, {x0, 1}};
        }
        case engine::ui::FillMethod::Vertical: {
            float y0 = origin == 1 ? 1 - a : 0, y1 = origin == 1 ? 1 : a;
            return {{0, y0}, {1, y0}, {1, y1}, {0, y1}};
        }
        case engine::ui::FillMethod::Radial90: {
            static const Vector2 centres[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // The lower angle of the quarter turn that faces into the square from each corner.
            // Clockwise starts at the upper end: origin 1 at half amount goes from 360 to 315 and
            // yields (0, 1), (1, 1), (1, 0).
            static const float mins[] = {0, 270, 180, 90};
            int o = math::Clamp(origin, 0, 3);
            float start = clockwise ? mins[o] + 90 : mins[o];
            return Radial(centres[o], start, (clockwise ? -90.0f : 90.0f) * a);
        }
        case engine::ui::FillMethod::Radial180: {
            static const Vector2 centres[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static const float mins[] = {0, -90, 180, 90};
            int o = math::Clamp(origin, 0, 3);
            float start = clockwise ? mins[o] + 180 : mins[o];
            return Radial(centres[o], start, (clockwise ? -180.0f : 180.0f) * a);
        }
        case engine::ui::FillMethod::Radial360:
        default: {
            // Origins 0 to 3 start down, right, up and left, whereas the Radial180 centres go
            // bottom, left, top, right.
            static const float starts[] = {-90, 0, 90, 180};
            int o = math::Clamp(origin, 0, 3);
            return Radial({0.5f, 0.5f}, starts[o], (clockwise ? -360.0f : 360.0f) * a);
        }
    }
}

std::vector<UiVertex> Image::Triangles() const {
    Rect r = DrawRect();
    std::vector<Vector2> poly;
    if (m_Type == ImageType::Filled)
        poly = FillPolygon(m_FillMethod, m_FillOrigin, m_FillClockwise, m_FillAmount);
    else
        poly = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<UiVertex> out;
    auto vertex = [&](Vector2 n) { return UiVertex{{r.x + n.x * r.width, r.y + n.y * r.height}, n}; };
    // A radial polygon begins with its centre, so the fan also holds for sweeps beyond 180
    // degrees. An empty polygon yields no triangles.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        out.push_back(vertex(poly[0]));
        out.push_back(vertex(poly[i]));
        out.push_back(vertex(poly[i + 1]));
    }
    return out;
}

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("m_Sprite", m_Sprite);
    v("m_OverrideSprite", m_OverrideSprite);
    v("m_Type", m_Type);
    v("m_FillMethod", m_FillMethod);
    v("m_FillOrigin", m_FillOrigin);
    v("m_FillClockwise", m_FillClockwise);
    v("m_FillAmount", m_FillAmount);
    v("m_PreserveAspect", m_PreserveAspect);
}

void VectorImage::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("m_Sprite", m_Sprite);
    v("m_PreserveAspect", m_PreserveAspect);
}

ENGINE_COMPONENT(Image, "engine::ui::Image");
ENGINE_COMPONENT(VectorImage, "engine::ui::VectorImage");

}  // namespace engine::ui
