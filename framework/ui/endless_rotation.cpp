/*
 * Turns an object by a precomputed rotation on each update.
 */
#include "framework/ui/endless_rotation.h"

#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"

namespace Zell {

void EndlessRotation::Fields(engine::FieldVisitor& v) {
    v("current_speed", current_speed);
}

void EndlessRotation::Awake() {
    set_speed(current_speed);
}

// Keeps the speed and its quaternion in step; writing `current_speed` directly leaves the rotation
// unchanged.
void EndlessRotation::set_speed(engine::Vector3 value) {
    current_speed = value;
    rotate_per_frame = engine::Quat::Euler(value);
}

// No frame time enters here, so the turning rate follows the frame rate.
void EndlessRotation::Update() {
    auto& t = GetTransform();
    t.SetLocalRotation(t.LocalRotation() * rotate_per_frame);
}

ENGINE_COMPONENT(EndlessRotation, "Zell::EndlessRotation");

}  // namespace Zell
