/*
 * Registers two behaviours with the engine and implements them: one schedules the destruction of
 * its object, the other reports its object as obsolete and switches it off.
 */
#include "framework/core/utility_components.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/scene/scene.h"

namespace Zell::Utility {

ENGINE_COMPONENT(DestroyWithDelay, "Zell::Utility::DestroyWithDelay");
// OnStart is not an override of the engine's Start, so it is registered separately for scene
// events to reach it.
ENGINE_METHOD(DestroyWithDelay, OnStart);
ENGINE_COMPONENT(ObsoletedPrefabComponent, "Zell::Utility::ObsoletedPrefabComponent");

void DestroyWithDelay::OnStart() {
    // The delay counts from this call, not from the object's creation.
    engine::Destroy(GetSceneObject(), seconds);
}

void DestroyWithDelay::Fields(engine::FieldVisitor& v) {
    v("seconds", seconds);
}

void ObsoletedPrefabComponent::Fields(engine::FieldVisitor& v) {
    v("comment", comment);
}

void ObsoletedPrefabComponent::Start() {
    engine::Log::Error("Game object " + GetSceneObject().Name() + " on scene " +
                       engine::SceneManager::ActiveScene().Name() + " are obsoleted: " + comment);
    GetSceneObject().SetActive(false);
}

}  // namespace Zell::Utility
