#pragma once
// What Mom's kitchen pieces share: waits in real time hosted by the waiting
// component (they run on through a pause, when tweens stand still, and stop
// with their host), and the wish cloud of the scene, which a kitchen may lack.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/routine/routine_handle.h"
#include "engine/scene/scene.h"

namespace Kitchen {

engine::RoutineHandle AfterRealtime(engine::Behaviour& host, float seconds, std::function<void()> call);

// The cloud shows that icon, popping up first when hidden; a missing icon is
// logged, not thrown.
void CloudShow(int group, int element);
// Only the icon changes.
void CloudElement(int group, int element);
void CloudHide();

// Callbacks that another object keeps (a clip event, a door, an event list)
// hold their component weakly, so the two do not keep each other alive; a
// locked reference is unset once the component is gone.
template <class T>
std::weak_ptr<T> Weak(T& component) {
    return engine::Ref<T>(&component).Shared();
}
template <class T>
engine::Ref<T> Lock(const std::weak_ptr<T>& weak) {
    return engine::Ref<T>(weak.lock());
}

// A step's static instance, or, before the step's object has ever been
// active (or after it died), the first such component of the active scene,
// inactive objects included; none when the scene holds none.
template <class T>
engine::Ref<T> StepInstance(engine::Ref<T>& instance) {
    if (instance) return instance;
    for (const auto& root : engine::SceneManager::ActiveScene().GetRootObjects())
        if (root)
            if (auto found = root->GetComponentInChildren<T>(true)) return instance = found;
    return {};
}

}  // namespace Kitchen
