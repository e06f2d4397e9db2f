#pragma once
// Hook deferral for builders (scene files, scene builders, Instantiate):
//
//   {
//       engine::HookDeferral defer;
//       ... create objects, AddComponent, SetActive, set fields ...
//   }
//   engine::Lifecycle::Awaken(roots);   // Awake/OnEnable in pre-order, file order
//
// While a deferral is alive, creating objects, AddComponent, SetActive(true),
// SetEnabled(true) and re-parenting run no Awake/OnEnable (deactivation still
// runs OnDisable for components that had OnEnable).
#include <exception>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace engine {

class Component;
class SceneObject;

class HookDeferral {
public:
    HookDeferral();
    ~HookDeferral();
    HookDeferral(const HookDeferral&) = delete;
    HookDeferral& operator=(const HookDeferral&) = delete;
    static bool Active();
};

struct Lifecycle {
    // Runs Awake/OnEnable for every object of the roots' subtrees that is active
    // in the hierarchy, object by object in pre-order, components in order.
    static void Awaken(const std::vector<SceneObject*>& roots);
    static void Awaken(SceneObject& root);

    // Engine-internal.
    static void Attach(SceneObject& object, Component& component, uint32_t hookMask);
    static void SyncActivate(SceneObject& object);
    static void SyncDeactivate(SceneObject& object);
    static void RefreshActiveInHierarchy(SceneObject& object);
    static void ComponentEnabledChanged(Component& component, bool enabled);
    static void MarkSubtreePendingDestroy(SceneObject& object);
    // OnDisable pass then OnDestroy pass over the subtree, then release from the hierarchy.
    static void DestroyObjectNow(SceneObject& object);
    static void DestroyComponentNow(Component& component);
    // Destroys several roots with one OnDisable pass over all of them, then one OnDestroy pass.
    static void DestroyRootsNow(const std::vector<SceneObject*>& roots);
};

// Runs an engine-to-game callback: an exception is logged at exception level and the caller goes on.
// `what` names the callback's kind in the line for exceptions of unknown type.
template <class F>
void Guarded(F&& fn, const char* what = "a callback") {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Error(std::string("Unknown exception in ") + what);
    }
}

}  // namespace engine
