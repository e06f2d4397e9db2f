/*
 * Turns collider components into shape descriptions and tells the physics world when they change.
 * Enabling, disabling and destroying a collider only notify the World. Setters store the new value
 * and go through MarkShapeDirty, so no fixture is touched until the next sync. BuildShapes in each
 * subclass then describes the shape around the local origin, leaving the offset to the caller.
 * Bounds and OverlapPoint run a sync first, so they answer for values set just before the call.
 */
#include "engine/physics2d/collider.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/base/exceptions.h"
#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/material.h"
#include "engine/physics2d/shape_builder.h"
#include "engine/physics2d/world.h"

namespace engine::physics2d {

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::OnEnable() {
    World::Get().AddCollider(this);
}

void Collider::OnDisable() {
    // Disabling takes the collider out of the world, while OnDestroy makes a separate removal
    // call; both do nothing when no world exists.
    if (World* w = World::GetOrNull()) w->TakeOut(this);
}

void Collider::OnDestroy() {
    if (World* w = World::GetOrNull()) w->RemoveCollider(this);
}

// Raising the version marks the built fixtures as outdated, and the world's own dirty mark tells
// it there is work. The version starts at 1 and the built one at 0, so a new collider already
// counts as changed.
void Collider::MarkShapeDirty() {
    ++m_ShapeVersion;
    if (World* w = World::GetOrNull()) w->MarkDirty();
}

void Collider::SetTrigger(bool trigger) {
    // An unchanged flag returns early and so costs no fixture rebuild.
    if (trigger == m_Trigger) return;
    m_Trigger = trigger;
    MarkShapeDirty();
}

void Collider::SetOffset(Vector2 offset) {
    m_Offset = offset;
    MarkShapeDirty();
}

Ref<Material> Collider::SharedMaterial() const {
    return m_Material;
}

void Collider::SetSharedMaterial(Ref<Material> material) {
    m_Material = std::move(material);
    MarkShapeDirty();
}

Ref<Body> Collider::AttachedBody() const {
    return m_Attached ? Ref<Body>(m_Attached) : Ref<Body>();
}

Bounds2D Collider::Bounds() const {
    // Must come before m_Fixtures is read, since a sync may replace the fixtures.
    if (World* w = World::GetOrNull()) w->Sync();
    if (m_Fixtures.empty()) return {};
    b2AABB box;
    box.lowerBound.SetZero();  // b2Vec2 leaves itself uninitialised
    box.upperBound.SetZero();
    // The first box replaces the zeroed one; combining with it instead would stretch the result to
    // include the world origin.
    bool first = true;
    for (b2Fixture* f : m_Fixtures) {
        // A Box2D shape may have several children, each with its own box, so the union runs over
        // all of them.
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB a;
            f->GetShape()->ComputeAABB(&a, f->GetBody()->GetTransform(), i);
            if (first)
                box = a;
            else
                box.Combine(a);
            first = false;
        }
    }
    return {{box.lowerBound.x, box.lowerBound.y}, {box.upperBound.x, box.upperBound.y}};
}

bool Collider::OverlapPoint(Vector2 point) const {
    if (World* w = World::GetOrNull()) w->Sync();
    // One hit is enough; a collider without fixtures contains no point.
    for (b2Fixture* f : m_Fixtures)
        if (f->TestPoint({point.x, point.y})) return true;
    return false;
}

void Collider::Fields(FieldVisitor& v) {
    v("m_IsTrigger", m_Trigger);
    v("m_Offset", m_Offset);
    v("m_Material", m_Material);
}

// ---- shapes ----

void BoxCollider::SetSize(Vector2 size) {
    m_Size = size;
    MarkShapeDirty();
}

void BoxCollider::SetEdgeRadius(float radius) {
    // Thrown before the assignment, so a refused radius leaves the old one in place.
    if (radius < 0) throw ArgumentOutOfRangeException("edge radius must not be negative");
    m_EdgeRadius = radius;
    MarkShapeDirty();
}

void BoxCollider::BuildShapes(ShapeBuilder& builder) const {
    // Half extents centre the box on the local origin: size (2, 1) gives corners from (-1, -0.5)
    // to (1, 0.5).
    float hx = m_Size.x * 0.5f, hy = m_Size.y * 0.5f;
    builder.ConvexPolygon({{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}, m_EdgeRadius);
}

void CircleCollider::SetRadius(float radius) {
    if (radius < 0) throw ArgumentOutOfRangeException("radius must not be negative");
    m_Radius = radius;
    MarkShapeDirty();
}

void CircleCollider::BuildShapes(ShapeBuilder& builder) const {
    builder.Circle({0, 0}, m_Radius);
}

void PolygonCollider::SetPaths(std::vector<std::vector<Vector2>> paths) {
    m_Paths = std::move(paths);
    MarkShapeDirty();
}

void PolygonCollider::SetPath(int index, std::vector<Vector2> points) {
    if (index < 0) throw ArgumentOutOfRangeException("path index must not be negative");
    // An index past the end grows the list with empty paths: index 3 on a single path gives four,
    // with 1 and 2 empty.
    if (static_cast<size_t>(index) >= m_Paths.size()) m_Paths.resize(static_cast<size_t>(index) + 1);
    m_Paths[static_cast<size_t>(index)] = std::move(points);
    MarkShapeDirty();
}

void PolygonCollider::BuildShapes(ShapeBuilder& builder) const {
    for (auto& path : m_Paths) builder.Path(path);
}

void EdgeCollider::SetPoints(std::vector<Vector2> points) {
    m_Points = std::move(points);
    MarkShapeDirty();
}

void EdgeCollider::BuildShapes(ShapeBuilder& builder) const {
    // Starts at 1 to pair each point with the one before, so n points give n - 1 segments, the
    // ends stay unjoined, and fewer than two points give nothing.
    for (size_t i = 1; i < m_Points.size(); ++i) builder.Edge(m_Points[i - 1], m_Points[i]);
}

void CapsuleCollider::SetSize(Vector2 size) {
    m_Size = size;
    MarkShapeDirty();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    m_Direction = direction;
    MarkShapeDirty();
}

void CapsuleCollider::BuildShapes(ShapeBuilder& builder) const {
    bool vertical = m_Direction == CapsuleDirection::Vertical;
    // The direction picks which size component is the length; the sign of either is ignored.
    float along = std::fabs(vertical ? m_Size.y : m_Size.x);
    float across = std::fabs(vertical ? m_Size.x : m_Size.y);
    float r = across * 0.5f;
    // Size (0.5, 1) upright gives r = 0.25 and half = 0.25, so the caps reach y = -0.5 and 0.5.
    // Size (2, 1) upright would give -0.5, which is clamped to 0.
    float half = std::max(0.0f, along * 0.5f - r);  // caps included in the size
    Vector2 axis = vertical ? Vector2{0, 1} : Vector2{1, 0};
    builder.Circle({axis.x * half, axis.y * half}, r);
    // With half at 0 both caps would coincide and the box would have no area, so the single circle
    // above is the whole shape.
    if (half > 0) {
        builder.Circle({-axis.x * half, -axis.y * half}, r);
        float hx = vertical ? r : half, hy = vertical ? half : r;
        builder.ConvexPolygon({{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}});
    }
}

void BoxCollider::Fields(FieldVisitor& v) {
    // The shared fields are visited first, then the shape's own; the other colliders follow the
    // same order.
    Collider::Fields(v);
    v("m_Size", m_Size);
    v("m_EdgeRadius", m_EdgeRadius);
}

void CircleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("m_Radius", m_Radius);
}

void PolygonCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("m_Paths", m_Paths);
}

void EdgeCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("m_Points", m_Points);
}

void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("m_Size", m_Size);
    v("m_Direction", m_Direction);
}

ENGINE_COMPONENT(BoxCollider, "engine::physics2d::BoxCollider");
ENGINE_COMPONENT(CircleCollider, "engine::physics2d::CircleCollider");
ENGINE_COMPONENT(PolygonCollider, "engine::physics2d::PolygonCollider");
ENGINE_COMPONENT(EdgeCollider, "engine::physics2d::EdgeCollider");
ENGINE_COMPONENT(CapsuleCollider, "engine::physics2d::CapsuleCollider");

}  // namespace engine::physics2d
