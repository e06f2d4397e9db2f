/*
 * Draws lines and trails as flat strips, two triangles per segment. A LineRenderer takes its
 * points from stored positions; a TrailRenderer gathers them over time, with a frame hook calling
 * Advance on the enabled trails in a shared list. Both Draw methods build points, widths and
 * colours of equal length and pass them to DrawPolyline. The list holds plain pointers, so a trail
 * enters it in OnEnable and has to leave it before it is destroyed.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/draw_context.h"
#include "engine/render/material.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/frame_order.h"

namespace engine {
namespace {

std::vector<TrailRenderer*>& Trails() {
    static std::vector<TrailRenderer*> list;
    return list;
}

ENGINE_STATIC_RESET([] { Trails().clear(); });

void AdvanceTrails() {
    static std::vector<TrailRenderer*> trails;  // reused across frames
    trails.assign(Trails().begin(), Trails().end());
    for (TrailRenderer* t : trails)
        if (t->IsHookEnabled()) t->Advance(Time::Delta());
}

// Initialising this constant registers the hook at program start; its value is not used.
[[maybe_unused]] const int g_Hook = FrameHooks::Register(FramePhase::Particles, &AdvanceTrails, frame_order::kParticlesTrails);

// Fractions of the length at each point.
std::vector<float> LengthFractions(std::span<const Vector3> pts) {
    // Holds running lengths first, fractions afterwards: points at x = 0, 1 and 4 give 0, 1, 4 and
    // then 0, 0.25, 1.
    std::vector<float> f(pts.size(), 0.0f);
    float total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        total += (pts[i] - pts[i - 1]).Magnitude();
        f[i] = total;
    }
    // When all points coincide the total is 0 and the index decides instead: three points give 0,
    // 0.5, 1. A single point gets 0.
    for (std::size_t i = 0; i < pts.size(); ++i)
        f[i] = total > 0 ? f[i] / total : (pts.size() > 1 ? float(i) / float(pts.size() - 1) : 0.0f);
    return f;
}

engine::Bounds BoundsOf(const std::vector<Vector3>& pts, float halfWidth) {
    if (pts.empty()) return {};
    // Starts at the first point with no size, so the box is not stretched to the origin.
    engine::Bounds b(pts[0], Vector3{});
    for (const Vector3& p : pts) b.Encapsulate(p);
    b.Expand(halfWidth * 2);
    return b;
}

}  // namespace

// widths and colors need at least one entry per point; the loop indexes them without a check.
void DrawPolyline(const DrawContext& ctx, std::span<const Vector3> pts, std::span<const float> widths,
                  std::span<const Color> colors, const Material* material) {
    if (pts.size() < 2) return;
    Color tint;
    const raster::Paint paint =
        ctx.PaintOf(material, material ? material->MainTexture().Get() : nullptr, tint);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vector3 a = pts[i], b = pts[i + 1];
        Vector3 d = b - a;
        // The strip is widened in the XY plane, so z plays no part in its direction. A segment
        // running purely along z has length 0 and is skipped.
        d.z = 0;
        const float len = d.Magnitude();
        if (len <= 1e-7f) continue;
        // The direction turned a quarter left, at length 1: d = (3, 4) has length 5 and gives
        // (-0.8, 0.6). A width of 2 then moves the edges 1 to each side.
        const Vector3 n{-d.y / len, d.x / len, 0};
        const Vector3 na = n * (widths[i] * 0.5f), nb = n * (widths[i + 1] * 0.5f);
        const Color ca = colors[i] * tint, cb = colors[i + 1] * tint;
        // u runs from 0 to 1 over each segment, not over the whole line, so the texture repeats
        // per segment; v runs across the width.
        const WorldVertex v0{a - na, 0, 0, ca}, v1{a + na, 0, 1, ca}, v2{b + nb, 1, 1, cb},
            v3{b - nb, 1, 0, cb};
        const WorldVertex tris[6] = {v0, v1, v2, v0, v2, v3};
        DrawWorldTriangles(ctx, tris, paint);
    }
}

// ---- LineRenderer ----

void LineRenderer::SetPositionCount(int count) {
    // A negative count is logged and then treated as 0, which removes all points.
    if (count < 0) {
        Log::Error("LineRenderer.SetPositionCount: " + std::to_string(count) + " is negative");
        count = 0;
    }
    // Growing adds points at the origin, shrinking drops them from the end, and the rest keep
    // their values.
    m_Positions.resize(static_cast<std::size_t>(count), Vector3{});
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    // Setting a point never adds one; the count has to be raised beforehand.
    if (index < 0 || index >= PositionCount())
        throw ArgumentOutOfRangeException("LineRenderer.SetPosition: index " + std::to_string(index) +
                                          " outside 0.." + std::to_string(PositionCount() - 1));
    m_Positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount())
        throw ArgumentOutOfRangeException("LineRenderer.GetPosition: index " + std::to_string(index) +
                                          " outside 0.." + std::to_string(PositionCount() - 1));
    return m_Positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
    m_Positions.assign(positions.begin(), positions.end());
}

float LineRenderer::WidthAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return m_StartWidth + (m_EndWidth - m_StartWidth) * t;
}

Color LineRenderer::ColorAt(float t) const {
    return Color::Lerp(m_StartColor, m_EndColor, t);
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    // Without a scene object there is no transform to apply, so the stored points are returned as
    // they are.
    if (m_UseWorldSpace || !SceneObjectOrNull()) return m_Positions;
    std::vector<Vector3> out;
    const Matrix4x4 m = GetTransform().LocalToWorld();
    for (const Vector3& p : m_Positions) out.push_back(m.MultiplyPoint3x4(p));
    return out;
}

engine::Bounds LineRenderer::LocalBounds() const {
    std::vector<Vector3> pts = m_Positions;
    // Only world-space points need converting; the others are local already.
    if (m_UseWorldSpace && SceneObjectOrNull()) {
        const Matrix4x4 inv = GetTransform().WorldToLocal();
        for (Vector3& p : pts) p = inv.MultiplyPoint3x4(p);
    }
    // The wider end counts for the whole box, so a tapering line fits at either end.
    return BoundsOf(pts, std::max(m_StartWidth, m_EndWidth) * 0.5f);
}

void LineRenderer::Draw(const DrawContext& ctx) {
    const std::vector<Vector3> pts = WorldPositions();
    if (pts.size() < 2) return;
    // Fractions follow length rather than index, so width and colour change evenly even where
    // points are unevenly spaced.
    const std::vector<float> f = LengthFractions(pts);
    std::vector<float> widths;
    std::vector<Color> colors;
    for (float t : f) {
        widths.push_back(WidthAt(t));
        colors.push_back(ColorAt(t));
    }
    DrawPolyline(ctx, pts, widths, colors, DrawMaterial());
}

void LineRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    v("m_Positions", m_Positions);
    v("m_StartWidth", m_StartWidth);
    v("m_EndWidth", m_EndWidth);
    v("m_StartColor", m_StartColor);
    v("m_EndColor", m_EndColor);
    v("m_UseWorldSpace", m_UseWorldSpace);
}

// ---- TrailRenderer ----

void TrailRenderer::Advance(float dt) {
    // Ageing comes before adding, so the new point starts at age 0 and takes the start values when
    // drawn. With m_Time = 0.5 and dt = 0.2 a point survives at 0.2 and 0.4 and goes at 0.6.
    for (Point& p : m_Points) p.age += dt;
    std::erase_if(m_Points, [this](const Point& p) { return p.age > m_Time; });
    // Appended at the back, which keeps the oldest point first; Draw walks backwards because of
    // this. An object at rest adds points on the same spot, and DrawPolyline skips the empty
    // segments between them.
    if (m_Emitting && SceneObjectOrNull()) m_Points.push_back({GetTransform().Position(), 0.0f});
}

engine::Bounds TrailRenderer::LocalBounds() const {
    std::vector<Vector3> pts;
    if (SceneObjectOrNull()) {
        const Matrix4x4 inv = GetTransform().WorldToLocal();
        for (const Point& p : m_Points) pts.push_back(inv.MultiplyPoint3x4(p.position));
    }
    return BoundsOf(pts, std::max(m_StartWidth, m_EndWidth) * 0.5f);
}

void TrailRenderer::Draw(const DrawContext& ctx) {
    if (m_Points.size() < 2) return;
    std::vector<Vector3> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    // Newest (at the object) takes the start values.
    for (auto it = m_Points.rbegin(); it != m_Points.rend(); ++it) {
        // Here age sets the fraction, not length: age 0.5 of m_Time 2 gives 0.25. A lifetime of 0
        // or less uses the end values and avoids the division.
        const float t = m_Time > 0 ? std::clamp(it->age / m_Time, 0.0f, 1.0f) : 1.0f;
        pts.push_back(it->position);
        widths.push_back(m_StartWidth + (m_EndWidth - m_StartWidth) * t);
        colors.push_back(Color::Lerp(m_StartColor, m_EndColor, t));
    }
    DrawPolyline(ctx, pts, widths, colors, DrawMaterial());
}

void TrailRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    v("m_Time", m_Time);
    v("m_StartWidth", m_StartWidth);
    v("m_EndWidth", m_EndWidth);
    v("m_StartColor", m_StartColor);
    v("m_EndColor", m_EndColor);
    v("m_Emitting", m_Emitting);
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    auto& list = Trails();
    // A trail listed twice would be advanced twice per frame and age at double speed.
    if (std::find(list.begin(), list.end(), this) == list.end()) {
        list.push_back(this);
        // Sorting by creation makes the order of advancing independent of the order in which
        // trails were enabled.
        std::sort(list.begin(), list.end(), [](const TrailRenderer* a, const TrailRenderer* b) {
            return a->CreationIndex() < b->CreationIndex();
        });
    }
}

void TrailRenderer::OnDisable() {
    Renderer::OnDisable();
    auto& list = Trails();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

TrailRenderer::~TrailRenderer() {
    // Takes the pointer out of the shared list, which AdvanceTrails would otherwise follow to a
    // destroyed object. It does no harm if the trail has already left the list.
    TrailRenderer::OnDisable();
}

ENGINE_COMPONENT(LineRenderer, "engine::LineRenderer");
ENGINE_COMPONENT(TrailRenderer, "engine::TrailRenderer");

}  // namespace engine
