#pragma once
// Colliders: each is one or more Box2D fixtures on its body (the first Body
// on its object or an ancestor) or, without one, on an engine-owned static body.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

class b2Body;
class b2Fixture;

namespace engine::physics2d {

class Body;
class Material;
class ShapeBuilder;

// World-space axis-aligned box.
struct Bounds2D {
    Vector2 min;
    Vector2 max;
    Vector2 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    Vector2 Size() const { return {max.x - min.x, max.y - min.y}; }
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool Enabled() const { return EnabledFlag(); }
    void SetEnabled(bool enabled) { SetEnabledFlag(enabled); }
    bool IsTrigger() const { return m_Trigger; }
    void SetTrigger(bool trigger);
    Vector2 Offset() const { return m_Offset; }
    void SetOffset(Vector2 offset);
    Ref<Material> SharedMaterial() const;
    void SetSharedMaterial(Ref<Material> material);
    // The body whose fixtures this collider makes; unset for the engine-owned static one.
    Ref<Body> AttachedBody() const;
    // Empty (zero) while out of the world.
    Bounds2D Bounds() const;
    bool OverlapPoint(Vector2 point) const;
    // True while the collider takes part in contacts and queries.
    bool InWorld() const { return m_InWorld; }

    void Fields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Shape parameters changed: the fixtures are rebuilt at the next sync.
    void MarkShapeDirty();

private:
    friend class World;
    friend class ShapeBuilder;
    // Adds this collider's shapes in its own local space (offset applied by the caller).
    virtual void BuildShapes(ShapeBuilder& builder) const = 0;

    bool m_Trigger = false;
    Vector2 m_Offset;
    Ref<Material> m_Material;

    // World state.
    std::vector<b2Fixture*> m_Fixtures;
    b2Body* m_OwnBody = nullptr;  // engine-owned static body
    Body* m_Attached = nullptr;
    float m_Affine[6] = {0, 0, 0, 0, 0, 0};  // shape space -> body space
    uint64_t m_ShapeVersion = 1;
    uint64_t m_BuiltVersion = 0;
    uint32_t m_Epoch = 0;  // bumped each time the collider enters the world
    bool m_InWorld = false;
    uint64_t m_SyncedStamp = 0;  // the transform's write stamp the fixtures match
    uint64_t m_ListenStep = 0;   // step of the cached answer below
    bool m_Listened = false;     // a component of its object or body's takes contact hooks
    bool m_Registered = false;
};

class BoxCollider : public Collider {
public:
    Vector2 Size() const { return m_Size; }
    void SetSize(Vector2 size);
    float EdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);
    void Fields(FieldVisitor& v) override;

private:
    void BuildShapes(ShapeBuilder& builder) const override;
    Vector2 m_Size{1, 1};
    float m_EdgeRadius = 0;
};

class CircleCollider : public Collider {
public:
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    void Fields(FieldVisitor& v) override;

private:
    void BuildShapes(ShapeBuilder& builder) const override;
    float m_Radius = 0.5f;
};

// Closed paths, concave allowed (split into convex pieces of at most 8 vertices).
class PolygonCollider : public Collider {
public:
    const std::vector<std::vector<Vector2>>& Paths() const { return m_Paths; }
    void SetPaths(std::vector<std::vector<Vector2>> paths);
    int PathCount() const { return static_cast<int>(m_Paths.size()); }
    void SetPath(int index, std::vector<Vector2> points);
    void Fields(FieldVisitor& v) override;

private:
    void BuildShapes(ShapeBuilder& builder) const override;
    std::vector<std::vector<Vector2>> m_Paths{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
};

// An open chain of two-sided segments.
class EdgeCollider : public Collider {
public:
    const std::vector<Vector2>& Points() const { return m_Points; }
    void SetPoints(std::vector<Vector2> points);
    void Fields(FieldVisitor& v) override;

private:
    void BuildShapes(ShapeBuilder& builder) const override;
    std::vector<Vector2> m_Points{{-0.5f, 0}, {0.5f, 0}};
};

enum class CapsuleDirection { Vertical = 0, Horizontal = 1 };

// Two circles joined by a box; the size includes the caps.
class CapsuleCollider : public Collider {
public:
    Vector2 Size() const { return m_Size; }
    void SetSize(Vector2 size);
    CapsuleDirection Direction() const { return m_Direction; }
    void SetDirection(CapsuleDirection direction);
    void Fields(FieldVisitor& v) override;

private:
    void BuildShapes(ShapeBuilder& builder) const override;
    Vector2 m_Size{0.5f, 1};
    CapsuleDirection m_Direction = CapsuleDirection::Vertical;
};

}  // namespace engine::physics2d
