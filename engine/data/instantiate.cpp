/*
 * Builds copies of an object tree in two stages: CopyTree makes the objects and components and
 * records in a map which copy stands for which original, then CopyComponentFields copies the
 * declared field values and redirects references through that map. The second stage needs the
 * finished map, because a reference may point to an object that is copied later. Clone does this
 * for the Instantiate overloads, places the result and wakes it unless an outer deferral is
 * active; CopyTemplate runs the same stages with the caller's factory and wakes nothing. Both
 * destroy a partly built copy when something throws.
 */
#include "engine/data/instantiate.h"

#include <unordered_map>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/transform.h"
#include "engine/data/field_ops.h"
#include "engine/reflect/type_key.h"
#include "engine/resources/assets.h"

namespace engine {

namespace {

using Map = std::unordered_map<const Object*, std::shared_ptr<Object>>;

void CopyPlacement(const Transform& from, Transform& to) {
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    auto* r = dynamic_cast<const RectTransform*>(&from);
    auto* rt = dynamic_cast<RectTransform*>(&to);
    // The rect values need both sides to be RectTransforms. The anchored position is written last,
    // so no earlier setter here can disturb it.
    if (r && rt) {
        rt->SetAnchorMin(r->AnchorMin());
        rt->SetAnchorMax(r->AnchorMax());
        rt->SetPivot(r->Pivot());
        rt->SetSizeDelta(r->SizeDelta());
        rt->SetAnchoredPosition(r->AnchoredPosition());
    }
}

// Copies one object (under `parent`, or as a root) and its subtree.
using Pairs = std::vector<std::pair<Component*, Component*>>;

std::shared_ptr<SceneObject> MakeInScene(const std::string& name) { return SceneObject::Create(name).Shared(); }

// Recurses depth first. Field values are left for CopyComponentFields, which works through `pairs`
// (copy first, original second) once the tree is complete.
std::shared_ptr<SceneObject> CopyTree(const SceneObject& original, SceneObject* parent, bool active, Map& map,
                                      Pairs& pairs, const data::ObjectFactory& make,
                                      std::shared_ptr<SceneObject>* rootOut = nullptr) {
    std::shared_ptr<SceneObject> copy = make(original.Name());
    if (!copy) throw InvalidOperationException("Instantiate: no object could be made for '" + original.Name() + "'");
    // Handed out before the steps below can throw, so the caller's catch block can reach the
    // partial tree. Recursive calls pass nothing, since children hang under the root.
    if (rootOut) *rootOut = copy;
    map[&original] = copy;
    copy->SetLayer(original.Layer());
    copy->SetTag(original.Tag());
    copy->SetActive(active);
    if (original.GetRectTransform()) copy->AddComponent<RectTransform>();
    if (parent) copy->GetTransform().SetParent(&parent->GetTransform(), false);
    CopyPlacement(original.GetTransform(), copy->GetTransform());
    // Taken after a RectTransform may have been added, so references to the original's transform
    // lead to the one the copy ends up with. Relies on the transform being the first component, as
    // does the loop below, which starts at 1.
    map[&original.GetTransform()] = copy->Components().front();

    const auto& components = original.Components();
    for (size_t i = 1; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c.IsDestroyed()) continue;
        const ComponentType* type = ComponentRegistry::Find(std::type_index(typeid(c)));
        // A component skipped here gets no map entry, so references to it from elsewhere in the
        // tree keep pointing at the original's component.
        if (!type || !type->create) {
            Log::Error("Instantiate: component " + FullTypeNameOf(c) + " on '" + original.Path() +
                       "' has no registered type and is not copied");
            continue;
        }
        std::shared_ptr<Component> fresh = type->create();
        if (auto* b = dynamic_cast<const Behaviour*>(&c))
            static_cast<Behaviour&>(*fresh).SetEnabled(b->Enabled());
        Ref<Component> added = copy->AddComponent(fresh, type->hooks);
        map[&c] = added.Shared();
        pairs.emplace_back(fresh.get(), &c);
    }
    for (const auto& child : original.Children())
        CopyTree(*child, copy.get(), child->ActiveSelf(), map, pairs, make);
    return copy;
}

// Field values first, then references into the original redirected to the copy.
void CopyComponentFields(const Pairs& pairs, const Map& map) {
    // Copied Refs still point at the original's targets after this pass; the next one looks each
    // up in the map. A target outside the copied tree is not found there and stays as it is.
    for (auto [to, from] : pairs) data::CopyRecordFields(MakeFieldRef(*to), MakeFieldRef(*from));
    for (auto [to, from] : pairs) {
        data::ForEachRef(MakeFieldRef(*to), [&](const FieldRef& ref) {
            std::shared_ptr<Object> target = ref.RefGet();
            if (!target) return;
            if (auto it = map.find(target.get()); it != map.end()) ref.RefSet(it->second);
        });
    }
}

Ref<SceneObject> Clone(const SceneObject& original, bool rootActive, Transform* parent,
                       bool worldPositionStays, const Vector3* position, const Quat* rotation) {
    detail::RequireMainThread("Instantiate");
    if (original.IsDestroyed()) ThrowDestroyed(original);
    // Read before `defer` exists, so that it reports only a deferral opened by a caller.
    const bool outerDeferral = HookDeferral::Active();
    std::shared_ptr<SceneObject> copy;
    {
        HookDeferral defer;
        try {
            Map map;
            Pairs pairs;
            CopyTree(original, nullptr, rootActive, map, pairs, &MakeInScene, &copy);
            CopyComponentFields(pairs, map);
            Transform& t = copy->GetTransform();
            // The copy has no parent yet, so the original's world scale can be set as its local
            // scale. An original at local x = 1 under an unrotated, unscaled parent at x = 5 puts
            // the copy at world x = 6; without the flag the copy keeps local x = 1 under its new
            // parent.
            if (worldPositionStays && !position) {
                t.SetPosition(original.GetTransform().Position());
                t.SetRotation(original.GetTransform().Rotation());
                t.SetLocalScale(original.GetTransform().LossyScale());
            }
            if (parent) t.SetParent(parent, worldPositionStays && !position);
            // Set after parenting, because these are world values and the parent would otherwise
            // shift them.
            if (position) t.SetPosition(*position);
            if (rotation) t.SetRotation(*rotation);
        } catch (...) {
            // No half-made copy stays behind in the scene.
            if (copy) DestroyImmediate(*copy);
            throw;
        }
    }
    // Inside another builder's deferral, that builder wakes everything it made.
    if (!outerDeferral) Lifecycle::Awaken(*copy);
    return Ref<SceneObject>(copy);
}

}  // namespace

Ref<SceneObject> Instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    return Clone(original, original.ActiveSelf(), parent, worldPositionStays, nullptr, nullptr);
}

Ref<SceneObject> Instantiate(const Template& original, Transform* parent, bool worldPositionStays) {
    return Clone(original.Root(), original.RootActive(), parent, worldPositionStays, nullptr, nullptr);
}

Ref<SceneObject> Instantiate(const SceneObject& original, Vector3 position, Quat rotation,
                             Transform* parent) {
    return Clone(original, original.ActiveSelf(), parent, false, &position, &rotation);
}

Ref<SceneObject> Instantiate(const Template& original, Vector3 position, Quat rotation, Transform* parent) {
    return Clone(original.Root(), original.RootActive(), parent, false, &position, &rotation);
}

namespace data {

std::shared_ptr<SceneObject> CopyTemplate(const Template& original, SceneObject* parent, const ObjectFactory& make) {
    detail::RequireMainThread("Instantiate");
    if (original.Root().IsDestroyed()) ThrowDestroyed(original.Root());
    std::shared_ptr<SceneObject> copy;
    // Declared outside the try block, so it also covers the DestroyImmediate in the handler.
    HookDeferral defer;
    try {
        Map map;
        Pairs pairs;
        CopyTree(original.Root(), parent, original.RootActive(), map, pairs, make, &copy);
        CopyComponentFields(pairs, map);
    } catch (...) {
        if (copy) DestroyImmediate(*copy);
        throw;
    }
    return copy;
}

Ref<Component> CounterpartOf(const SceneObject& original, const SceneObject& copy,
                             const Component& component) {
    // The k-th component of that exact type on the original is the k-th on the copy.
    int k = 0;
    // With components Transform, A, B, A and the second A wanted, k ends at 1; on the copy the
    // first A lowers it to 0 and the second is returned. With no match the result is an empty Ref.
    for (const auto& c : original.Components()) {
        const Component& x = *c;
        if (&x == &component) break;
        if (typeid(x) == typeid(component)) ++k;
    }
    for (const auto& c : copy.Components()) {
        const Component& x = *c;
        if (typeid(x) == typeid(component) && k-- == 0) return Ref<Component>(c);
    }
    return {};
}

}  // namespace data
}  // namespace engine
