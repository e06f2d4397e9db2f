// The last kitchen scene driven piece by piece: the fridge's door actions in
// turn, what a tap on the bowl does in each state, the fridge countdown in
// game time, the oven's states while baking, and the baking panel's goods.
#include <functional>
#include <string>
#include <vector>

#include "engine/physics2d/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "engine/store/key_value_store.h"
#include "game/frame/layer_controller.h"
#include "game/frame/light_switch.h"
#include "game/quests/kitchen/baking_panel.h"
#include "game/quests/kitchen/baking_step.h"
#include "game/quests/kitchen/bowl.h"
#include "game/quests/kitchen/fridge_step.h"
#include "game/quests/kitchen/oven.h"
#include "game/quests/kitchen/tab.h"
#include "game/quests/kitchen/timers.h"
#include "game/widgets/wish_cloud.h"
#include "tests/game/quests/kitchen/kitchen_fixture.h"

namespace {

using FridgeTimer = Game::Quest::MotherQuest::KitchenRoom::Scripts::FridgeTimer;
// Drives the second kitchen scene from the closed fridge to the moment Mom waits by the light
// switch. The dough is chilled in the fridge, poured onto the oven's tray, baked, and its goods
// are then moved to a saucer on a panel before the camera. Control passes along through one-shot
// actions on the fridge and oven doors, so a tap on the same object means something else at each
// stage. The helpers ChillTheDough and Pour have to run in that order, since pouring needs the
// chilled bowl standing by the oven.
const std::string kPanel = "/Main Camera/Minigame/GamePanel";

// Gives the tests the scene's objects by path and the stages they share. An ASSERT inside a helper
// ends that helper but not the test that called it, so a failed stage is followed by more failures
// further down; the first one reported is the one to look at.
class KitchenPart2Test : public kitchentest::KitchenSceneTest {
protected:
    void EnterPart2() {
        Enter(Zell::Scenes::MotherKitchenRoomQuestPart2);
        RunFor(1.6f);  // the camera's pan to the fridge
    }
    Tab& Fridge() { return Get<Tab>("/Fridge"); }
    Bowl& TheBowl() { return Get<Bowl>("/Bowl"); }
    Stove& Oven() { return Get<Stove>("/Oven"); }
    Proton& Tray() { return Get<Proton>("/Oven/Tray"); }
    FridgeTimer& Timer() { return Get<FridgeTimer>("/Fridge/Timer"); }
    MotherMissionCompleteCooking& FridgeStep() {
        return Get<MotherMissionCompleteCooking>("/Steps/MotherMissionCompleteCooking");
    }
    engine::Vector3 BowlAt() { return TheBowl().GetTransform().Position(); }
    // Builds an action with the bowl as owner, the given tag and an empty body. It can equal the
    // stored one because actions compare by their key and not by the function they run.
    bool Keyed(const engine::Action<>& a, const char* tag) {
        return a == engine::Action<>(engine::ActionKey(&TheBowl(), tag), [] {});
    }
    // Into the fridge and out again; ends as the bowl lands by the oven.
    void ChillTheDough() {
        // The tap on the closed door opens the fridge and the tap on the bowl sends it inside. The
        // timer takes taps once its collider is on, hence the wait before starting it. Opening the
        // door again after the countdown sends the bowl to the oven.
        Tap("/Fridge/CloseDoor");
        Tap("/Bowl");
        ASSERT_TRUE(RunUntil([&] { return Timer()._collider2D->Enabled(); }, 3));
        Tap("/Fridge/Timer");
        ASSERT_TRUE(RunUntil([&] { return !Timer().Running(); }, 5));
        Tap("/Fridge/CloseDoor");
        ASSERT_TRUE(RunUntil([&] { return BowlAt() == Find("/Marks/BowlForBaking").GetTransform().Position(); }, 2));
        RunFor(1.6f);  // the pan to the oven
        ASSERT_TRUE(Oven().OnStoveOpen);
    }
    // Expects the dough chilled and the oven shut. The tray must have slid out before the bowl is
    // tapped, or the bowl stays where it is. Ends with the tray back in and the oven door still
    // open, so the next tap on the oven shuts it and starts the baking.
    void Pour() {
        Tap("/Oven");
        ASSERT_TRUE(RunUntil([&] { return Tray().IsSelected(); }, 1));
        Tap("/Bowl");
        ASSERT_TRUE(RunUntil([&] { return !Tray().IsSelected() && Oven().clickAllowed; }, 5));
    }
    // Looks at the icon's own switch. Whether the cloud itself is up is asked separately, through
    // WishCloud::instance.
    bool Shown(const std::string& icon) { return Find("/Main Camera/CloudHolder/WishCloud/" + icon).ActiveSelf(); }
};

TEST_F(KitchenPart2Test, TheFridgeDoorCarriesTheStepFromOpenedToTakenOut) {
    log().ExpectNoErrors();
    EnterPart2();
    // The bowl has put its opening action on the fridge door before anything is tapped.
    EXPECT_TRUE(Keyed(Fridge().OnTabOpen, "FridgeOpened"));
    EXPECT_TRUE(Shown("Fridge"));
    Tap("/Fridge/CloseDoor");
    EXPECT_TRUE(Fridge().TabIsOpen());
    EXPECT_TRUE(Playing("ts_dz-248"));
    EXPECT_TRUE(Shown("Bowl"));
    // The open door takes no taps, so the fridge cannot be shut before the bowl is in.
    EXPECT_FALSE(Get<ActionItemBase>("/Fridge/OpenDoor").clickAllowed);
    Tap("/Fridge/Timer");
    EXPECT_FALSE(Timer().Running()) << "not before the bowl stands inside";
    Tap("/Bowl");
    ASSERT_TRUE(RunUntil([&] { return !Fridge().TabIsOpen(); }, 2));
    EXPECT_FALSE(Fridge().OnTabOpen) << "the placed action ran and left";
    EXPECT_EQ(LayerController::GetOrderInLayer(TheBowl().GetSceneObject()), 0);
    EXPECT_TRUE(Shown("Timer"));
    EXPECT_TRUE(Playing("ts_dz-250"));
    Tap("/Fridge/CloseDoor");
    EXPECT_FALSE(Fridge().TabIsOpen()) << "shut while the dough chills";

    Tap("/Fridge/Timer");
    EXPECT_FALSE(WishCloud::instance->IsActive());
    // Two seconds that must not count. In real time the countdown would be over after 2 + 3.9 s,
    // yet it still runs then, and the last 0.2 s take it past 4 s of game time.
    engine::Time::SetTimeScale(0);
    RunFor(2);
    engine::Time::SetTimeScale(1);
    RunFor(3.9f);
    EXPECT_TRUE(Timer().Running()) << "4 s of game time";
    RunFor(0.2f);
    EXPECT_FALSE(Timer().Running());
    EXPECT_EQ(Get<engine::WorldText>("/Fridge/Timer/Digits").Text(), "0");
    EXPECT_TRUE(Find("/Bowl/Dough").ActiveSelf());
    EXPECT_TRUE(Fridge().OnTabOpen) << "the take-out action";

    Tap("/Fridge/CloseDoor");
    EXPECT_TRUE(FridgeStep().IsEnd()) << "at the second opening";
    EXPECT_FALSE(Fridge().OnTabOpen);
    EXPECT_NE(BowlAt(), Find("/Marks/BowlForBaking").GetTransform().Position()) << "still on its way";
    ASSERT_TRUE(RunUntil([&] { return BowlAt() == Find("/Marks/BowlForBaking").GetTransform().Position(); }, 2));
    ASSERT_TRUE(RunUntil([&] { return !Fridge().TabIsOpen(); }, 1)) << "the bowl shuts it behind itself";
}

TEST_F(KitchenPart2Test, ATapOnTheBowlDependsOnTheFridgeTheFirstStageAndTheTray) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::string goesTo;  // a mark, or empty: stays
    };
    // The set-ups are stored here and run later, each in its own freshly loaded scene, so they
    // look their objects up at that time and hold no references from an earlier round.
    const std::vector<Case> cases = {
        {"fridge closed", [] {}, ""},
        {"fridge open", [&] { Fridge().OpenTab(); }, "/Fridge/Shelf"},
        {"chilled, tray in", [&] { ChillTheDough(); }, ""},
        {"chilled, tray out",
         [&] {
             ChillTheDough();
             Tap("/Oven");
             RunFor(0.4f);
         },
         "/Marks/TrayOut"},
        {"no fridge step",
         [&] {
             // Without its step the open fridge alone must not draw the bowl in. The frame that
             // follows lets the removal take effect before the door opens.
             engine::Destroy(Find("/Steps/MotherMissionCompleteCooking"));
             StepFrames(1);
             Fridge().OpenTab();
         },
         ""},
    };
    // The runtime starts once for all the cases; each round then enters from the main menu and
    // goes back to it at the end, which gives the next one a new scene.
    runtime().Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::MotherKitchenRoomQuestPart2);
        ASSERT_TRUE(ReachScene("MotherKitchenRoomQuestPart2", 5));
        WaitUncovered();
        RunFor(1.6f);
        c.setUp();
        // Read after the set-up, because chilling the dough has already carried the bowl over to
        // the oven.
        const engine::Vector3 before = BowlAt();
        Tap("/Bowl");
        RunFor(0.6f);
        if (c.goesTo.empty()) {
            EXPECT_EQ(BowlAt(), before);
        } else {
            const engine::Vector3 mark = Find(c.goesTo).GetTransform().Position();
            EXPECT_NEAR(BowlAt().x, mark.x, 0.05f);
            // Far looser than x: the bowl has to be over the right mark, but may still be well
            // above or below it 0.6 s after the tap.
            EXPECT_NEAR(BowlAt().y, mark.y, 1.2f);
        }
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::MainMenu);
    }
}

TEST_F(KitchenPart2Test, TheOvenHelpsThenBakesOnceTheDoughIsIn) {
    log().ExpectNoErrors();
    EnterPart2();
    ChillTheDough();
    EXPECT_TRUE(Shown("Oven"));
    Tap("/Oven");
    EXPECT_TRUE(Shown("Tray")) << "open: the bowl's way to the tray";
    EXPECT_FALSE(Oven().clickAllowed) << "not while the empty tray is out";
    RunFor(0.4f);
    // The tray is out and empty, so this tap must not shut the door.
    Tap("/Oven");
    EXPECT_TRUE(Oven().IsOpen());
    Tap("/Bowl");
    ASSERT_TRUE(RunUntil([&] { return Find("/Oven/Tray/Dough").ActiveSelf(); }, 3));
    EXPECT_TRUE(Oven().IsOpen()) << "the door stays open after the pour";
    // The tray goes back in by itself after the pour, and only then does the oven take taps again.
    ASSERT_TRUE(RunUntil([&] { return !Tray().IsSelected() && Oven().clickAllowed; }, 3));
    ASSERT_TRUE(RunUntil([&] { return TheBowl().GetTransform().LocalScale() == engine::Vector3{0, 0, 0}; }, 2))
        << "the empty bowl is gone";
    // With dough on the tray the same tap that was ignored before now shuts the door and starts
    // the baking.
    Tap("/Oven");
    EXPECT_FALSE(Oven().IsOpen());
    EXPECT_FALSE(Oven().OnStoveOpen) << "baking has begun";
    EXPECT_FALSE(Oven().clickAllowed);
    EXPECT_FALSE(Tray().IsSelected()) << "the tray with dough stays in";
    // The line is heard first and the panel follows, so the panel must still be hidden at this
    // point.
    RunFor(1.6f);
    EXPECT_TRUE(Playing("ts_dz-252"));
    EXPECT_FALSE(Find(kPanel).ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return Find(kPanel).ActiveSelf(); }, 3));
    EXPECT_FALSE(Find("/Recipes/Pie").ActiveSelf()) << "the chosen recipe's things are cleared away";
}

TEST_F(KitchenPart2Test, GoodsCountOnceAndOnlyOnTheOpenTray) {
    log().ExpectNoErrors();
    EnterPart2();
    ChillTheDough();
    Pour();
    Tap("/Oven");
    auto& panel = Get<CompleteBaking>("/Main Camera/Minigame");
    auto& panelTray = Get<Proton>(kPanel + "/PanelOven/Tray");
    // Lacks the last digit: the three goods are Pie0, Pie1 and Pie2.
    const std::string good = kPanel + "/PanelOven/Tray/Pie/Pie";
    ASSERT_TRUE(RunUntil([&] { return Get<Stove>(kPanel + "/PanelOven").IsOpen(); }, 9));
    EXPECT_FALSE(panelTray.IsSelected());
    Tap(good + "0");
    // CompleteProduct is the number of goods still to be moved, so it falls from 3 to 0.
    EXPECT_EQ(panel.CompleteProduct(), 3) << "ignored while the tray slides";
    ASSERT_TRUE(RunUntil([&] { return panelTray.IsSelected(); }, 1));
    Tap(good + "0");
    Tap(good + "0");
    // The third try at the same good. Two taps and this direct call together may lower the count
    // by one, from 3 to 2, so the panel itself has to reject repeats.
    panel.EnableProduct(0);  // as a wired event might, past the item's own gate
    RunFor(1.1f);
    EXPECT_EQ(panel.CompleteProduct(), 2) << "the second tap during the shrink does not count";
    Tap(good + "1");
    Tap(good + "2");
    ASSERT_TRUE(RunUntil([&] { return panel.CompleteProduct() == 0; }, 1.2f));
    auto& saucer = *panel.m_currentSaucer;
    for (const auto& g : saucer.Products()) EXPECT_TRUE(g->ActiveSelf());
    // The count reached 0 a frame ago at most, so the panel is checked at about 0.7 s and 0.8 s,
    // on either side of its delay.
    RunFor(0.7f);
    EXPECT_TRUE(Find(kPanel).ActiveSelf());
    RunFor(0.1f);
    EXPECT_FALSE(Find(kPanel).ActiveSelf()) << "0.75 s after the last arrival";
    EXPECT_FALSE(Find("/Blender").ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return Find("/Baked/Pie").GetTransform().LocalScale().x == 1; }, 1));
    auto& lightSwitch = Get<ActionItemBase>("/Switch");
    Tap("/Switch");
    EXPECT_FALSE(Get<Switch>("/Switch").clicked) << "not before Mom stands by the door";
    ASSERT_TRUE(RunUntil([&] { return lightSwitch.clickAllowed; }, 8));
    EXPECT_TRUE(Playing("ts_dz-20"));
    // The second argument is the value returned when nothing is stored, so 0 also stands for a key
    // not yet written.
    EXPECT_EQ(engine::Store().GetInt("MomSleep", 0), 0) << "written at the light-out";
}

}  // namespace
