#pragma once
// Authoring helpers for the kitchen dream's hiding places, called by hand
// while a scene is laid out (nothing in play calls them). A place box is a
// rectangle of four corner markers; its points are spread along its middle
// line, one hiding place each.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class SceneObject;
}

class SinkPlaces : public engine::Behaviour {
public:
    // Four empty children "upR", "upL", "downR", "downL" at local (±1, ±1, 0).
    static void CreateFlags(engine::SceneObject& box);
    // placeCount objects "Point" beside the box (under its parent), evenly
    // across its width at half its height; none without the four corners.
    static std::vector<engine::Ref<engine::SceneObject>> CreatePoints(engine::SceneObject& box, int placeCount);
    // Destroys every child of the box at once.
    static void ClearObjects(engine::SceneObject& box);

    void Fields(engine::FieldVisitor& v) override;

    int placeCount = 3;
};

// Marks an object as a place box in the scene.
class SinkFlagBox : public engine::Behaviour {};
