/*
 * Turns a rectangle in the world into one unbroken zigzag drag in screen points, row by row from
 * the bottom up, and steps frames to play it.
 */
#include "tests/game/dreams/family/family_fixture.h"

#include <vector>

#include "engine/render/camera.h"

namespace familytest {

void FamilyDreamTest::Rub(engine::Vector3 c, float w, float h, float stepSize) {
    auto camera = engine::Camera::Main();
    ASSERT_TRUE(camera);
    std::vector<engine::Vector2> path;
    bool back = false;
    // The extra 0.01 keeps the last row despite rounding: h = 1 with a step of 0.25 gives five
    // rows.
    for (float y = -h / 2; y <= h / 2 + 0.01f; y += stepSize, back = !back)
        for (float x = -w / 2; x <= w / 2 + 0.01f; x += stepSize) {
            const auto s = camera->WorldToScreenPoint({c.x + (back ? -x : x), c.y + y, 0});
            path.push_back({s.x, s.y});
        }
    // Ends away from where it began, so the release is no tap.
    const auto far = camera->WorldToScreenPoint({c.x + w, c.y + h, 0});
    path.push_back({far.x, far.y});
    test::Input::Drag(path);
    StepFrames(static_cast<int>(path.size()) + 2);
}

}  // namespace familytest
