#pragma once
// Transforms and rect transforms. The hierarchy itself lives in SceneObject;
// a transform reads and edits it. Every operation stays finite under zero or
// negative scales: dividing by a zero scale gives 0.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/math/matrix.h"
#include "engine/math/quat.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
public:
    Vector3 Position() const;
    void SetPosition(const Vector3& position);
    Vector3 LocalPosition() const;
    void SetLocalPosition(const Vector3& position);
    Quat Rotation() const;
    void SetRotation(const Quat& rotation);
    Quat LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quat& rotation);
    // Degrees in [0, 360), applied about z, then x, then y.
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    Vector3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3& scale);
    // Componentwise product of the local scales up the chain.
    Vector3 LossyScale() const;

    // Null for a root.
    Transform* Parent() const;
    // Keeps world position, rotation and scale unless worldPositionStays is false.
    // Parenting under the object itself or a descendant is refused (error log).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root() const;
    int ChildCount() const;
    // Throws ArgumentOutOfRangeException outside [0, ChildCount()).
    Transform& GetChild(int index) const;
    // "a/b": children by name, inactive ones included; null when missing.
    Transform* Find(const std::string& path) const;
    // Among the parent's children, or among the scene's roots.
    int SiblingIndex() const;
    // Clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();
    bool IsChildOf(const Transform& ancestor) const;

    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);

    Vector3 Right() const { return Rotation() * Vector3{1, 0, 0}; }
    Vector3 Up() const { return Rotation() * Vector3{0, 1, 0}; }
    Vector3 Forward() const { return Rotation() * Vector3{0, 0, 1}; }

    Matrix4x4 LocalToWorld() const;
    Matrix4x4 WorldToLocal() const;
    // Set by any write to this transform or an ancestor; cleared only by SetHasChanged(false).
    bool HasChanged() const { return m_HasChanged; }
    void SetHasChanged(bool changed) { m_HasChanged = changed; }

    bool IsRect() const { return m_IsRect; }
    // Bumped by every write that can move a world pose, so pose caches (physics) skip work when nothing moved.
    static uint64_t WriteCount() { return s_WriteCount; }
    // WriteCount() at the last write that moved this transform (its own or an ancestor's).
    uint64_t WriteStamp() const { return m_WriteStamp; }

protected:
    explicit Transform(bool rect) : m_IsRect(rect) {}
    void MarkChanged();
    // Local position of the parent's pivot frame; rect transforms derive x and y from the layout.
    virtual Vector3 ComputeLocalPosition() const { return m_LocalPosition; }
    virtual void StoreLocalPosition(const Vector3& p) { m_LocalPosition = p; }

    Vector3 m_LocalPosition;
    Quat m_LocalRotation = Quat::Identity();
    Vector3 m_LocalScale{1, 1, 1};

public:
    Transform() = default;

private:
    friend class SceneObject;
    static inline uint64_t s_WriteCount = 0;
    uint64_t m_WriteStamp = 0;
    bool m_HasChanged = true;
    bool m_IsRect = false;
};

class RectTransform final : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    RectTransform() : Transform(true) {}

    Vector2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vector2 v);
    Vector2 Pivot() const { return m_Pivot; }
    void SetPivot(Vector2 v);
    Vector2 AnchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(Vector2 v);
    Vector2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vector2 v);
    Vector2 OffsetMin() const;
    // Keeps the max edge.
    void SetOffsetMin(Vector2 v);
    Vector2 OffsetMax() const;
    // Keeps the min edge.
    void SetOffsetMax(Vector2 v);

    // (x, y, width, height) in own local units, relative to the pivot.
    Rect GetRect() const;
    Vector2 Size() const;
    // Bottom-left, top-left, top-right, bottom-right, in world space.
    void GetWorldCorners(Vector3* corners) const;
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The parent's rect (zero when the parent is no rect transform).
    Rect ParentRect() const;

protected:
    Vector3 ComputeLocalPosition() const override;
    void StoreLocalPosition(const Vector3& p) override;

private:
    friend class SceneObject;
    Vector2 AnchorReference() const;

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_AnchoredPosition;
    Vector2 m_SizeDelta{100, 100};
};

}  // namespace engine
