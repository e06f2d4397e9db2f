/*
 * Casts a wide flat box down from the feet and judges single hits; the header's Find and First run
 * each hit of Cast through IsTopHit before looking for the item.
 */
#include "game/dreams/runner/top_landing.h"

#include "engine/core/transform.h"
#include "engine/physics2d/collider.h"

namespace TopLanding {

std::vector<engine::physics2d::RaycastHit> Cast(engine::Vector2 feet) {
    return engine::physics2d::Physics::BoxCastAll(feet, {5, 0.1f}, 0, {0, -1}, engine::physics2d::Physics::kInfinity,
                                                  engine::physics2d::Physics::DefaultQueryMask());
}

bool IsTopHit(const engine::physics2d::RaycastHit& hit) {
    if (!hit.collider || !hit.transform) return false;
    if (!dynamic_cast<const engine::physics2d::BoxCollider*>(hit.collider.Get())) return false;
    // Only the sign of the local y matters: (2, 0.1) passes although it lies far to the side,
    // while a point level with the pivot gives 0 and fails.
    const engine::Vector3 local = hit.transform->InverseTransformPoint(engine::Vector3(hit.point)).Normalized();
    return engine::Vector3::Dot(local, {0, 1, 0}) > 0;
}

}  // namespace TopLanding
