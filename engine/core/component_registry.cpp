/*
 * Keeps the tables that link component names, C++ types, factories and execution orders, and
 * creates components from names. The macros fill the tables during static initialisation; Create
 * then looks a name up and hands the new component and its hook mask to the object. Lookup by type
 * goes through the name first, so both Find overloads end at the same entry.
 */
#include "engine/core/component_registry.h"

#include <map>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

struct Tables {
    std::map<std::string, ComponentType> byName;
    // Finds by name without walking the sorted tree (hundreds of names share long prefixes).
    std::unordered_map<std::string, const ComponentType*> index;
    std::unordered_map<std::type_index, std::string> nameByType;
    std::unordered_map<std::type_index, int> order;
};

// A function-local static is built on first use, so registrations in other source files work
// whatever order their static initialisers run in.
Tables& T() {
    static Tables t;
    return t;
}

}  // namespace

int ComponentRegistry::Register(std::string name, std::type_index type,
                                std::function<std::shared_ptr<Component>()> create, uint32_t hooks) {
    auto& t = T();
    t.nameByType[type] = name;
    ComponentType& entry = t.byName[name];
    entry = ComponentType{name, type, std::move(create), hooks};
    // A std::map never moves its nodes, so this pointer stays good as more types are added.
    // Registering a name again overwrites the entry in place.
    t.index[name] = &entry;
    // The count merely gives the static constant in ENGINE_COMPONENT a value to be initialised
    // with.
    return static_cast<int>(t.byName.size());
}

const ComponentType* ComponentRegistry::Find(const std::string& name) {
    auto& t = T();
    auto it = t.index.find(name);
    return it == t.index.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    auto& t = T();
    auto it = t.nameByType.find(type);
    return it == t.nameByType.end() ? nullptr : Find(it->second);
}

std::string ComponentRegistry::NameOf(const Component& component) {
    return NameOf(typeid(component));
}

std::string ComponentRegistry::NameOf(std::type_index type) {
    auto& t = T();
    auto it = t.nameByType.find(type);
    return it == t.nameByType.end() ? std::string() : it->second;
}

Ref<Component> ComponentRegistry::Create(SceneObject& object, const std::string& name) {
    const ComponentType* type = Find(name);
    if (!type) {
        Log::Error("Component type '" + name + "' is not registered (object '" + object.Name() + "')");
        return {};
    }
    // The transform types skip the factory: a Transform request returns the one the object already
    // has, and a RectTransform goes through the object's typed AddComponent.
    if (type->type == typeid(Transform)) return Ref<Component>(&object.GetTransform());
    if (type->type == typeid(RectTransform)) return object.AddComponent<RectTransform>();
    return object.AddComponent(type->create(), type->hooks);
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, _] : T().byName) out.push_back(name);
    return out;
}

int ComponentRegistry::SetExecutionOrder(std::type_index type, int order) {
    T().order[type] = order;
    return order;
}

int ComponentRegistry::ExecutionOrderOf(std::type_index type) {
    auto& t = T();
    // Skips the hash lookup when no order was ever set; Lifecycle asks for each component it
    // attaches.
    if (t.order.empty()) return 0;
    auto it = t.order.find(type);
    return it == t.order.end() ? 0 : it->second;
}

ENGINE_COMPONENT(Transform, "engine::Transform");
ENGINE_COMPONENT(RectTransform, "engine::RectTransform");

}  // namespace engine
