/*
 * Gives components guarded access to their owning object and lets behaviours start and stop
 * routines. The owner pointer is the shared state: the throwing getters, the activity test and
 * StartCoroutine all depend on it. Enabled changes go to Lifecycle, and routine calls go to
 * RoutineScheduler once the checks here have passed.
 */
#include "engine/core/component.h"

#include "engine/base/log.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/object_lists.h"
#include "engine/routine/scheduler.h"

namespace engine {

Component::Component() = default;
// Takes the raw pointer out of the engine's lists, which do not own the component.
Component::~Component() { detail::ForgetComponent(this); }

SceneObject& Component::GetSceneObject() const {
    // No owner has two causes, told apart by the exception: the component was destructed, or it
    // was never attached to an object.
    if (!m_Object) {
        if (IsDestructed()) ThrowDestroyed(*this);
        ThrowReferenceNotSet();
    }
    return *m_Object;
}

Transform& Component::GetTransform() const {
    return GetSceneObject().GetTransform();
}

bool Component::CompareTag(const std::string& tag) const {
    return GetSceneObject().CompareTag(tag);
}

void Component::SetEnabledFlag(bool enabled) {
    // Setting the same value again must not run OnEnable or OnDisable a second time.
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    Lifecycle::ComponentEnabledChanged(*this, enabled);
}

bool Behaviour::IsActiveAndEnabled() const {
    SceneObject* o = SceneObjectOrNull();
    return o && Enabled() && o->ActiveInHierarchy();
}

RoutineHandle Behaviour::StartCoroutine(std::shared_ptr<IEnumerator> routine) {
    if (!routine) {
        Log::Error("StartCoroutine: the routine is null");
        return {};
    }
    SceneObject* o = SceneObjectOrNull();
    // The owner is tested first because the inactive message below uses its name.
    if (!o || IsDestroyed()) {
        Log::Error("StartCoroutine: " + Name() + " has been destroyed");
        return {};
    }
    if (!IsActiveAndEnabled()) {
        Log::Error("StartCoroutine: " + o->Name() + " is inactive");
        return {};
    }
    return RoutineScheduler::Start(*this, std::move(routine));
}

RoutineHandle Behaviour::StartCoroutine(Routine&& routine) {
    return StartCoroutine(std::shared_ptr<IEnumerator>(std::make_shared<Routine>(std::move(routine))));
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
    RoutineScheduler::Stop(handle);
}

void Behaviour::StopCoroutine(const IEnumerator& routine) {
    RoutineScheduler::Stop(*this, routine);
}

void Behaviour::StopAllCoroutines() {
    RoutineScheduler::StopAll(*this);
}

bool RoutineHandle::IsRunning() const {
    return RoutineScheduler::IsRunning(*this);
}

}  // namespace engine
