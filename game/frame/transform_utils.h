#pragma once
// Tween recipes with which a character takes an item into its hand, sets it
// down and makes it appear or wobble; and a kept placement of an item.
#include "engine/math/quat.h"
#include "engine/math/vector.h"

// A kept placement of an item.
class TransformContainer {
public:
    engine::Vector3 Position{0, 0, 0};
    // Euler angles in degrees.
    engine::Vector3 Rotation{0, 0, 0};
    engine::Vector3 Scale{1, 1, 1};

    TransformContainer() = default;
    TransformContainer(engine::Vector3 position, engine::Vector3 rotation, engine::Vector3 scale)
        : Position(position), Rotation(rotation), Scale(scale) {}

    // The rotation Rotation describes, as a quaternion despite the name.
    engine::Quat EulerAngles() const;
};
