#pragma once
// The top-landing test: did the runner come down on an item's top, or run
// into its side? A 5 x 0.1 box is cast straight down from the runner's feet
// (every layer but "Ignore Raycast", triggers too, a collider overlapping the
// box at the start counting like any hit). A hit qualifies when its collider
// is a box carrying the wanted item and the hit point lies above the item's
// pivot (the point in the item's local space, normalised, points up).
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"

namespace engine::physics2d {
class BoxCollider;
}

namespace TopLanding {

// Whether one hit lands on the top of its collider's object.
bool IsTopHit(const engine::physics2d::RaycastHit& hit);
std::vector<engine::physics2d::RaycastHit> Cast(engine::Vector2 feet);

// The qualifying items in the cast's order (nearest first).
template <class T>
std::vector<engine::Ref<T>> Find(engine::Vector2 feet) {
    std::vector<engine::Ref<T>> found;
    for (const auto& hit : Cast(feet)) {
        if (!IsTopHit(hit)) continue;
        if (auto item = hit.collider->GetSceneObject().template GetComponent<T>()) found.push_back(item);
    }
    return found;
}

template <class T>
engine::Ref<T> First(engine::Vector2 feet) {
    for (const auto& hit : Cast(feet)) {
        if (!IsTopHit(hit)) continue;
        if (auto item = hit.collider->GetSceneObject().template GetComponent<T>()) return item;
    }
    return {};
}

}  // namespace TopLanding
