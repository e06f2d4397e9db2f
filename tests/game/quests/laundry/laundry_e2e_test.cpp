// Mom's shipped laundry played headless with a finger, from the shirt ring
// to the light switch: the thread behind its door, a seam round the holes,
// the machine set as its cloud wishes, the wash, the ironing rubbed away,
// the shirt on its hanger, no sleep flag, and her kitchen next.
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "game/frame/items.h"
#include "game/widgets/draw_erase_mask.h"
#include "game/widgets/small_widgets.h"
#include "tests/game/quests/laundry/laundry_fixture.h"

namespace {

class LaundryQuestTest : public laundrytest::LaundrySceneTest {};

TEST_F(LaundryQuestTest, FromTheShirtRingToMomsKitchen) {
    log().ExpectNoErrors();
    engine::Random::Seed(7);
    ToTheSearch();
    // The shirt moves to the drum and out again: its paths change on the way.
    auto& shirt = Find("/Shirt");
    auto& patch = Find("/Shirt/Shirt0/Patch");
    auto& hole = Find("/Shirt/Shirt0/Hole");
    auto& hanger = Find("/Shirt/Shirt0/Hanger");

    // The thread, behind its locker door, then a seam once round the ring.
    OpenThreadLocker();
    Tap("/Thread");
    auto& cloth = Find(std::string(SEW) + "/Cloth0").GetTransform();
    ASSERT_TRUE(RunUntil([&] { return cloth.LocalScale().x >= 1.499f; }, 5));
    SewRound(3, -1);
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 2; }, 4));
    EXPECT_TRUE(patch.ActiveSelf());
    EXPECT_FALSE(hole.ActiveSelf());

    // The machine as the cloud wishes: programme, dial, power; then the wash.
    auto& panel = Panel();
    ASSERT_TRUE(RunUntil([&] { return Find(WASH).ActiveSelf(); }, 8));
    for (int i = 0; i < static_cast<int>(panel.WishedProgramme()); ++i) Tap(std::string(WASH) + "/Right");
    ASSERT_EQ(panel.State(), WashMinigame::MiniGameState::ClothType);
    while (panel.Dial() != panel.WishedDial()) Tap(std::string(WASH) + "/Dial");
    Tap(std::string(WASH) + "/Power");
    EXPECT_TRUE(panel.isComplete);
    EXPECT_EQ(shirt.GetTransform().Parent(), &Find("/WashMachine/Drum").GetTransform());
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 3; }, 14));

    // The iron, and the crumples rubbed away.
    auto& iron = Get<InteractableObject>("/Iron");
    ASSERT_TRUE(RunUntil([&] { return iron.clickAllowed; }, 8));
    Tap("/Iron");
    ASSERT_TRUE(Find(IRONING).ActiveSelf());
    auto& crumpled = Get<engine::SpriteRenderer>(std::string(IRONING) + "/Cloth0");
    for (int pass = 0; pass < 4 && patch.ActiveSelf(); ++pass) Wipe(crumpled);
    EXPECT_FALSE(patch.ActiveSelf()) << "the ironed shirt hides its patch";

    // The hanger, the switch and the kitchen.
    auto& lightSwitch = Get<ActionItemBase>("/Switch");
    ASSERT_TRUE(RunUntil([&] { return lightSwitch.clickAllowed; }, 20));
    EXPECT_FALSE(Find(IRONING).ActiveSelf());
    EXPECT_TRUE(hanger.ActiveSelf());
    EXPECT_LT((shirt.GetTransform().Position() - Find("/Marks/ShirtOnTheHanger").GetTransform().Position())
                  .Magnitude(),
              0.01f);
    Tap("/Switch");
    RunFor(2.4f);
    EXPECT_EQ(Active(), "MotherWashingRoomQuest") << "1.5 s after the light has dimmed, not at the tap";
    ASSERT_TRUE(ReachScene("MotherKitchenRoomQuest", 8));
    EXPECT_EQ(store->Saved().count("MomSleep"), 0u);
    EXPECT_EQ(Lines("Все миссии завершены."), 1);
}

TEST_F(LaundryQuestTest, TheMapsMomOpensTheLaundryAndItsBackKeyLeavesForTheMap) {
    engine::Store().SetInt("TibbyQuestCompleted", 1);
    engine::Store().SetInt("DailyRewardTutorial", 1);
    engine::Store().SetString("CalendarReward", engine::DateTime::Now().ToRoundTrip());
    Enter(Zell::Scenes::Map);
    const engine::Vector3 mom = Find("/Members/Mom").GetTransform().Position();
    ASSERT_TRUE(test::Input::TapWorld({mom.x, mom.y}));
    ASSERT_TRUE(ReachScene("MotherWashingRoomQuest", 5));
    WaitUncovered();
    test::Input::Back();
    ASSERT_TRUE(ReachScene("Map", 5));
}

}  // namespace
