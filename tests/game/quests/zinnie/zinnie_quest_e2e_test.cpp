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
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

class ZinnieQuestTest : public test::ShippedGameTest {
protected:
    void EnterQuest() {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::ZinnieQuest);
        ASSERT_TRUE(ReachScene("ZinnieQuest", 5));
        engine::Random::Seed(7);
    }
    engine::Vector2 At(const std::string& path) {
        const auto p = Find(path).GetTransform().Position();
        return {p.x, p.y};
    }
    void TapAt(const std::string& path) {
        ASSERT_TRUE(test::Input::TapWorld(At(path)));
        StepFrames(3);
    }
    // Overlay canvas: a rect's world position is its screen point.
    void Press(const std::string& button) {
        auto& o = Find(button);
        ASSERT_TRUE(RunUntil([&] { return o.GetComponent<engine::ui::Button>()->Interactable(); }, 20)) << button;
        RunFor(1.1f);  // the panel slides in
        const auto p = o.GetTransform().Position();
        test::Input::Tap({p.x, p.y});
        StepFrames(3);
        RunFor(1.2f);  // the backdrop fades and stops covering the room
    }
    engine::Vector2 Screen(engine::Vector2 world) {
        const auto p = engine::Camera::Main()->WorldToScreenPoint({world.x, world.y, 0});
        return {p.x, p.y};
    }
    template <class T>
    T& Step(const std::string& name) {
        return *Find("/Missions/" + name).GetComponent<T>();
    }
    bool Running(const std::string& name, float limit) {
        return RunUntil([&] { return Find("/Missions/" + name).ActiveSelf(); }, limit);
    }
};

TEST_F(ZinnieQuestTest, AnEveningInTheBathroomEndsInHerSleepScene) {
    EnterQuest();
    // ---- teeth, the toilet first ----
    Press("/Canvas/TeethChoice/Toilet");
    auto& teeth = Step<ZinnieMissionTeethCleaning>("Teeth");
    EXPECT_EQ(teeth.TypeGame(), ButtonPlay::Game::WC);
    ASSERT_TRUE(RunUntil([&] { return teeth.TypeGame() == ButtonPlay::Game::None && teeth.CanUse(); }, 60));
    for (const char* item : {"Soap", "Towel", "Toothbrush", "Toothpaste"}) {
        auto* c = Find(std::string("/Room/") + item).GetComponent<InteractiveItem>().Get();
        ASSERT_TRUE(RunUntil([&] { return teeth.CanUse() && c->Enabled(); }, 20)) << item;
        TapAt(std::string("/Room/") + item);
        ASSERT_FALSE(teeth.CanUse()) << item << " was taken";
    }
    // ---- undressing ----
    ASSERT_TRUE(Running("Undress", 60));
    RunFor(0.5f);
    TapAt("/Room/BathCurtain/Cloth");
    auto& undress = Step<ZinnieMissionUndress>("Undress");
    ASSERT_TRUE(RunUntil([&] { return undress.CurrentState() == ZinnieMissionUndress::State::Clothes; }, 30));
    RunFor(2);
    // One piece dragged and dropped anywhere, the others tapped.
    const auto dress = At("/Clothes_dress");
    test::Input::Drag({Screen(dress), Screen({dress.x + 0.5f, dress.y + 1}), Screen({dress.x + 1, dress.y + 1.5f})});
    StepFrames(6);
    TapAt("/Clothes_socks");
    TapAt("/Clothes_hair_bow");
    // ---- water and bath things ----
    ASSERT_TRUE(Running("Washcloth", 20));
    RunFor(0.5f);
    TapAt("/Room/WaterTap");
    auto& washcloth = Step<ZinnieMissionSearchWashcloth>("Washcloth");
    ASSERT_TRUE(RunUntil([&] { return washcloth.CurrentState() == ZinnieMissionSearchWashcloth::State::Searching; }, 10));
    TapAt("/Room/Washcloth");
    ASSERT_TRUE(RunUntil([&] { return washcloth.CanUse(); }, 5));
    TapAt("/Room/ShowerGel");
    // ---- washing ----
    ASSERT_TRUE(Running("Washing", 10));
    auto& washing = Step<ZinnieMissionWashing>("Washing");
    const auto dirt = At("/Room/Dirt");
    std::vector<engine::Vector2> rub;
    bool back = false;
    for (float y = -1.2f; y <= 1.21f; y += 0.25f, back = !back)
        for (float x = -1.5f; x <= 1.51f; x += 0.25f) rub.push_back(Screen({dirt.x + (back ? -x : x), dirt.y + y}));
    test::Input::Drag(rub);
    StepFrames(static_cast<int>(rub.size()) + 2);
    ASSERT_TRUE(RunUntil([&] { return washing.CurrentState() == ZinnieMissionWashing::State::Watering; }, 10));
    RunFor(2.5f);
    TapAt("/Room/WaterTap");
    // ---- play: a lost bubble game, then four toys ----
    ASSERT_TRUE(Running("Play", 10));
    auto& play = Step<ZinnieMissionPlayBathroom>("Play");
    Press("/Canvas/PlayChoice/Bubbles");
    EXPECT_EQ(play.TypeGame(), ButtonPlay::Game::Bubble);
    ASSERT_TRUE(RunUntil([&] { return play.TypeGame() == ButtonPlay::Game::None; }, 60)) << "three turns run out";
    EXPECT_EQ(GamePlayBubble::instance->LeftAttempts(), 3);
    Press("/Canvas/PlayChoice/Toys");
    for (const char* toy : {"rubber_duck", "toy_boat", "toy_fish", "toy_ball"}) {
        const std::string path = std::string("/Room/Toy_") + toy;
        ASSERT_TRUE(RunUntil([&] { return play.CanUse() && Find(path).GetComponent<ZiniToys>()->clickAllowed; }, 20))
            << toy;
        TapAt(path);
    }
    // ---- towels, night clothes and the light ----
    ASSERT_TRUE(Running("Wipe", 30));
    auto& wipe = Step<ZinnieMissionWipe>("Wipe");
    for (const char* item : {"HairTowel", "BodyTowel", "Pyjamas"}) {
        ASSERT_TRUE(RunUntil([&] { return wipe.CanUse(); }, 20)) << item;
        TapAt(std::string("/Room/") + item);
    }
    ASSERT_TRUE(RunUntil([&] { return wipe.CurrentState() == ZinnieMissionWipe::State::TurnOff; }, 40));
    EXPECT_EQ(engine::Store().GetInt("ZinnieSleep", 0), 1);
    TapAt("/Room/Switch");
    ASSERT_TRUE(ReachScene("ZinnieSleep", 15));
    EXPECT_EQ(Lines("Invoke OnZinnieMissionPlayBathroomActivated "), 1);
    EXPECT_EQ(Lines("Все миссии завершены."), 1);
}

}  // namespace
