// Mom's three shipped kitchen scenes played headless with taps, from the
// recipe book to the light switch: the recipe handed on, each scene's chain
// finished, the sleep flag saved and her sleep scene.
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/ui/image.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/data_manager.h"
#include "game/frame/mission_controller.h"
#include "game/quests/kitchen/baking_panel.h"
#include "game/quests/kitchen/baking_step.h"
#include "game/quests/kitchen/bowl.h"
#include "game/quests/kitchen/oven.h"
#include "game/quests/kitchen/products.h"
#include "game/quests/kitchen/recipes.h"
#include "game/quests/kitchen/tab.h"
#include "game/quests/kitchen/timers.h"
#include "tests/game/quests/kitchen/kitchen_fixture.h"

namespace {

using FridgeTimer = Game::Quest::MotherQuest::KitchenRoom::Scripts::FridgeTimer;

// Plays three scenes in a row in a single test, with taps held back by polled conditions that have
// time limits in seconds, so a stalled chain fails at the step where it stalled. The recipe index
// chosen in the book is kept in BufferManager across the scene changes, and the count of
// completed-mission log lines rises by one per scene. ASSERT guards states that the next taps
// depend on, EXPECT those that play can go on without.
class KitchenQuestTest : public kitchentest::KitchenSceneTest {};

TEST_F(KitchenQuestTest, FromTheRecipeBookToMomsBed) {
    log().ExpectNoErrors();
    engine::Random::Seed(3);
    Game::Scripts::DataManager::DataManager::UnlockSkin(DailyReward::Enums::Skins::MotherKithenBun);
    Enter(Zell::Scenes::MotherKitchenRoomQuest, true);

    // The book: the bun recipe, won as a skin.
    auto& picture = Find("/Canvas/RecipesBook/Recipe1");
    // The picture takes no taps until its raycast target is on, so the tap waits for that, up to 5
    // s.
    ASSERT_TRUE(RunUntil([&] { return picture.GetComponent<engine::ui::Image>()->RaycastTarget(); }, 5));
    TapUi(picture);
    EXPECT_EQ(Zell::BufferManager::GetVar<int>("RecipeIndex", -1), 1);
    EXPECT_TRUE(Find("/RecipeProducts/Bun").ActiveSelf());
    ASSERT_TRUE(ReachScene("MotherKitchenRoomCooking", 15));
    EXPECT_EQ(Lines("Все миссии завершены."), 1);

    // Cooking: each product when it is offered, the dish twice, then the blender.
    WaitUncovered();
    // DishEgg stands twice because one pass gives one tap; the second pass waits on the same dish,
    // which must still accept taps after its first egg.
    for (const char* item : {"Flour", "Milk", "DishEgg", "DishEgg", "Sugar"}) {
        const std::string path = std::string("/Recipes/Bun/") + item;
        auto& product = Get<Product>(path);
        ASSERT_TRUE(RunUntil([&] { return product.clickAllowed; }, 8)) << item;
        Tap(path);
        RunFor(0.4f);
    }
    auto& blender = Get<Blender>("/Blender");
    ASSERT_TRUE(RunUntil([&] { return blender.clickAllowed; }, 8));
    Tap("/Blender");
    ASSERT_TRUE(ReachScene("MotherKitchenRoomQuestPart2", 20));
    EXPECT_EQ(Lines("Все миссии завершены."), 2);

    // The fridge.
    WaitUncovered();
    RunFor(1.6f);
    Tap("/Fridge/CloseDoor");
    Tap("/Bowl");
    auto& timer = Get<FridgeTimer>("/Fridge/Timer");
    // The timer's collider must be on before a tap can reach it; the run-down is then awaited too,
    // since the door is tapped again only after it.
    ASSERT_TRUE(RunUntil([&] { return timer._collider2D->Enabled(); }, 4));
    Tap("/Fridge/Timer");
    ASSERT_TRUE(RunUntil([&] { return !timer.Running(); }, 6));
    Tap("/Fridge/CloseDoor");

    // Baking: the oven, the pour, the oven again, the goods, the switch.
    auto& oven = Get<Stove>("/Oven");
    // Being tappable is not enough: the bowl must also have come to rest exactly on its mark, as a
    // later tap on it there starts the pour.
    ASSERT_TRUE(RunUntil([&] { return oven.clickAllowed && Find("/Marks/BowlForBaking").GetTransform().Position() ==
                                                               Find("/Bowl").GetTransform().Position(); },
                         6));
    RunFor(1.6f);
    Tap("/Oven");
    auto& tray = Get<Proton>("/Oven/Tray");
    ASSERT_TRUE(RunUntil([&] { return tray.IsSelected(); }, 2));
    Tap("/Bowl");
    ASSERT_TRUE(RunUntil([&] { return !tray.IsSelected() && oven.clickAllowed; }, 6));
    Tap("/Oven");
    auto& panelTray = Get<Proton>("/Main Camera/Minigame/GamePanel/PanelOven/Tray");
    ASSERT_TRUE(RunUntil([&] { return panelTray.IsSelected(); }, 8));
    for (int i = 0; i < 3; ++i) Tap("/Main Camera/Minigame/GamePanel/PanelOven/Tray/Bun/Bun" + std::to_string(i));
    auto& lightSwitch = Get<ActionItemBase>("/Switch");
    ASSERT_TRUE(RunUntil([&] { return lightSwitch.clickAllowed; }, 20));
    // Checked before the tap, so that a flag found later was set after it.
    EXPECT_EQ(store->Saved().count("MomSleep"), 0u);
    Tap("/Switch");
    RunFor(0.5f);
    EXPECT_EQ(store->Saved().count("MomSleep"), 0u) << "not before the light has dimmed";
    // Half a second has already passed, so the flag must appear between 0.5 s and about 2.5 s
    // after the tap.
    ASSERT_TRUE(RunUntil([&] { return store->Saved().count("MomSleep") == 1; }, 2)) << "a restart reads her asleep";
    EXPECT_EQ(store->Saved().at("MomSleep").i, 1);
    ASSERT_TRUE(ReachScene("MomSleep", 8));
    EXPECT_EQ(Lines("Все миссии завершены."), 3);
    EXPECT_EQ(Zell::BufferManager::GetVar<int>("RecipeIndex", -1), 1);
}

}  // namespace
