#pragma once
// Polylines of interpolated width and colour, and trails that follow their
// object.
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    int PositionCount() const { return static_cast<int>(m_Positions.size()); }
    // New points start at the origin; negative counts are logged and read as 0.
    void SetPositionCount(int count);
    // Throw ArgumentOutOfRangeException outside [0, PositionCount()).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    // Replaces every point (and the count).
    void SetPositions(std::span<const Vector3> positions);
    const std::vector<Vector3>& Positions() const { return m_Positions; }

    float StartWidth() const { return m_StartWidth; }
    void SetStartWidth(float w) { m_StartWidth = w; }
    float EndWidth() const { return m_EndWidth; }
    void SetEndWidth(float w) { m_EndWidth = w; }
    engine::Color StartColor() const { return m_StartColor; }
    void SetStartColor(const engine::Color& c) { m_StartColor = c; }
    engine::Color EndColor() const { return m_EndColor; }
    void SetEndColor(const engine::Color& c) { m_EndColor = c; }
    // False: points are in the object's local space.
    bool UseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool on) { m_UseWorldSpace = on; }

    // Width and colour at fraction t (0..1) of the line's length.
    float WidthAt(float t) const;
    engine::Color ColorAt(float t) const;
    // Points in world space.
    std::vector<Vector3> WorldPositions() const;

    engine::Bounds LocalBounds() const override;
    void Draw(const DrawContext& ctx) override;
    void Fields(FieldVisitor& v) override;

    std::vector<Vector3> m_Positions;
    float m_StartWidth = 1;
    float m_EndWidth = 1;
    engine::Color m_StartColor = engine::Color::White();
    engine::Color m_EndColor = engine::Color::White();
    bool m_UseWorldSpace = true;
};

class TrailRenderer : public Renderer {
public:
    // Seconds a point lives.
    float Time() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float StartWidth() const { return m_StartWidth; }
    void SetStartWidth(float w) { m_StartWidth = w; }
    float EndWidth() const { return m_EndWidth; }
    void SetEndWidth(float w) { m_EndWidth = w; }
    engine::Color StartColor() const { return m_StartColor; }
    void SetStartColor(const engine::Color& c) { m_StartColor = c; }
    engine::Color EndColor() const { return m_EndColor; }
    void SetEndColor(const engine::Color& c) { m_EndColor = c; }
    bool Emitting() const { return m_Emitting; }
    void SetEmitting(bool on) { m_Emitting = on; }
    void Clear() { m_Points.clear(); }

    struct Point {
        Vector3 position;
        float age = 0;
    };
    // Oldest first.
    const std::vector<Point>& Points() const { return m_Points; }
    int PositionCount() const { return static_cast<int>(m_Points.size()); }

    // Ages the points by dt, drops the old ones and records the position (step 9).
    void Advance(float dt);

    engine::Bounds LocalBounds() const override;
    void Draw(const DrawContext& ctx) override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~TrailRenderer() override;

    float m_Time = 5;
    float m_StartWidth = 1;
    float m_EndWidth = 1;
    engine::Color m_StartColor = engine::Color::White();
    engine::Color m_EndColor = engine::Color::White();
    bool m_Emitting = true;

private:
    std::vector<Point> m_Points;
};

// A polyline of per-point widths and colours (world space), as quads per segment.
void DrawPolyline(const DrawContext& ctx, std::span<const Vector3> points, std::span<const float> widths,
                  std::span<const Color> colors, const Material* material);

}  // namespace engine
