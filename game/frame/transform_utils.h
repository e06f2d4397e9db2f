#pragma once
// Tween recipes with which a character takes an item into its hand, sets it
// down and makes it appear or wobble; and a kept placement of an item. Every
// recipe returns its tween so callers can chain callbacks.
#include <functional>
#include <optional>

#include "engine/math/quat.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class Transform;
}
class ActionItemBase;

class TransformUtils {
public:
    // Plays the heart burst at a world point after a delay (scaled time), its
    // lowest sorting order moved to the given one when there is one. The
    // particle pool installs it; without one the burst is skipped.
    using ParticlePlayer = std::function<void(engine::Vector3 at, float delay, std::optional<int> lowestOrder)>;
    static void SetParticlePlayer(ParticlePlayer player);

    // Shrinks to half the rest size, then deactivates the item.
    static engine::tween::Tween TakeItem(ActionItemBase& _ActionItemBase, float _ScaleDelay, bool _ParticleShow,
                                         float _ParticleDelay, int _ParticleOrder);
    // Onto the limb, growing to a world size of _ScaleInLimb whatever the limb's scale.
    static engine::tween::Tween ShowInLimb(ActionItemBase& item, engine::Transform& _Parent, float _ScaleDuration,
                                           float _ScaleInLimb);
    // Shrinks in the hand, then is set down (unparented) at the place; ShowInPos grows it back.
    static engine::tween::Tween PutItemToPos(ActionItemBase& item, engine::Vector3 _PutPosition,
                                             engine::Vector3 _RotationEuler, float _ScaleDelay, bool _ParticleShow,
                                             float _ParticleDelay);
    static engine::tween::Tween ShowInPos(ActionItemBase& item, float _ScaleDuration);
    static engine::tween::Tween PunchScale(ActionItemBase& m_Handler, float multiplier);
};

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
