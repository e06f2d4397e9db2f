// Zinnie's shipped bathroom scene played headless to her sleep scene with
// scripted taps and drags on the fake clock: the toilet first, the teeth
// things, the curtain, the clothes, the tap and bath things, the sponge, the
// rinse, a lost bubble game, four toys, the towels and the light switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/selectable.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/data_manager.h"
#include "game/quests/zinnie/bath_items.h"
#include "game/quests/zinnie/bath_play_step.h"
#include "game/quests/zinnie/bubble_game.h"
#include "game/quests/zinnie/teeth_step.h"
#include "game/quests/zinnie/undress_step.h"
#include "game/quests/zinnie/washcloth_step.h"
#include "game/quests/zinnie/washing_step.h"
#include "game/quests/zinnie/wipe_step.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/progress_bar.h"
#include "tests/game/quests/zinnie/zinnie_fixture.h"
#include "game/frame/light_switch.h"

namespace {

using ZinnieQuestTest = zinnietest::BathroomTest;

// Plays the whole quest as one chain: each stage waits for its mission object to become active,
// taps the things in its room, then waits for the next mission to start. The mission components
// are read just to learn when input is accepted; progress itself comes from simulated taps, drags
// and clock time. A stage relies on the state the one before it left, so the blocks can't be
// reordered or run alone. The last part checks the sleep flag, the repeating lamp hint and the
// switch to the sleep scene.
TEST_F(ZinnieQuestTest, AnEveningInTheBathroomEndsInHerSleepScene) {
    // The bubble game is a daily-gift skin.
    Game::Scripts::DataManager::DataManager::UnlockSkin(DailyReward::Enums::Skins::BubbleGame);
    // The skin is unlocked before the scene loads, so the choice panel later finds the bubble game
    // available.
    EnterQuest();
    // ---- teeth, the toilet first ----
    Press("/Canvas/TeethChoice/Toilet");
    auto& teeth = Mission<ZinnieMissionTeethCleaning>("Teeth");
    EXPECT_EQ(teeth.TypeGame(), ButtonPlay::Game::WC);
    // Both conditions matter: the toilet game has to be over and the mission has to accept items
    // again before the first tap.
    ASSERT_TRUE(RunUntil([&] { return teeth.TypeGame() == ButtonPlay::Game::None && teeth.CanUse(); }, 60));
    for (const char* item : {"Soap", "Towel", "Toothbrush", "Toothpaste"}) {
        auto* c = Find(std::string("/Room/") + item).GetComponent<InteractiveItem>().Get();
        // Taking an item makes CanUse false, so the next round waits for it to turn true again and
        // for its own item to be enabled.
        ASSERT_TRUE(RunUntil([&] { return teeth.CanUse() && c->Enabled(); }, 20)) << item;
        TapAt(std::string("/Room/") + item);
        ASSERT_FALSE(teeth.CanUse()) << item << " was taken";
    }
    // ---- undressing ----
    ASSERT_TRUE(Running("Undress", 60));
    RunFor(0.5f);
    TapAt("/Room/BathCurtain/Cloth");
    auto& undress = Mission<ZinnieMissionUndress>("Undress");
    ASSERT_TRUE(RunUntil([&] { return undress.CurrentState() == ZinnieMissionUndress::State::Clothes; }, 30));
    RunFor(2);
    // One piece dragged and dropped anywhere, the others tapped.
    const auto dress = At("/Clothes_dress");
    // The path starts on the dress and ends 1 right and 1.5 up, with no target there, so the drop
    // place itself must not matter.
    test::Input::Drag({Screen(dress), Screen({dress.x + 0.5f, dress.y + 1}), Screen({dress.x + 1, dress.y + 1.5f})});
    StepFrames(6);
    TapAt("/Clothes_socks");
    TapAt("/Clothes_hair_bow");
    // ---- water and bath things ----
    ASSERT_TRUE(Running("Washcloth", 20));
    RunFor(0.5f);
    TapAt("/Room/WaterTap");
    auto& washcloth = Mission<ZinnieMissionSearchWashcloth>("Washcloth");
    ASSERT_TRUE(RunUntil([&] { return washcloth.CurrentState() == ZinnieMissionSearchWashcloth::State::Searching; }, 10));
    TapAt("/Room/Washcloth");
    // The gel is tapped once the mission is usable again after the washcloth.
    ASSERT_TRUE(RunUntil([&] { return washcloth.CanUse(); }, 5));
    TapAt("/Room/ShowerGel");
    // ---- washing ----
    ASSERT_TRUE(Running("Washing", 10));
    auto& washing = Mission<ZinnieMissionWashing>("Washing");
    const auto dirt = At("/Room/Dirt");
    std::vector<engine::Vector2> rub;
    bool back = false;
    // Rubs in a zigzag: x changes sign on alternate rows, so a row starts on the side where the
    // last one ended. Ten rows (y from -1.2 to 1.05) of 13 points (x from -1.5 to 1.5) give 130
    // points around the dirt.
    for (float y = -1.2f; y <= 1.21f; y += 0.25f, back = !back)
        for (float x = -1.5f; x <= 1.51f; x += 0.25f) rub.push_back(Screen({dirt.x + (back ? -x : x), dirt.y + y}));
    test::Input::Drag(rub);
    // Leaves a frame for each point and two spare, here 132.
    StepFrames(static_cast<int>(rub.size()) + 2);
    ASSERT_TRUE(RunUntil([&] { return washing.CurrentState() == ZinnieMissionWashing::State::Watering; }, 10));
    RunFor(2.5f);
    TapAt("/Room/WaterTap");
    // ---- play: a lost bubble game, then four toys ----
    ASSERT_TRUE(Running("Play", 10));
    auto& play = Mission<ZinnieMissionPlayBathroom>("Play");
    Press("/Canvas/PlayChoice/Bubbles");
    EXPECT_EQ(play.TypeGame(), ButtonPlay::Game::Bubble);
    // The wanted toy handed during the game is not taken and loses its readiness.
    auto& duck = Component<ZiniToys>("/Room/Toy_rubber_duck");
    ASSERT_TRUE(duck.clickAllowed);
    TapAt("/Room/Toy_rubber_duck");
    EXPECT_FALSE(duck.clickAllowed);
    EXPECT_TRUE(play.CanUse());
    // Nothing is tapped in the game, so it has to end by itself.
    ASSERT_TRUE(RunUntil([&] { return play.TypeGame() == ButtonPlay::Game::None; }, 60)) << "three turns run out";
    // The attempt counter is back at 3 once the lost game has closed, not left at 0.
    EXPECT_EQ(GamePlayBubble::instance->LeftAttempts(), 3);
    Press("/Canvas/PlayChoice/Toys");
    EXPECT_TRUE(duck.clickAllowed) << "choosing toys asks for it again";
    for (const char* toy : {"rubber_duck", "toy_boat", "toy_fish", "toy_ball"}) {
        const std::string path = std::string("/Room/Toy_") + toy;
        // Waits for the toy's own readiness as well as the mission's, since a tap at the wrong
        // moment clears clickAllowed, as the duck showed.
        ASSERT_TRUE(RunUntil([&] { return play.CanUse() && Find(path).GetComponent<ZiniToys>()->clickAllowed; }, 20))
            << toy;
        TapAt(path);
    }
    // ---- towels, night clothes and the light ----
    ASSERT_TRUE(Running("Wipe", 30));
    auto& wipe = Mission<ZinnieMissionWipe>("Wipe");
    for (const char* item : {"HairTowel", "BodyTowel", "Pyjamas"}) {
        ASSERT_TRUE(RunUntil([&] { return wipe.CanUse(); }, 20)) << item;
        TapAt(std::string("/Room/") + item);
    }
    ASSERT_TRUE(RunUntil([&] { return wipe.CurrentState() == ZinnieMissionWipe::State::TurnOff; }, 40));
    // The sleep flag is already set when the light stage begins, before the switch is tapped.
    EXPECT_EQ(engine::Store().GetInt("ZinnieSleep", 0), 1);
    // Times from the start of the light stage: the hint plays at 10.2 s, is silent at 12.2 s and
    // plays again at 20.4 s.
    RunFor(10.2f);
    EXPECT_TRUE(Playing("ts_dz-21")) << "the lamp hint";
    RunFor(2);
    EXPECT_FALSE(Playing("ts_dz-21"));
    RunFor(8.2f);
    EXPECT_TRUE(Playing("ts_dz-21")) << "and again 10 s later";
    TapAt("/Room/Switch");
    EXPECT_FALSE(Component<Switch>("/Room/Switch").clickAllowed) << "one tap dims the room";
    ASSERT_TRUE(ReachScene("ZinnieSleep", 15));
    // The play mission was activated once, although its choice panel was used twice.
    EXPECT_EQ(Lines("Invoke OnZinnieMissionPlayBathroomActivated "), 1);
    EXPECT_EQ(Lines("Все миссии завершены."), 1);
}

}  // namespace
