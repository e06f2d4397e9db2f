// The back key (Escape) on the shipped scenes: each kind of scene goes where
// its on-screen back goes, the menu asks before quitting, an open book takes
// the key first, and a key during a scene change is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "framework/scenes/scene_loader.h"
#include "framework/scenes/scenes.h"
#include "framework/ui/quit_menu.h"
#include "framework/ui/warning_panel.h"
#include "game/frame/data_manager.h"
#include "game/progress/daily_reward_view.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

using Game::Scripts::DataManager::DataManager;
using Zell::SceneManagement::SceneLoaderBase;

// Tests drive the real scenes with key presses. Enter and OpenBook bring the game to a state,
// AfterBack presses the key and reports where it led, and QuitDialogueOpen tells whether the quit
// question is up. SetUp only fills the store, so each test calls runtime().Start() itself and can
// add saved state before that.
class BackKeyTest : public test::ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        // The map usable at once: Tibby Star's quest and both reward guides done.
        engine::Store().SetInt("TibbyQuestCompleted", 1);
        engine::Store().SetInt("DailyRewardTutorial", 1);
        engine::Store().SetString("CalendarReward", engine::DateTime::Now().ToRoundTrip());
    }
    void Enter(Zell::Scenes scene) {
        Zell::SceneLoader::SwitchToScene(scene);
        // Waits for the change to begin before waiting for the scene, so a refused switch fails
        // here. A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 1));
        ASSERT_TRUE(ReachScene(Zell::SceneName(scene), 5));
        // A key during a scene change is refused, so the new scene gets time to settle before the
        // caller presses one.
        RunFor(1.5f);
    }
    // The scene Escape leads to, or "" when the scene stays.
    std::string AfterBack() {
        test::Input::Back();
        // When no load begins, this spends the whole second. Callers that get an empty string can
        // therefore expect a closing panel to have had that long.
        if (!RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 1)) return "";
        // Waits for the change to finish, so that the next Enter does not ask for a switch while
        // one is still running.
        RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 5);
        return Active();
    }
    static bool QuitDialogueOpen() {
        auto menu = Find("/QuitMenu").GetComponent<Zell::QuitMenu>();
        // The menu may keep its reference after the dialogue is gone, so a set panel counts as
        // open only while it is not disposed.
        return menu && menu->panel && !menu->panel->IsDisposed();
    }
    void OpenBook() {
        ASSERT_TRUE(test::Input::TapUi(Find("/Canvas/ContentBookButton")));
        ASSERT_TRUE(RunUntil([] { return Find("/ContentBook/Book").ActiveSelf(); }, 1));
        // The book is active as soon as it starts to open; the extra time lets it finish before a
        // key is sent.
        RunFor(1.5f);
    }
};

TEST_F(BackKeyTest, EscapeInEachKindOfSceneGoesWhereItsBackButtonGoes) {
    log().ExpectNoErrors();
    // Resting, so her bedroom stays and her dream leads back to it.
    DataManager::SaveDateTime("TibbyStar", engine::DateTime::UtcNow());
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    struct Case {
        Zell::Scenes from;
        std::string to;
    };
    const std::vector<Case> cases = {
        {Zell::Scenes::Map, "MainMenu"},
        {Zell::Scenes::TibbyStarQuest, "Map"},
        {Zell::Scenes::FatherLivingRoomTeaCeremony, "Map"},
        {Zell::Scenes::TibbySleep, "Map"},
        {Zell::Scenes::FunRunner, "TibbySleep"},
        {Zell::Scenes::JumperPuddle, "TibbySleep"},
        {Zell::Scenes::TibbyAttractions, "TibbyAttractionsMap"},
        {Zell::Scenes::DadGolf, "Map"},
    };
    // The cases share one run: each Enter leaves from wherever the previous key led.
    for (const auto& c : cases) {
        Enter(c.from);
        EXPECT_EQ(AfterBack(), c.to) << Zell::SceneName(c.from);
    }
    // Awake again: the dream's way home is the map.
    DataManager::ChangeStateAllCharacters(false);
    Enter(Zell::Scenes::FunRunner);
    EXPECT_EQ(AfterBack(), "Map");
}

TEST_F(BackKeyTest, TheMenuAsksBeforeQuittingAndAnOpenBookClosesFirst) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    RunFor(1.5f);
    // An empty result alone would also fit a key that did nothing, so the dialogue is checked as
    // well.
    EXPECT_EQ(AfterBack(), "");
    EXPECT_TRUE(QuitDialogueOpen());
    test::Input::Back();
    // Two frames are enough for the dialogue to be disposed, so AfterBack with its full second is
    // not needed.
    StepFrames(2);
    EXPECT_FALSE(QuitDialogueOpen()) << "a second Escape closes it";
    RunFor(1);

    OpenBook();
    test::Input::Back();
    ASSERT_TRUE(RunUntil([] { return !Find("/ContentBook/Book").ActiveSelf(); }, 3));
    EXPECT_FALSE(QuitDialogueOpen()) << "the book took the key";
    // Lets the frame that closed the book pass, so the next press counts as a new key and reaches
    // the menu.
    StepFrames(2);
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(QuitDialogueOpen());
}

TEST_F(BackKeyTest, OnTheMapTheBookClosesBeforeTheMapGoesBackAndAKeyDuringASceneChangeIsRefused) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::Map);
    ASSERT_TRUE(RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 1));
    // Two frames in, the menu is still the active scene and is fading out.
    StepFrames(2);
    test::Input::Back();
    ASSERT_TRUE(ReachScene("Map", 5));
    // A key that was kept instead of dropped would act now and send the map back to the menu.
    RunFor(1.5f);
    EXPECT_EQ(Active(), "Map") << "the key pressed while the menu faded out is gone";

    OpenBook();
    EXPECT_EQ(AfterBack(), "");
    // The map has stayed, but the book may still be closing, and until it is gone it would take
    // the next key.
    ASSERT_TRUE(RunUntil([] { return !Find("/ContentBook/Book").ActiveSelf(); }, 3));
    StepFrames(2);
    // With the book closed, the same key now leaves the map.
    EXPECT_EQ(AfterBack(), "MainMenu");
}

TEST_F(BackKeyTest, TheMenuStaysWhileItsQuitQuestionIsOpenAndPressesItselfOnceItIsAnswered) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    RunFor(1);
    EXPECT_EQ(AfterBack(), "");
    ASSERT_TRUE(QuitDialogueOpen());
    // Well past the five seconds after which an undisturbed menu presses its own play button.
    RunFor(8);
    EXPECT_EQ(Active(), "MainMenu") << "the play button waits for the answer";
    EXPECT_TRUE(QuitDialogueOpen());
    test::Input::Back();
    StepFrames(2);
    ASSERT_FALSE(QuitDialogueOpen());
    // Shorter than the five second delay. A timer that had kept counting behind the question would
    // already have opened the map.
    RunFor(3);
    EXPECT_EQ(Active(), "MainMenu") << "the whole delay again";
    // The remaining two seconds or so, the button's punch and the scene change fit within this
    // limit.
    EXPECT_TRUE(ReachScene("Map", 6));
}

TEST_F(BackKeyTest, OnTheMapTheGiftDrawerAndTheCalendarCloseBeforeTheMapGoesBack) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Enter(Zell::Scenes::Map);
    auto view = Find("/Canvas/DailyReward").GetComponent<DailyReward::DailyRewardView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::Input::TapUi(Find("/Canvas/DailyReward/Panel/OpenButton")));
    RunFor(1.5f);
    ASSERT_TRUE(view->IsShowed());
    // The drawer is still part of the map, so the key must close it without starting a scene load.
    EXPECT_EQ(AfterBack(), "");
    EXPECT_FALSE(view->IsShowed()) << "Escape closed the drawer";
    // Lets the drawer finish closing before the calendar is opened.
    RunFor(1.5f);

    auto& calendar = Find("/Canvas/Calendar");
    // The calendar may start hidden, and its button can be tapped only while it is shown.
    if (!calendar.ActiveSelf()) calendar.SetActive(true);
    RunFor(0.5f);
    ASSERT_TRUE(test::Input::TapUi(Find("/Canvas/Calendar/OpenButton")));
    RunFor(1.5f);
    // This object is active while the calendar is open, so it serves as the sign of the open state
    // here and below.
    ASSERT_TRUE(Find("/Canvas/Calendar/BackKey").ActiveSelf());
    EXPECT_EQ(AfterBack(), "");
    EXPECT_FALSE(Find("/Canvas/Calendar/BackKey").ActiveSelf()) << "Escape closed the calendar";
    RunFor(1.5f);
    // The open button is back, which means the calendar has returned to its closed state and not
    // merely lost its back key.
    EXPECT_TRUE(Find("/Canvas/Calendar/OpenButton").ActiveSelf());
    StepFrames(2);
    // Nothing is left open on the map, so the key finally reaches the scene itself.
    EXPECT_EQ(AfterBack(), "MainMenu");
}

}  // namespace
