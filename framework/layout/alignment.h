/*
 * Declares two components with the same life cycle, each with its own alignment kinds and fields
 * that are read when SetAlignment runs. Changing a field later moves nothing until SetAlignment is
 * called again. The static methods hold the arithmetic and work without an instance.
 */
#pragma once
// Pins a world object to an edge or the centre of the camera's view, or of the
// device's safe area; applied once, at creation or before the first frame.
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/render/camera.h"

namespace Zell {

class Alignment : public engine::Behaviour {
public:
    // With none, the default on both axes, CalculatePosition leaves that coordinate alone. Only
    // this class has centerRelative.
    ENGINE_NESTED_ENUM(vAlignment, (none, 0), (top, 1), (center, 2), (bottom, 3), (centerRelative, 4))
    ENGINE_NESTED_ENUM(hAlignment, (none, 0), (left, 1), (center, 2), (right, 3), (centerRelative, 4))

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    void SetAlignment();
    // Retired: turns the current placement into relative offsets.
    void GetRelativePosition();

    // Returns the new position and moves nothing itself.
    static engine::Vector3 CalculatePosition(engine::Vector3 current, const engine::Camera& camera,
                                             hAlignment horizontal, vAlignment vertical, float xOffset,
                                             float yOffset);
    static engine::Vector2 CalculateOffsetForPosition(engine::Vector3 position, const engine::Camera& camera,
                                                      hAlignment horizontal, vAlignment vertical);

    // True applies the alignment in Awake, false in Start.
    bool awakeApply = true;
    // Makes SetAlignment treat both axes as centerRelative, whatever the two kinds say.
    bool relative = false;
    vAlignment vAlign = vAlignment::none;
    hAlignment hAlign = hAlignment::none;
    // World units, or a fraction of half the view for centerRelative.
    float xOffset = 0;
    float yOffset = 0;
};

namespace Utility {

class SafeAreaAlignment : public engine::Behaviour {
public:
    // A separate type from Alignment's enum, so values of the two can't be mixed without a cast.
    ENGINE_NESTED_ENUM(vAlignment, (none, 0), (top, 1), (center, 2), (bottom, 3))
    ENGINE_NESTED_ENUM(hAlignment, (none, 0), (left, 1), (center, 2), (right, 3))

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    void SetAlignment();

    static engine::Vector3 CalculatePosition(engine::Vector3 current, const engine::Camera& camera,
                                             hAlignment horizontal, vAlignment vertical, float xOffset,
                                             float yOffset, bool relativeSafeArea);
    // Always against the camera's view.
    static engine::Vector2 CalculateOffsetForPosition(engine::Vector3 position, const engine::Camera& camera,
                                                      hAlignment horizontal, vAlignment vertical);

    bool awakeApply = true;
    // False measures from the whole camera view instead.
    bool relativeSafeArea = true;
    vAlignment vAlign = vAlignment::none;
    hAlignment hAlign = hAlignment::none;
    float xOffset = 0;
    float yOffset = 0;
};

}  // namespace Utility
}  // namespace Zell
