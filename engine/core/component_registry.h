#pragma once
// Component types by name, for scene files and templates:
//
//   ENGINE_COMPONENT(Zell::Alignment, "Zell::Alignment")      // in one .cpp, namespace scope
//   ENGINE_EXECUTION_ORDER(Zell::SmartAspectRatio, -50)
//
// The engine, framework and game are object libraries, so these static
// registrations always reach the program.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<Component>()> create;
    uint32_t hooks = 0;
};

class ComponentRegistry {
public:
    static int Register(std::string name, std::type_index type,
                        std::function<std::shared_ptr<Component>()> create, uint32_t hooks);
    template <class T>
    static int Register(std::string name) {
        return Register(
            std::move(name), typeid(T), [] { return std::shared_ptr<Component>(std::make_shared<T>()); },
            HookMaskOf<T>());
    }
    static const ComponentType* Find(const std::string& name);
    static const ComponentType* Find(std::type_index type);
    // Registered name of the component's type; "" when it has none.
    static std::string NameOf(const Component& component);
    static std::string NameOf(std::type_index type);
    // Adds a component of the named type (hooks as AddComponent). Unknown name:
    // error log, unset Ref. "engine::Transform" gives the existing transform and
    // "engine::RectTransform" turns it into a rect transform.
    static Ref<Component> Create(SceneObject& object, const std::string& name);
    static std::vector<std::string> Names();

    static int SetExecutionOrder(std::type_index type, int order);
    // 0 unless set.
    static int ExecutionOrderOf(std::type_index type);
};

}  // namespace engine

#define ENGINE_REGISTRY_CAT2(a, b) a##b
#define ENGINE_REGISTRY_CAT(a, b) ENGINE_REGISTRY_CAT2(a, b)
#define ENGINE_COMPONENT(Type, Name)                                                       \
    [[maybe_unused]] static const int ENGINE_REGISTRY_CAT(engineComponent_, __COUNTER__) = \
        ::engine::ComponentRegistry::Register<Type>(Name)
#define ENGINE_EXECUTION_ORDER(Type, Order)                                                     \
    [[maybe_unused]] static const int ENGINE_REGISTRY_CAT(engineExecutionOrder_, __COUNTER__) = \
        ::engine::ComponentRegistry::SetExecutionOrder(typeid(Type), Order)
