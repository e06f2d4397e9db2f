#pragma once
// The persistent service object "ServiceContainer" and its overlay canvas
// "ServiceCanvas", on which the framework's agents live.
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {
class Template;
}  // namespace engine

namespace Zell {

class ServiceContainer {
public:
    static constexpr int kCanvasSortingOrder = 32766;

    static engine::Ref<engine::SceneObject> container();
    static engine::Ref<engine::RectTransform> canvas();

    // A new container (kept across scene loads) when it is missing or destroyed.
    static void CheckContainer();
    // The container, then a new overlay canvas under it when missing or destroyed.
    static void CheckCanvas();

    template <class T>
    static engine::Ref<T> AddComponent() {
        CheckContainer();
        return s_Container->AddComponent<T>();
    }
    template <class T>
    static engine::Ref<T> AddComponentUI() {
        CheckCanvas();
        return s_Canvas->GetSceneObject().AddComponent<T>();
    }

    // A copy of the template under the container, keeping the template's local placement.
    static engine::Ref<engine::SceneObject> Instantiate(const engine::Template& original);
    // A copy under the canvas at the template's anchored position; first child when `add_beginning`.
    static engine::Ref<engine::SceneObject> InstantiateUI(const engine::Template& original,
                                                          bool add_beginning = false);

    // Whether `obj` is the container object itself.
    static bool IsContainer(const engine::Object& obj);

private:
    static inline engine::Ref<engine::SceneObject> s_Container;
    static inline engine::Ref<engine::RectTransform> s_Canvas;
    friend struct ServiceContainerReset;
};

}  // namespace Zell
