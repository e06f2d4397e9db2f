#pragma once
// Scene objects: name, active flag, layer, tag, a transform, components and
// children. The hierarchy owns its objects; everything else holds Ref.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Scene;
class Transform;
class RectTransform;

namespace detail {
struct SceneObjectKey;
}

class SceneObject final : public Object {
public:
    // A new empty root object in the active scene (main thread only).
    static Ref<SceneObject> Create(std::string name = "New Object");

    // Only the engine makes scene objects (the key is not constructible elsewhere): one made
    // outside it has no owner a Ref could share.
    explicit SceneObject(const detail::SceneObjectKey&);
    ~SceneObject() override;
    // Components carry their object's name.
    void SetName(std::string name) override;

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    // Activation and deactivation walk the subtree in pre-order, inside the call.
    void SetActive(bool active);

    int Layer() const { return m_Layer; }
    // 0..31; throws ArgumentOutOfRangeException otherwise.
    void SetLayer(int layer);
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return m_Tag == tag; }

    Transform& GetTransform() const { return *m_Transform; }
    // Null when the object has a plain transform.
    RectTransform* GetRectTransform() const;
    Scene GetScene() const;
    int SceneHandle() const { return m_Scene; }

    // Awake and OnEnable run inside the call when the object is active in the
    // hierarchy. AddComponent<RectTransform>() turns the transform into a rect transform.
    template <class T>
    Ref<T> AddComponent();
    // Attaches a component made elsewhere (registry factories, copies).
    Ref<Component> AddComponent(std::shared_ptr<Component> component, uint32_t hookMask);

    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    // Pre-order from this object; skips objects not active in the hierarchy unless includeInactive.
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then each ancestor.
    template <class T>
    Ref<T> GetComponentInParent() const;

    // Components in order; the transform is the first.
    const std::vector<std::shared_ptr<Component>>& Components() const { return m_Components; }
    SceneObject* Parent() const { return m_Parent; }
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return m_Children; }
    SceneObject& Root();
    // "/Root/Child/Leaf".
    std::string Path() const;

private:
    friend struct Lifecycle;
    friend struct SceneObjectAccess;
    friend class Transform;
    friend class RectTransform;
    friend struct SceneStore;

    template <class T>
    static Ref<T> RefOf(const std::shared_ptr<Component>& c, T* t) {
        return Ref<T>(std::shared_ptr<T>(c, t));
    }
    template <class T>
    void CollectInChildren(std::vector<Ref<T>>& out, bool includeInactive, bool firstOnly) const;
    Ref<RectTransform> MakeRectTransform();

    std::vector<std::shared_ptr<Component>> m_Components;
    std::vector<std::shared_ptr<SceneObject>> m_Children;
    Transform* m_Transform = nullptr;
    SceneObject* m_Parent = nullptr;
    int m_Scene = 0;
    int m_Layer = 0;
    std::string m_Tag = "Untagged";
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
};

// Deferred to frame step 10 (after late update, before render); tests as
// destroyed from the call on. A delay counts scaled time.
void Destroy(Object& object, float delay = 0);
void Destroy(const Ref<Object>& object, float delay = 0);
// Acts at once.
void DestroyImmediate(Object& object);

namespace detail {
void RequireMainThread(const char* call);

struct SceneObjectKey {
private:
    SceneObjectKey() = default;
    friend class engine::SceneObject;
    friend std::shared_ptr<SceneObject> NewLooseSceneObject(std::string name);
};

// An object in no scene (template prototypes); engine-internal.
std::shared_ptr<SceneObject> NewLooseSceneObject(std::string name);

// dynamic_cast<T*> with the answer remembered per dynamic type: a failing
// dynamic_cast compares type names, which made per-frame searches slow.
// Main thread only, like the objects it looks at.
template <class T>
T* CastTo(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        struct Entry {
            const std::type_info* type;
            std::ptrdiff_t offset;
            bool match;
        };
        static std::vector<Entry> cache;
        const std::type_info* type = &typeid(*c);
        for (const Entry& e : cache)
            if (e.type == type)
                return e.match ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
        T* t = dynamic_cast<T*>(c);
        cache.push_back(
            {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0, t != nullptr});
        return t;
    }
}

// Pre-order over loaded scenes in load order, then the kept scene; stops when fn returns true.
void ForEachComponentInScenes(bool includeInactive, bool (*fn)(Component&, void*), void* context);
}  // namespace detail

template <class T>
Ref<T> FindObjectOfType(bool includeInactive = false) {
    Ref<T> found;
    detail::ForEachComponentInScenes(
        includeInactive,
        [](Component& c, void* ctx) {
            if (auto* t = detail::CastTo<T>(&c)) {
                *static_cast<Ref<T>*>(ctx) = Ref<T>(t);
                return true;
            }
            return false;
        },
        &found);
    return found;
}

template <class T>
std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false) {
    std::vector<Ref<T>> found;
    detail::ForEachComponentInScenes(
        includeInactive,
        [](Component& c, void* ctx) {
            if (auto* t = detail::CastTo<T>(&c)) static_cast<std::vector<Ref<T>>*>(ctx)->push_back(Ref<T>(t));
            return false;
        },
        &found);
    return found;
}

// ---- templates ----

template <class T>
Ref<T> SceneObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    if constexpr (std::is_same_v<T, RectTransform>) {
        detail::RequireMainThread("AddComponent");
        return MakeRectTransform();
    } else if constexpr (std::is_same_v<T, Transform>) {
        return Ref<T>(m_Transform);
    } else {
        detail::RequireMainThread("AddComponent");
        auto component = std::make_shared<T>();
        T* raw = component.get();
        auto ref = AddComponent(std::shared_ptr<Component>(std::move(component)), HookMaskOf<T>());
        return Ref<T>(std::shared_ptr<T>(ref.Shared(), raw));
    }
}

template <class T>
Ref<T> SceneObject::GetComponent() const {
    for (auto& c : m_Components)
        if (auto* t = detail::CastTo<T>(c.get())) return RefOf<T>(c, t);
    return {};
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponents() const {
    std::vector<Ref<T>> out;
    for (auto& c : m_Components)
        if (auto* t = detail::CastTo<T>(c.get())) out.push_back(RefOf<T>(c, t));
    return out;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<Ref<T>>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !m_ActiveInHierarchy) return;
    for (auto& c : m_Components) {
        if (auto* t = detail::CastTo<T>(c.get())) {
            out.push_back(RefOf<T>(c, t));
            if (firstOnly) return;
        }
    }
    for (auto& child : m_Children) {
        child->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
Ref<T> SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? Ref<T>() : out.front();
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
Ref<T> SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->m_Parent)
        if (auto r = o->GetComponent<T>(); r.IsSet()) return r;
    return {};
}

}  // namespace engine
