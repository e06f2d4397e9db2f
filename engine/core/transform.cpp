/*
 * Derives world poses on demand: each read starts from the local values and recurses through the
 * parent, so no world pose is cached here. World setters go the other way, turning the request
 * into local values with the parent's inverse, and then call MarkChanged to stamp the whole
 * subtree. Local position passes through a virtual pair, which lets rect transforms compute x and
 * y from anchors and the parent's rect. The hierarchy part edits the owning child lists of scene
 * objects or the root list of a scene, and SetParent combines both halves before it syncs
 * activation.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene_store.h"

namespace engine {
namespace {

// A zero, infinite or NaN divisor gives 0, and so does a quotient that overflows, such as 1e38 /
// 1e-10.
float SafeDiv(float a, float b) {
    if (b == 0.0f || !std::isfinite(b)) return 0.0f;
    float r = a / b;
    return std::isfinite(r) ? r : 0.0f;
}

Vector3 SafeDiv(const Vector3& a, const Vector3& b) {
    return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)};
}

// fmod keeps the sign of its input, so -90 stays -90 and becomes 270 by the first correction. The
// second one catches rounding: -1e-6 + 360 is exactly 360 in float and must fold back to 0 to stay
// below 360.
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vector3 Wrap360(const Vector3& v) {
    return {Wrap360(v.x), Wrap360(v.y), Wrap360(v.z)};
}

}  // namespace

// ---- local and world values ----

Vector3 Transform::LocalPosition() const {
    return ComputeLocalPosition();
}

// Stores through the virtual, so on a rect transform this changes the anchored position and z.
void Transform::SetLocalPosition(const Vector3& position) {
    StoreLocalPosition(position);
    MarkChanged();
}

void Transform::SetLocalRotation(const Quat& rotation) {
    m_LocalRotation = rotation;
    MarkChanged();
}

void Transform::SetLocalScale(const Vector3& scale) {
    m_LocalScale = scale;
    MarkChanged();
}

Transform* Transform::Parent() const {
    SceneObject* o = SceneObjectOrNull();
    return o && o->m_Parent ? o->m_Parent->m_Transform : nullptr;
}

Vector3 Transform::Position() const {
    Vector3 local = LocalPosition();
    Transform* p = Parent();
    return p ? p->TransformPoint(local) : local;
}

// The point is brought into the parent's space first. On an axis where the parent's scale is 0,
// the inverse yields 0 and the requested coordinate is not reached.
void Transform::SetPosition(const Vector3& position) {
    Transform* p = Parent();
    StoreLocalPosition(p ? p->InverseTransformPoint(position) : position);
    MarkChanged();
}

// The parent stands on the left, so the local rotation acts first. SetRotation relies on this
// order when it cancels the parent with an inverse on the left.
Quat Transform::Rotation() const {
    Transform* p = Parent();
    return p ? p->Rotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::SetRotation(const Quat& rotation) {
    Transform* p = Parent();
    m_LocalRotation = p ? Quat::Inverse(p->Rotation()) * rotation : rotation;
    MarkChanged();
}

Vector3 Transform::EulerAngles() const {
    return Wrap360(Rotation().EulerAngles());
}
void Transform::SetEulerAngles(const Vector3& degrees) {
    SetRotation(Quat::Euler(degrees));
}
Vector3 Transform::LocalEulerAngles() const {
    return Wrap360(m_LocalRotation.EulerAngles());
}
void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    SetLocalRotation(Quat::Euler(degrees));
}

// Rotations between the levels are ignored, so under a rotated, unevenly scaled parent this only
// approximates the real stretch.
Vector3 Transform::LossyScale() const {
    Transform* p = Parent();
    return p ? Vector3::Scale(p->LossyScale(), m_LocalScale) : m_LocalScale;
}

// Scales, rotates, then offsets, and hands the result to the parent. With position x = 1, scale 2
// and no rotation, x = 3 becomes 7.
Vector3 Transform::TransformPoint(const Vector3& point) const {
    Vector3 v = LocalPosition() + m_LocalRotation * Vector3::Scale(m_LocalScale, point);
    Transform* p = Parent();
    return p ? p->TransformPoint(v) : v;
}

// Undoes TransformPoint in reverse: ancestors first, then offset, rotation and scale. With
// position x = 1 and scale 2, x = 7 goes to 6 and then 3.
Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    Transform* p = Parent();
    Vector3 v = p ? p->InverseTransformPoint(point) : point;
    v = Quat::Inverse(m_LocalRotation) * (v - LocalPosition());
    return SafeDiv(v, m_LocalScale);
}

// Uses rotation alone, so scale and position have no effect; TransformVector also applies scale.
Vector3 Transform::TransformDirection(const Vector3& direction) const {
    return Rotation() * direction;
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quat::Inverse(Rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    Vector3 v = m_LocalRotation * Vector3::Scale(m_LocalScale, vector);
    Transform* p = Parent();
    return p ? p->TransformVector(v) : v;
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    Transform* p = Parent();
    Vector3 v = p ? p->InverseTransformVector(vector) : vector;
    return SafeDiv(Quat::Inverse(m_LocalRotation) * v, m_LocalScale);
}

// A Self offset is turned by the world rotation but not scaled: one unit forward is one world unit
// at any scale.
void Transform::Translate(const Vector3& translation, Space relativeTo) {
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

// Multiplying on the right turns about the object's own axes, on the left about the world axes.
void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetLocalRotation(m_LocalRotation * Quat::Euler(eulerDegrees));
    else
        SetRotation(Quat::Euler(eulerDegrees) * Rotation());
}

Matrix4x4 Transform::LocalToWorld() const {
    Matrix4x4 local = Matrix4x4::TRS(LocalPosition(), m_LocalRotation, m_LocalScale);
    Transform* p = Parent();
    return p ? p->LocalToWorld() * local : local;
}

Matrix4x4 Transform::WorldToLocal() const {
    // Built from the safe inverses so a zero scale gives zeros, not inf.
    Vector3 o = InverseTransformPoint({0, 0, 0});
    // The mapping is affine, so the images of the origin and the three unit points define it. With
    // position x = 5 and scale 2, the origin maps to -2.5 and x = 1 to -2, giving a first column
    // of 0.5.
    Vector3 x = InverseTransformPoint({1, 0, 0}) - o;
    Vector3 y = InverseTransformPoint({0, 1, 0}) - o;
    Vector3 z = InverseTransformPoint({0, 0, 1}) - o;
    Matrix4x4 m = Matrix4x4::Identity();
    m.SetColumn(0, {x.x, x.y, x.z, 0});
    m.SetColumn(1, {y.x, y.y, y.z, 0});
    m.SetColumn(2, {z.x, z.y, z.z, 0});
    m.SetColumn(3, {o.x, o.y, o.z, 1});
    return m;
}

// Call this after the new values are stored. Descendants are stamped too because their world poses
// derive from this one; without a scene object only this transform is marked.
void Transform::MarkChanged() {
    m_WriteStamp = ++s_WriteCount;
    m_HasChanged = true;
    SceneObject* o = SceneObjectOrNull();
    if (!o) return;
    for (auto& child : o->m_Children) child->m_Transform->MarkChanged();
}

// ---- hierarchy ----

Transform& Transform::Root() const {
    Transform* t = const_cast<Transform*>(this);
    while (Transform* p = t->Parent()) t = p;
    return *t;
}

int Transform::ChildCount() const {
    SceneObject* o = SceneObjectOrNull();
    return o ? static_cast<int>(o->m_Children.size()) : 0;
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        throw ArgumentOutOfRangeException("Transform child index out of range");
    return *GetSceneObject().m_Children[static_cast<size_t>(index)]->m_Transform;
}

// Each segment takes the first child of that name in sibling order, with no backtracking: if two
// children are called "a", only the first is searched for "b".
Transform* Transform::Find(const std::string& path) const {
    const SceneObject* o = &GetSceneObject();
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash leaves one last empty segment, which
    // is skipped like those in "a//b".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            const SceneObject* next = nullptr;
            for (auto& ch : o->m_Children)
                if (ch->Name() == part) {
                    next = ch.get();
                    break;
                }
            if (!next) return nullptr;
            o = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // An empty path gives null, while "/" has only empty segments and returns this transform.
    return o == &GetSceneObject() && path.empty() ? nullptr : o->m_Transform;
}

// The walk starts at this transform, so it counts as a child of itself; SetParent needs that to
// refuse self-parenting.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &ancestor) return true;
    return false;
}

namespace {

// Serves roots only, as parented siblings sit in the parent's m_Children. Null when the scene
// handle finds no scene data.
std::vector<std::shared_ptr<SceneObject>>* SiblingList(SceneObject& o, SceneObject* parent) {
    if (parent) return nullptr;
    SceneData* s = SceneStore::Get(o.SceneHandle());
    return s ? &s->roots : nullptr;
}

}  // namespace

int Transform::SiblingIndex() const {
    SceneObject& o = GetSceneObject();
    const auto* list = o.m_Parent ? &o.m_Parent->m_Children : SiblingList(o, nullptr);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == &o) return static_cast<int>(i);
    return 0;
}

// The index is the final position after the move: in A, B, C, D, moving A to 2 gives B, C, A, D.
void Transform::SetSiblingIndex(int index) {
    SceneObject& o = GetSceneObject();
    auto* list = o.m_Parent ? &o.m_Parent->m_Children : SiblingList(o, nullptr);
    if (!list || list->empty()) return;
    int from = SiblingIndex();
    int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to) return;
    // The owning pointer is moved out before the erase, so the object stays alive while it is in
    // no list.
    auto self = std::move((*list)[static_cast<size_t>(from)]);
    list->erase(list->begin() + from);
    list->insert(list->begin() + to, std::move(self));
}

void Transform::SetAsLastSibling() {
    // Far larger than a real sibling count; the clamp turns it into the last slot.
    SetSiblingIndex(1 << 30);
}

// SetParent erases the child from this list, so the loop takes the front again each time instead
// of iterating over a changing vector.
void Transform::DetachChildren() {
    SceneObject& o = GetSceneObject();
    while (!o.m_Children.empty()) o.m_Children.front()->m_Transform->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject& me = GetSceneObject();
    SceneObject* newParent = parent ? &parent->GetSceneObject() : nullptr;
    if (newParent == me.m_Parent) return;
    // A cycle would make every walk up the parent chain endless.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("SetParent: '" + me.Name() + "' cannot be parented under itself or its descendant '" +
                   newParent->Name() + "'");
        return;
    }
    // Must be read before relinking, since these values derive from the old parent.
    Vector3 worldPos, lossy;
    Quat worldRot;
    if (worldPositionStays) {
        worldPos = Position();
        worldRot = Rotation();
        lossy = LossyScale();
    }
    bool wasActive = me.m_ActiveInHierarchy;

    // Holds ownership while the object is between the two lists. Unlinking comes first because
    // root removal looks in the scene the object still belongs to.
    std::shared_ptr<SceneObject> self;
    if (me.m_Parent) {
        auto& siblings = me.m_Parent->m_Children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == &me; });
        if (it != siblings.end()) {
            self = std::move(*it);
            siblings.erase(it);
        }
    } else {
        self = SceneStore::RemoveRoot(me.m_Scene, &me);
    }
    // Covers an object that was not found in its expected list.
    if (!self) self = std::static_pointer_cast<SceneObject>(me.shared_from_this());

    if (newParent) {
        me.m_Parent = newParent;
        if (newParent->m_Scene != me.m_Scene) SceneStore::SetSceneOfSubtree(me, newParent->m_Scene);
        newParent->m_Children.push_back(std::move(self));
    } else {
        me.m_Parent = nullptr;
        SceneStore::AddRoot(me.m_Scene, std::move(self));
    }

    // Runs after relinking because a rect transform's store reads the new parent's rect. A lossy
    // scale of 6 under a parent of 2 becomes a local scale of 3.
    if (worldPositionStays) {
        StoreLocalPosition(parent ? parent->InverseTransformPoint(worldPos) : worldPos);
        m_LocalRotation = parent ? Quat::Inverse(parent->Rotation()) * worldRot : worldRot;
        m_LocalScale = parent ? SafeDiv(lossy, parent->LossyScale()) : lossy;
    }
    MarkChanged();

    // Compares activity before and after the move. Activation is skipped while hook deferral is
    // active; deactivation is not.
    Lifecycle::RefreshActiveInHierarchy(me);
    if (wasActive && !me.m_ActiveInHierarchy)
        Lifecycle::SyncDeactivate(me);
    else if (!wasActive && me.m_ActiveInHierarchy && !HookDeferral::Active())
        Lifecycle::SyncActivate(me);
}

// ---- rect transforms ----

Rect RectTransform::ParentRect() const {
    Transform* p = Parent();
    // The flag check is what makes the static_cast below valid.
    if (!p || !p->IsRect()) return {};
    return static_cast<RectTransform*>(p)->GetRect();
}

Vector2 RectTransform::Size() const {
    Rect p = ParentRect();
    return p.Size() * (m_AnchorMax - m_AnchorMin) + m_SizeDelta;
}

// The pivot is the local origin, so width 100 with pivot 0.5 starts at x = -50.
Rect RectTransform::GetRect() const {
    Vector2 s = Size();
    return Rect(Vector2{-m_Pivot.x * s.x, -m_Pivot.y * s.y}, s);
}

// The pivot's fraction of the way between the anchors, in the parent's local units. For a parent
// from -400 to 400, anchors 0.25 to 0.75 and pivot 0.5 give 0.
Vector2 RectTransform::AnchorReference() const {
    Rect p = ParentRect();
    return p.Position() + p.Size() * (m_AnchorMin + (m_AnchorMax - m_AnchorMin) * m_Pivot);
}

// Only z of m_LocalPosition counts here; x and y follow the layout, so a resized parent moves this
// rect without a write to it. StoreLocalPosition is the exact counterpart.
Vector3 RectTransform::ComputeLocalPosition() const {
    Vector2 r = AnchorReference() + m_AnchoredPosition;
    return {r.x, r.y, m_LocalPosition.z};
}

void RectTransform::StoreLocalPosition(const Vector3& p) {
    m_AnchoredPosition = Vector2{p.x, p.y} - AnchorReference();
    m_LocalPosition.z = p.z;
}

// Anchored position and size delta keep their values, so changing an anchor can move or resize the
// rect.
void RectTransform::SetAnchorMin(Vector2 v) {
    m_AnchorMin = v;
    MarkChanged();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    m_AnchorMax = v;
    MarkChanged();
}
void RectTransform::SetPivot(Vector2 v) {
    m_Pivot = v;
    MarkChanged();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    m_AnchoredPosition = v;
    MarkChanged();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    m_SizeDelta = v;
    MarkChanged();
}

// Distance of the rect's min corner from the min anchor. Position 10, delta 100 and pivot 0.5 give
// -40, and OffsetMax gives 60.
Vector2 RectTransform::OffsetMin() const {
    return m_AnchoredPosition - m_SizeDelta * m_Pivot;
}
Vector2 RectTransform::OffsetMax() const {
    return m_AnchoredPosition + m_SizeDelta * (Vector2{1, 1} - m_Pivot);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // Read before the fields change, as it depends on both. With max 60 and a new min of -20, the
    // delta becomes 80 and the position 20, which leaves max at 60.
    Vector2 max = OffsetMax();
    m_SizeDelta = max - v;
    m_AnchoredPosition = v + m_SizeDelta * m_Pivot;
    MarkChanged();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 min = OffsetMin();
    m_SizeDelta = v - min;
    m_AnchoredPosition = min + m_SizeDelta * m_Pivot;
    MarkChanged();
}

// The caller provides room for four elements; only null is checked.
void RectTransform::GetWorldCorners(Vector3* corners) const {
    if (!corners) throw ArgumentNullException("GetWorldCorners needs an array of four corners");
    Rect r = GetRect();
    corners[0] = TransformPoint({r.x, r.y, 0});
    corners[1] = TransformPoint({r.x, r.y + r.height, 0});
    corners[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
    corners[3] = TransformPoint({r.x + r.width, r.y, 0});
}

// Solves Size() for the delta: for 500 in a parent of 800 with anchors 0.25 to 0.75, the delta is
// 100. The anchored position is untouched, so the rect grows around its pivot.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Rect p = ParentRect();
    float parentSize = i == 0 ? p.width : p.height;
    m_SizeDelta[i] = size - parentSize * (m_AnchorMax[i] - m_AnchorMin[i]);
    MarkChanged();
}

}  // namespace engine
