// The bead dream on its shipped scene: the task size read and stored, taps
// filling the slots in order, taps that find no free slot, non-bead taps,
// the types handed on in the buffer and the foam strips that follow the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "framework/core/buffer_manager.h"
#include "game/dreams/family/beads.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::GrandMa::Bead;
using Dreams::GrandMa::CollectBeads;

// Runs the shipped bead scene but replaces touch with click events, so a test picks its beads
// directly, wherever they lie. The step takes its number of slots from the store when the scene
// opens; each bead clicked fills the next slot, and the last one completes the task, which stores
// the next size and hands the bead types on through the buffer. The helpers look up the step and
// the beads in the scene now loaded, so they must be called again after every switch.
class BeadsTest : public familytest::FamilyDreamTest {
protected:
    CollectBeads& Step() {
        auto step = MissionController::Instance->m_Sequence.at(0).As<CollectBeads>();
        // Throws because a fatal test assertion cannot be used in a function that returns a value;
        // the test then fails here instead of following an empty reference.
        if (!step) throw std::runtime_error("no bead step");
        return *step;
    }
    // Every bead of the chunks laid out so far, shown or not.
    static std::vector<engine::Ref<Bead>> Beads() {
        std::vector<engine::Ref<Bead>> beads;
        for (auto& b : engine::FindObjectsOfType<Bead>(true)) beads.push_back(b);
        return beads;
    }
    // The record is typed on the base item, the form in which a click on something other than a
    // bead arrives too.
    static void Click(const engine::Ref<ActionItemBase>& item) {
        EventsContainer::OnItemClick<ActionItemBase> record;
        record.Value = item;
        EventAggregator::Invoke(record);
    }
};

TEST_F(BeadsTest, TheStoredTaskSizeSetsTheSlotsAndTheNextSizeIsStoredAtOnce) {
    struct Case {
        int stored;  // -1: nothing stored
        int slots;
        int next;
    };
    // No stored size means 5 slots and more than 7 is cut to 7. The next size is two more, again
    // up to 7: 4 gives 6, while 7 stays 7.
    const std::vector<Case> cases = {{-1, 5, 7}, {3, 3, 5}, {4, 4, 6}, {7, 7, 7}, {9, 7, 7}};
    Enter(Zell::Scenes::MainMenu);
    for (const auto& c : cases) {
        if (c.stored < 0)
            engine::Store().DeleteKey(CollectBeads::kTaskKey);
        else
            engine::Store().SetInt(CollectBeads::kTaskKey, c.stored);
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::GrandMaCollectBeads);
        ASSERT_TRUE(ReachScene("GrandMaCollectBeads", 5));
        StepFrames(2);
        EXPECT_EQ(Step().ActiveSlots(), c.slots) << "stored " << c.stored;
        // Completes the task without filling any slot, since only the stored size matters here.
        Step().Complete();
        StepFrames(2);
        EXPECT_EQ(SavedInt(CollectBeads::kTaskKey), c.next) << "stored " << c.stored;
    }
}

TEST_F(BeadsTest, BeadsTakeTheSlotsInTapOrderAndLateTapsFindNoSlot) {
    Enter(Zell::Scenes::GrandMaCollectBeads);
    auto& step = Step();
    ASSERT_EQ(step.ActiveSlots(), 5);
    auto beads = Beads();
    ASSERT_GE(beads.size(), 6u);
    Click({});  // a tap on nothing that is a bead
    EXPECT_EQ(step.BeadsCounter(), 0);
    std::vector<int> types;
    for (int i = 0; i < 6; ++i) {
        auto& bead = *beads[i];
        const auto sprite = bead.SpriteRenderer->Sprite();
        // A bead's type is the index of its sprite among the slot's images. It is read before the
        // click, and only for the five beads that will get a slot.
        const auto& images = step.m_BeadsUIList[0]->m_BeadsTypes;
        for (size_t t = 0; t < images.size(); ++t)
            if (images[t]->Sprite().Get() == sprite.Get() && i < 5) types.push_back(static_cast<int>(t));
        Click(engine::Ref<ActionItemBase>(beads[i]));
    }
    EXPECT_EQ(step.BeadsCounter(), 5) << "the sixth bead found every slot taken";
    RunFor(1);
    EXPECT_FALSE(step.InGame());
    EXPECT_TRUE(beads[5]->GetSceneObject().ActiveSelf()) << "the late bead stays on the beach";
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(step.m_BeadsUIList[i]->Active) << i;
        EXPECT_EQ(step.m_BeadsUIList[i]->IndexImage, types[i]) << "slot " << i << " shows the bead tapped " << i;
        EXPECT_FALSE(step.m_BeadsContainers[i].TempImage->ActiveSelf()) << i;
    }
    // Equal as whole lists, so the order of the taps is handed on along with the types.
    EXPECT_EQ(Zell::BufferManager::GetVar<std::vector<int>>(CollectBeads::kBufferKey), types);
    const auto lines = log().Lines();
    // Five slots this time, so the next size is 5 + 2 = 7.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "7"), 1) << "the next size logged bare";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "5"), 1) << "and the beads handed on";
    RunFor(4);
    EXPECT_TRUE(ReachScene("GrandMaNecklace", 5)) << "the step ends and the necklace follows";
}

TEST_F(BeadsTest, TheFoamTileFurthestBehindJumpsAheadOnceTheCameraIsAStripPast) {
    Enter(Zell::Scenes::GrandMaCollectBeads);
    auto& step = Step();
    auto& tiles = step.m_WaterFoam.at(0).Transforms;
    ASSERT_EQ(tiles.size(), 2u);
    const float first = tiles[0]->Position().x, second = tiles[1]->Position().x;
    auto camera = engine::Camera::Main();
    auto at = camera->GetTransform().Position();
    // 21.5 past the first tile is still short of the 21.6 at which it jumps.
    camera->GetTransform().SetPosition({first + 21.5f, at.y, at.z});
    // Called directly, so no frame runs in which the camera could be moved away from the position
    // just set.
    step.Update();
    EXPECT_FLOAT_EQ(tiles[0]->Position().x, first);
    camera->GetTransform().SetPosition({first + 21.6f, at.y, at.z});
    step.Update();
    // The jump is 43.2, twice 21.6: one length for each of the two tiles, which takes the rear one
    // past the other.
    EXPECT_FLOAT_EQ(tiles[0]->Position().x, first + 43.2f);
    EXPECT_FLOAT_EQ(tiles[1]->Position().x, second);
    EXPECT_FLOAT_EQ(step.m_WaterFoam.at(1).Transforms[0]->Position().x, first + 43.2f) << "every strip moves";
}

}  // namespace
