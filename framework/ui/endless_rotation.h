#pragma once
// Spins its object forever, by a fixed rotation each frame.
#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vector.h"

namespace Zell {

class EndlessRotation : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    engine::Vector3 speed() const { return current_speed; }
    // Degrees per frame about x, y and z.
    void set_speed(engine::Vector3 value);

    engine::Vector3 current_speed{0, 0, 1};
    engine::Quat rotate_per_frame = engine::Quat::Identity();
};

}  // namespace Zell
