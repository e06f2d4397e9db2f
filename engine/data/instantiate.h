#pragma once
// Copies of objects and templates: the hierarchy with its components and
// their declared field values. References inside the original (to its
// objects and components) point to the copy's own; references outside stay.
// The copy keeps the active flags and local placement; active parts get
// Awake/OnEnable inside the call. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/math/quat.h"
#include "engine/math/vector.h"

namespace engine {

class Template;
class Transform;

Ref<SceneObject> Instantiate(const SceneObject& original, Transform* parent = nullptr,
                             bool worldPositionStays = false);
Ref<SceneObject> Instantiate(const Template& original, Transform* parent = nullptr,
                             bool worldPositionStays = false);
// Placed at the world position and rotation.
Ref<SceneObject> Instantiate(const SceneObject& original, Vector3 position, Quat rotation,
                             Transform* parent = nullptr);
Ref<SceneObject> Instantiate(const Template& original, Vector3 position, Quat rotation,
                             Transform* parent = nullptr);

namespace data {
using ObjectFactory = std::function<std::shared_ptr<SceneObject>(const std::string& name)>;
// A copy of the template under `parent` (or as a root) whose objects `make`
// creates; nothing is woken: builders place templates inside their deferral.
std::shared_ptr<SceneObject> CopyTemplate(const Template& original, SceneObject* parent, const ObjectFactory& make);

// The copy's counterpart of `component` (same position among the components).
Ref<Component> CounterpartOf(const SceneObject& original, const SceneObject& copy,
                             const Component& component);
}  // namespace data

// Copies the component's object; returns the copy's matching component.
template <class T>
requires std::is_base_of_v<Component, T> Ref<T> Instantiate(const T& original, Transform* parent = nullptr,
                                                            bool worldPositionStays = false) {
    Ref<SceneObject> copy = Instantiate(original.GetSceneObject(), parent, worldPositionStays);
    return data::CounterpartOf(original.GetSceneObject(), *copy, original).template As<T>();
}
template <class T>
requires std::is_base_of_v<Component, T> Ref<T> Instantiate(const T& original, Vector3 position,
                                                            Quat rotation, Transform* parent = nullptr) {
    Ref<SceneObject> copy = Instantiate(original.GetSceneObject(), position, rotation, parent);
    return data::CounterpartOf(original.GetSceneObject(), *copy, original).template As<T>();
}

}  // namespace engine
