/*
 * Builds scene objects and changes their name, active state, components and transform, leaving
 * hook calls to Lifecycle. The constructor puts a transform in component slot 0; Create then
 * attaches it and registers the object as a scene root. m_Components shares ownership, while
 * m_Transform and each component's m_Object are raw pointers, so code that swaps or frees one side
 * must update the other.
 */
#include "engine/core/scene_object.h"

#include "engine/base/exceptions.h"
#include "engine/core/lifecycle.h"
#include "engine/core/transform.h"
#include "engine/core/object_lists.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_store.h"

namespace engine {

SceneObject::SceneObject(const detail::SceneObjectKey&) {
    auto t = std::make_shared<Transform>();
    t->m_Object = this;
    m_Transform = t.get();
    m_Components.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // A Ref can keep a component alive past its object; clearing the back pointer stops it from
    // pointing at freed memory.
    for (auto& c : m_Components) c->m_Object = nullptr;
    // A child kept alive by a Ref outlives its parent: it becomes a root.
    for (auto& child : m_Children) child->m_Parent = nullptr;
}

std::shared_ptr<SceneObject> detail::NewLooseSceneObject(std::string name) {
    auto o = std::make_shared<SceneObject>(SceneObjectKey{});
    o->SetName(std::move(name));
    return o;
}

void SceneObject::SetName(std::string name) {
    // Components get copies first, since the move below leaves `name` unspecified.
    for (auto& c : m_Components) c->SetName(name);
    Object::SetName(std::move(name));
}

Ref<SceneObject> SceneObject::Create(std::string name) {
    detail::RequireMainThread("SceneObject::Create");
    auto o = std::make_shared<SceneObject>(detail::SceneObjectKey{});
    o->SetName(std::move(name));
    // The transform joins the lists like any component (it has no hooks).
    Lifecycle::Attach(*o, *o->m_Transform, HookMaskOf<Transform>());
    int scene = SceneStore::SceneForNewObjects();
    o->m_Scene = scene;
    SceneStore::AddRoot(scene, o);
    return o;
}

void SceneObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    bool wasActive = m_ActiveInHierarchy;
    Lifecycle::RefreshActiveInHierarchy(*this);
    // Under an inactive parent only m_ActiveSelf changes, so no hooks run.
    if (wasActive == m_ActiveInHierarchy) return;
    if (m_ActiveInHierarchy) {
        if (!HookDeferral::Active()) Lifecycle::SyncActivate(*this);
    } else {
        Lifecycle::SyncDeactivate(*this);
    }
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) throw ArgumentOutOfRangeException("Layer must be in the range 0..31");
    m_Layer = layer;
}

RectTransform* SceneObject::GetRectTransform() const {
    return m_Transform && m_Transform->IsRect() ? static_cast<RectTransform*>(m_Transform) : nullptr;
}

Scene SceneObject::GetScene() const {
    return Scene(m_Scene);
}

Ref<Component> SceneObject::AddComponent(std::shared_ptr<Component> component, uint32_t hookMask) {
    detail::RequireMainThread("AddComponent");
    if (!component) throw ArgumentNullException("AddComponent needs a component");
    if (IsDestructed()) ThrowDestroyed(*this);
    if (component->m_Object) throw ArgumentException("The component already belongs to an object");
    Component* raw = component.get();
    // Stored before Attach, so an Awake that runs inside it already finds the component through
    // GetComponent.
    m_Components.push_back(component);
    Lifecycle::Attach(*this, *raw, hookMask);
    return Ref<Component>(std::move(component));
}

Ref<RectTransform> SceneObject::MakeRectTransform() {
    if (auto* r = GetRectTransform()) return Ref<RectTransform>(r);
    if (IsDestructed()) ThrowDestroyed(*this);
    auto rect = std::make_shared<RectTransform>();
    Transform* old = m_Transform;
    rect->m_LocalRotation = old->m_LocalRotation;
    rect->m_LocalScale = old->m_LocalScale;
    rect->m_Object = this;
    Lifecycle::Attach(*this, *rect, HookMaskOf<RectTransform>());
    std::shared_ptr<Component> oldShared = std::move(m_Components.front());
    // Slot 0 is reused rather than appended to, which keeps the transform first in Components().
    m_Components.front() = rect;
    m_Transform = rect.get();
    rect->StoreLocalPosition(old->m_LocalPosition);
    rect->MarkChanged();
    oldShared->MarkDestroyed();
    oldShared->m_Object = nullptr;
    // Walks may still hold raw pointers to the old transform, so its memory waits here.
    // CollectGarbage frees it at once when no walk is running, unless a Ref still shares it; calls
    // through such a Ref throw.
    detail::GetObjectLists().graveyard.push_back(std::move(oldShared));
    detail::CollectGarbage();
    return Ref<RectTransform>(std::move(rect));
}

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->m_Parent) o = o->m_Parent;
    return *o;
}

std::string SceneObject::Path() const {
    std::string path;
    // Prepends while climbing: "/Leaf", then "/Child/Leaf", then "/Root/Child/Leaf".
    for (const SceneObject* o = this; o; o = o->m_Parent) path = "/" + o->Name() + path;
    return path;
}

}  // namespace engine
