// GrandMa's shipped bead dream played headless: she walks the beach, the
// beads on screen are tapped as a child would, five fill the slots, the next
// task size is saved and the necklace dream follows with those beads.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "framework/core/buffer_manager.h"
#include "game/dreams/family/beads.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::GrandMa::Bead;
using Dreams::GrandMa::CollectBeads;
using BeadDreamTest = familytest::FamilyDreamTest;

TEST_F(BeadDreamTest, FiveBeadsTappedOnTheBeachFillTheTaskAndTheNecklaceFollows) {
    Enter(Zell::Scenes::GrandMaCollectBeads);
    auto step = MissionController::Instance->m_Sequence.at(0).As<CollectBeads>();
    ASSERT_TRUE(step);
    auto camera = engine::Camera::Main();
    const float startX = camera->GetTransform().Position().x;
    float played = 0;
    while (step->InGame() && played < 60) {
        // The nearest untapped bead well inside the view.
        const float cx = camera->GetTransform().Position().x;
        engine::Ref<Bead> next;
        for (auto& b : engine::FindObjectsOfType<Bead>()) {
            const float x = b->GetTransform().Position().x;
            if (b->clicked || x < cx - 6 || x > cx + 7) continue;
            if (!next || x < next->GetTransform().Position().x) next = b;
        }
        if (next) TapAt(next->GetTransform().Position());
        RunFor(0.5f);
        played += 0.5f;
    }
    ASSERT_FALSE(step->InGame()) << "the task was filled";
    EXPECT_GT(camera->GetTransform().Position().x, startX) << "the camera followed her walk";
    StepFrames(2);
    EXPECT_EQ(SavedInt("BeadsCollectNumberTask"), 7);
    EXPECT_EQ(Zell::BufferManager::GetVar<std::vector<int>>("GrandMaCollectedBeads").size(), 5u);
    EXPECT_TRUE(ReachScene("GrandMaNecklace", 8));
}

}  // namespace
