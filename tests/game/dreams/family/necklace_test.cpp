// The necklace and its photo on the shipped scene: which rope places a bead
// count uses, threading in selection order, the indicator taps, the beads
// offered without the bead dream, and the photo record with its wrapping key.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/formats/base64.h"
#include "engine/store/key_value_store.h"
#include "framework/core/buffer_manager.h"
#include "game/dreams/family/beads.h"
#include "game/dreams/family/necklace.h"
#include "game/dreams/family/photo_creator.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"
#include "engine/runtime/runtime.h"

namespace {

using Dreams::GrandMa::CollectNecklace;
using Dreams::GrandMa::PhotoCreator;

// Both accessors dereference whatever GetMission returns, so a test has to enter the necklace
// scene before it calls them.
class NecklaceTest : public familytest::FamilyDreamTest {
protected:
    CollectNecklace& Necklace() { return *MissionController::Instance->GetMission<CollectNecklace>(); }
    PhotoCreator& Photo() { return *MissionController::Instance->GetMission<PhotoCreator>(); }
    // Reads the ring's own active flag, which is how these tests tell a place that is still marked
    // from one that has taken its bead.
    static bool Marked(const engine::Ref<Dreams::GrandMa::BeadUI>& place) {
        return place->Indicator->GetSceneObject().ActiveSelf();
    }
};

// The rope has places 0 to 13 and the beads sit two apart around place 7, so n beads start at 7 -
// (n - 1): five start at 3 and end at 11, six start at 2 and end at 12. Nine would start at -1, so
// the count is capped and gives the same places as seven.
TEST(NecklacePlaces, EachBeadCountTakesTheMiddleOfTheRope) {
    const std::vector<std::pair<int, std::vector<int>>> cases = {
        {5, {3, 5, 7, 9, 11}}, {7, {1, 3, 5, 7, 9, 11, 13}}, {6, {2, 4, 6, 8, 10, 12}},
        {3, {5, 7, 9}},        {1, {7}},                     {0, {}},
        {9, {1, 3, 5, 7, 9, 11, 13}},
    };
    for (const auto& [beads, places] : cases) EXPECT_EQ(CollectNecklace::PlacesFor(beads), places) << beads;
}

TEST_F(NecklaceTest, BeadsAreThreadedOntoTheSelectedPlaceAndTheSelectionReturnsToTheFirstGap) {
    // The beads are put in the buffer before the scene is entered, because the step builds its
    // scroll items from them on the way in. Kind 1 appears twice on purpose: equal beads must stay
    // separate items, in the buffer's order.
    Zell::BufferManager::SetVar(Dreams::GrandMa::CollectBeads::kBufferKey, std::vector<int>{2, 0, 1, 3, 1});
    Enter(Zell::Scenes::GrandMaNecklace);
    auto& step = Necklace();
    const auto& items = step.ScrollItems();
    ASSERT_EQ(items.size(), 5u);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->BeadUI->IndexImage, (std::vector<int>{2, 0, 1, 3, 1})[i]) << "item " << i;
    // Five beads use places 3, 5, 7, 9 and 11, and the other nine of the fourteen must be hidden.
    for (int p = 0; p < 14; ++p)
        EXPECT_EQ(step.m_BeadsUIList[p]->GetSceneObject().ActiveSelf(), p >= 3 && p <= 11 && p % 2 == 1) << p;
    // This list holds just the places in use, and Index() counts within it, not along the whole
    // rope: places[3] is rope place 9.
    const auto& places = step.BeadsUIInGame();
    EXPECT_EQ(step.Index(), 0);

    // A click threads the bead onto the selected place. Item 0 is of kind 2, so place 0 shows
    // image 2, loses its ring, and the selection moves on to 1.
    step.OnScrollItemClick(items[0].Get());
    EXPECT_EQ(places[0]->IndexImage, 2);
    EXPECT_FALSE(Marked(places[0]));
    EXPECT_EQ(step.Index(), 1);
    // The fourth place chosen by its ring takes the next bead; then the first gap again.
    step.RopeIndicatorClick(places[3].Get());
    EXPECT_EQ(step.Index(), 3);
    step.RopeIndicatorClick(places[3].Get());
    EXPECT_EQ(step.Index(), 3) << "the selected ring again changes nothing";
    // Item 1 lands on the chosen place 3, leaving 1, 2 and 4 empty. The selection then goes back
    // to 1, the first gap, and not on to 4.
    step.OnScrollItemClick(items[1].Get());
    EXPECT_EQ(places[3]->IndexImage, 0);
    EXPECT_FALSE(items[1]->GetSceneObject().ActiveSelf());
    EXPECT_EQ(step.Index(), 1);
    // The last three beads, of kinds 1, 3 and 1, fill gaps 1, 2 and 4 in that order, stepping over
    // place 3, which is already taken.
    for (int i : {2, 3, 4}) step.OnScrollItemClick(items[i].Get());
    EXPECT_EQ(places[1]->IndexImage, 1);
    EXPECT_EQ(places[2]->IndexImage, 3);
    EXPECT_EQ(places[4]->IndexImage, 1);
    EXPECT_TRUE(step.Completing());
    // The wait has to cover the turn of the rope as well as the 2 s after it, since IsEnd turns
    // true only then, later than Completing.
    RunFor(3.2f);
    EXPECT_TRUE(step.IsEnd()) << "2 s after the rope turned";
    EXPECT_EQ(Zell::BufferManager::GetVar<std::vector<int>>(Dreams::GrandMa::CollectBeads::kBufferKey).size(), 5u)
        << "the beads stay for the next visit";
}

// Nothing is put in the buffer here, so the step has to offer beads of its own. The test pins
// their number and the range of kinds 0 to 3, not which kinds come up.
TEST_F(NecklaceTest, WithoutTheBeadDreamSevenBeadsOfTheFirstFourKindsAreOffered) {
    Enter(Zell::Scenes::GrandMaNecklace);
    auto& step = Necklace();
    ASSERT_EQ(step.ScrollItems().size(), 7u);
    for (auto& item : step.ScrollItems()) {
        EXPECT_GE(item->BeadUI->IndexImage, 0);
        EXPECT_LE(item->BeadUI->IndexImage, 3);
    }
    EXPECT_EQ(step.BeadsUIInGame().size(), 7u);
}

// The stored number is that of the last key used, counted from 1: no number leads to item_1, 1
// leads to item_2, and 3 wraps round to item_1.
TEST_F(NecklaceTest, APhotoIsStoredUnderTheNextKeyAndTheKeysWrap) {
    std::ifstream file(engine::DefaultDataRoot().string() + "/Resources/Stickers/Bear.png", std::ios::binary);
    const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(file)), {});
    // A file that can't be opened reads as an empty vector, so this stops the test before it
    // compares records made from no picture.
    ASSERT_GT(png.size(), 8u);
    const std::string base64 = engine::base64::Encode(png);
    struct Case {
        int stored;  // -1: none
        const char* key;
        int next;
    };
    const std::vector<Case> cases = {{-1, "GrandMaNecklaceitem_1", 1}, {1, "GrandMaNecklaceitem_2", 2},
                                     {3, "GrandMaNecklaceitem_1", 1}};
    Enter(Zell::Scenes::GrandMaNecklace);
    auto& photo = Photo();
    for (const auto& c : cases) {
        // The first case needs the key to be absent, which is not the same as a stored -1.
        if (c.stored < 0)
            engine::Store().DeleteKey("GrandMaNecklacePhoto");
        else
            engine::Store().SetInt("GrandMaNecklacePhoto", c.stored);
        // Two cases write item_1, so the old record is removed first; otherwise the one left by
        // the first case could pass for the third.
        engine::Store().DeleteKey(std::string(c.key) + "Json");
        photo.Mission();
        photo.OnScreenshot(png);
        StepFrames(2);
        EXPECT_EQ(SavedString(std::string(c.key) + "Json"), "{\"m_Base64\":\"" + base64 + "\"}") << c.stored;
        EXPECT_EQ(SavedInt(std::string("ContentBook") + c.key), 1) << c.stored;
        EXPECT_EQ(SavedInt("GrandMaNecklacePhoto"), c.next) << c.stored;
    }
    // With no keys there is no next one to pick. The step must log that once, leave the number at
    // the 1 of the last case, and still go on to the panel, so the child is not stuck.
    photo.m_ContentBookKeys.clear();
    photo.Mission();
    photo.OnScreenshot(png);
    EXPECT_EQ(Lines("no content-book key"), 1);
    EXPECT_EQ(engine::Store().GetInt("GrandMaNecklacePhoto"), 1) << "nothing stored without keys";
    EXPECT_TRUE(RunUntil([] { return CongratulationsShown(); }, 8)) << "the photo still flies and the panel shows";
}

TEST_F(NecklaceTest, TheShellSlidesToItsTargetAndComesBackWhenShownAgain) {
    Enter(Zell::Scenes::GrandMaNecklace);
    auto& shell = Find("/Shell");
    // The start is kept in local coordinates and the target in world coordinates, and each later
    // check compares in the same space.
    const auto start = shell.GetTransform().LocalPosition();
    const auto target = At("/ShellTarget");
    // The second tap finds the shell already at its target and must leave it there, neither
    // sending it back nor moving it further.
    for (int tap = 0; tap < 2; ++tap) {
        TapAt("/Shell");
        RunFor(0.6f);
        EXPECT_NEAR(shell.GetTransform().Position().x, target.x, 1e-3) << "tap " << tap;
    }
    Find("/ShellTarget").GetTransform().SetPosition({target.x - 1, target.y, 0});
    // The position is checked while the shell is still hidden, so the return to the start has to
    // happen on hiding, not on the next showing. The target was moved by one unit beforehand to
    // show that the next slide does not use a remembered position.
    shell.SetActive(false);
    EXPECT_NEAR(shell.GetTransform().LocalPosition().x, start.x, 1e-3);
    shell.SetActive(true);
    TapAt("/Shell");
    RunFor(0.6f);
    EXPECT_NEAR(shell.GetTransform().Position().x, target.x - 1, 1e-3) << "the target is read again";
}

}  // namespace
