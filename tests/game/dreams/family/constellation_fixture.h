#pragma once
// Zinnie's star dream entered from the shipped data, and a finger that draws
// from star to star as a child would: pressed on the first, moved through
// points on the way, lifted or held at the end.
#include <vector>

#include "engine/render/camera.h"
#include "game/dreams/family/constellation.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace familytest {

class ConstellationTest : public FamilyDreamTest {
protected:
    ZinniGalaxyController& Step() {
        auto step = MissionController::Instance->m_Sequence.at(0).As<ZinniGalaxyController>();
        if (!step) throw std::runtime_error("no galaxy step");
        return *step;
    }
    std::vector<engine::Ref<ConstellationStar>>& Stars() { return Step().Current()->stars; }
    static engine::Vector2 Screen(engine::Vector3 world) {
        const auto s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Through the stars of the current constellation in the order given.
    void Draw(const std::vector<int>& order, bool lift = true) {
        auto& stars = Stars();
        auto at = [&](int i) { return stars[static_cast<size_t>(i)]->GetTransform().Position(); };
        test::Input::Press(Screen(at(order.front())));
        StepFrames(2);
        for (size_t k = 1; k < order.size(); ++k) {
            const auto a = at(order[k - 1]), b = at(order[k]);
            for (int s = 1; s <= 4; ++s) {
                const float t = static_cast<float>(s) / 4;
                test::Input::MoveTo(Screen(a + (b - a) * t));
                StepFrames(1);
            }
            StepFrames(1);
        }
        if (lift) {
            test::Input::Release(Screen(at(order.back())));
            StepFrames(2);
        }
    }
    // The constellation's glide has ended and its ends glow.
    void WaitForGlide() { RunFor(ZinniGalaxyController::kGlide + 0.1f); }
};

}  // namespace familytest
