// GrandMa's shipped quest played headless with a finger: the firewood, the
// photos where they were blown, each photo dragged to its page and the
// switch, into her sleep scene with the flag saved.
#include <vector>

#include "engine/core/scene_object.h"
#include "tests/game/quests/grandma/grandma_fixture.h"

namespace {

using PositionType = InteractiveObjectPosition::PositionType;

// Here the photos and the wood are tapped through the input, unlike in the fixture's shortcuts,
// which call Action directly.
class GrandmaQuestTest : public grandmatest::GrandmaSceneTest {};

TEST_F(GrandmaQuestTest, FromTheOpenWindowToGrandMasBed) {
    log().ExpectNoErrors();
    ToWood();
    for (const char* wood : {"/Woods/Wood1", "/Woods/Wood2", "/Woods/Wood3"}) Tap(wood);
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 1; }, 3));

    bool opened = false;
    // Walks a copy, so a find that changes m_Photos cannot upset the loop.
    for (auto& photo : std::vector<engine::Ref<GrandmotherPhoto>>(Photos().m_Photos)) {
        // One door covers all the photos in the nightstand, so it is tapped once, before the first
        // of them.
        if (photo->TypePosition() == PositionType::InNightstand && !opened) {
            Tap("/NightstandDoor");
            opened = true;
        }
        Tap("/Photos/" + photo->Name());
        // The find counts right at the tap; the photo's shrinking is not waited for.
        ASSERT_FALSE(photo->NeedCollect()) << photo->Name();
    }
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 2; }, 3));

    ASSERT_TRUE(RunUntil([&] { return Album().m_Photos.front()->m_CanDrag; }, 4));
    for (auto& photo : std::vector<engine::Ref<GrandmotherPhotoMinigame>>(Album().m_Photos)) {
        DragPhoto(*photo, PageOf(photo->m_Page));
        ASSERT_TRUE(photo->IsCollected()) << photo->Name();
        // Lets each photo settle in its slot before the next drag begins.
        RunFor(0.6f);
    }
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 3; }, 7));

    // She has to reach her bed first, as the switch ignores taps until then.
    ASSERT_TRUE(RunUntil([&] { return Get<GrandmotherMissionEnd>("/Steps/GrandmotherMissionEnd").NeedTapLamp(); }, 10));
    StepFrames(2);
    // at() throws if the key was never saved, which fails the test too.
    EXPECT_EQ(store->Saved().at("GrandmaSleep"), engine::StoreValue::Int(1));
    Tap("/Switch");
    ASSERT_TRUE(ReachScene("GrandmaSleep", 8));
}

TEST_F(GrandmaQuestTest, TheBackKeyLeavesForTheMap) {
    Enter(Zell::Scenes::GrandmotherQuest);
    test::Input::Back();
    ASSERT_TRUE(ReachScene("Map", 5));
}

}  // namespace
