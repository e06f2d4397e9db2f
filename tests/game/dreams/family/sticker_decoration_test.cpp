// The sticker drop area: points on its edges count as inside, points just
// beyond any edge do not, and an area without corners holds nothing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/dreams/family/sticker_decoration.h"
#include "tests/support/engine_test.h"

namespace {

using Dreams::Mother::StickerZone;
using StickerZoneTest = test::EngineTest;

// Checks InZone on a rectangle spanned by two corner transforms, first with no corners set and
// then with both. A table of points covers the middle, the corners, one point at another depth and
// a small step past each side.
TEST_F(StickerZoneTest, EdgesCountInsideAndJustBeyondIsOutside) {
    auto zone = engine::SceneObject::Create("Zone")->AddComponent<StickerZone>();
    EXPECT_FALSE(zone->InZone({0, 0, 0})) << "no corners, no area";
    auto lt = engine::SceneObject::Create("LeftTop");
    auto rb = engine::SceneObject::Create("RightBot");
    lt->GetTransform().SetPosition({-2, 1, 0});
    rb->GetTransform().SetPosition({3, -1, 0});
    zone->LeftTop = engine::Ref<engine::Transform>(&lt->GetTransform());
    zone->RightBot = engine::Ref<engine::Transform>(&rb->GetTransform());
    struct Case {
        engine::Vector3 point;
        bool inside;
    };
    // The corners span x from -2 to 3 and y from -1 to 1. The point {0, 1, 5} lies on the top edge
    // and still counts, so z plays no part. Each miss is 0.01 past a single side.
    const std::vector<Case> cases = {
        {{0, 0, 0}, true},      {{-2, 1, 0}, true},      {{3, -1, 0}, true},     {{-2, -1, 0}, true},
        {{3, 1, 0}, true},      {{0, 1, 5}, true},       {{-2.01f, 0, 0}, false}, {{3.01f, 0, 0}, false},
        {{0, 1.01f, 0}, false}, {{0, -1.01f, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zone->InZone(c.point), c.inside) << c.point.x << ", " << c.point.y;
}

}  // namespace
