// GrandPa's shipped quest played headless with a finger: the tubes where the
// shuffle hid them, the jars, the blots, a frame and the switch, into his
// sleep scene with the flag saved.
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/sprite_renderer.h"
#include "game/widgets/draw_erase_mask.h"
#include "tests/game/quests/grandpa/grandpa_fixture.h"

namespace {

using PositionType = InteractiveObjectPosition::PositionType;

class GrandpaQuestTest : public grandpatest::GrandpaSceneTest {};

TEST_F(GrandpaQuestTest, FromTheTubesToGrandPasBed) {
    log().ExpectNoErrors();
    ToSearch();
    // The tubes, a locker opened first where one hides inside.
    for (auto& tube : std::vector<engine::Ref<Tube>>(Search().m_Tubes)) {
        const engine::Vector3 at = tube->GetTransform().Position();
        if (tube->TypePosition() == PositionType::InNightstand)
            Tap(at.x > 0 ? "/NightstandDoor" : "/CupboardDoor");
        Tap("/Tubes/" + tube->Name());
        ASSERT_FALSE(tube->NeedCollect()) << tube->Name();
    }
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 1; }, 5));

    // Nine brushes.
    RunFor(0.5f);
    for (const char* jar : {"/Jars/J1", "/Jars/J2", "/Jars/J3"})
        for (int i = 0; i < 3; ++i) {
            Tap(jar);
            RunFor(0.3f);
        }
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 2; }, 8));

    // The blots, once the rag is in.
    ASSERT_TRUE(RunUntil([&] { return Cleaning().CanMove(); }, 4));
    for (auto& blot : std::vector<engine::Ref<engine::SpriteRenderer>>(Cleaning().m_SpritesBlot))
        for (int pass = 0; pass < 3 && StepIndex() == 2; ++pass) Wipe(*blot);
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 3; }, 1));

    // A frame, then into his hand and to bed.
    RunFor(3.1f);
    TapUi(Find("/Canvas/Frames/FrameWood"));
    RunFor(1.1f);
    TapUi(Find("/Canvas/Confirm"));
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 4; }, 20));
    EXPECT_EQ(store->Saved().at("GrandpaSleep"), engine::StoreValue::Int(1));
    Tap("/Switch");
    ASSERT_TRUE(ReachScene("GranddadSleep", 8));
}

TEST_F(GrandpaQuestTest, TheBackKeyLeavesForTheMap) {
    Enter(Zell::Scenes::GranddadQuest);
    test::Input::Back();
    ASSERT_TRUE(ReachScene("Map", 5));
}

}  // namespace
