// The shipped main menu: its self-pressing play button, a tap before it, the
// wish cloud at 7 s, the music order of a run, and the settings panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/formats/json_record.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/languages.h"
#include "framework/localization/localization_storage.h"
#include "framework/ui/dialogue_panel.h"
#include "framework/ui/quit_menu.h"
#include "framework/ui/warning_panel.h"
#include "game/frame/main_menu.h"
#include "game/widgets/wish_cloud.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

using Zell::SceneManagement::SceneLoaderBase;

// Timings are measured from the clock reading that Enter returns on arrival, so the length of the
// start-up does not affect them. SlowTransitions has to come before Enter, so that the game starts
// with the changed settings.
class MenuTest : public test::ShippedGameTest {
protected:
    // The shipped settings with a slower scene change.
    void SlowTransitions(float seconds) {
        auto settings = std::make_shared<Zell::Linker::ProjectSettingsContainer>();
        auto text = engine::Resources::Load<engine::TextAsset>("ProjectSettings");
        ASSERT_TRUE(text);
        // Starts from the shipped values, so the duration is the one setting that differs.
        engine::json::FromJson(text->Text(), *settings);
        settings->transition_duration = seconds;
        // Registered under the shipped name, so a later load of ProjectSettings finds this record
        // instead.
        engine::Resources::AddInMemory("ProjectSettings", settings);
    }
    float Enter() {
        runtime().Start();
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function
        // returns a float.
        EXPECT_TRUE(ReachScene("MainMenu", 5));
        return engine::Time::Elapsed();
    }
};

TEST_F(MenuTest, MenuPressesItselfAfterFiveSecondsAndOpensTheMap) {
    log().ExpectNoErrors();
    const float entered = Enter();
    ASSERT_TRUE(RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 6));
    // The load begins after the delay and the punch together: 5 + 0.3 = 5.3 s.
    EXPECT_NEAR(engine::Time::Elapsed() - entered, 5.3f, 0.1f) << "the press, then its 0.3 s punch";
    ASSERT_TRUE(ReachScene("Map", 5));
    // Carries the clock from 5.3 s to beyond 8.3 s, past the moment when the cloud would have
    // appeared.
    RunFor(3);
    EXPECT_EQ(Active(), "Map") << "the 7 s cloud died with the menu";
    // One press means one request, so nothing was refused.
    EXPECT_EQ(Lines("There is still a transition"), 0);
}

TEST_F(MenuTest, ATapAtFourSecondsOpensTheMapAndTheLatePressIsRefused) {
    // Three seconds keep the menu alive for the later checks. The tap at 4 s starts the change at
    // 4.3 s, so the fade lasts until about 7.3 s and the cloud's 7 s falls inside it.
    SlowTransitions(3);
    const float entered = Enter();
    RunUntil([&] { return engine::Time::Elapsed() - entered >= 4; }, 5);
    test::Input::Tap({640, 150});
    ASSERT_TRUE(RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 1));
    EXPECT_NEAR(engine::Time::Elapsed() - entered, 4.3f, 0.1f);
    // The timer's own press lands at 5 s and asks after its punch, at about 5.3 s. That is 1 s
    // after the tap's change began, within the 1.5 s allowed.
    ASSERT_TRUE(RunUntil([this] { return Lines("There is still a transition") > 0; }, 1.5f))
        << "the timer's press at 5 s asks for a second switch";
    ASSERT_TRUE(WishCloud::instance);
    // At about 5.3 s the cloud exists but is not due yet, so its later appearance is a real
    // change.
    EXPECT_FALSE(WishCloud::instance->IsActive());
    // A narrow window: after the cloud's 7 s and before the fade ends at about 7.3 s.
    RunUntil([&] { return engine::Time::Elapsed() - entered >= 7.05f; }, 2);
    ASSERT_EQ(Active(), "MainMenu") << "still fading out";
    EXPECT_TRUE(WishCloud::instance->IsActive()) << "the cloud pops up at 7 s";
    EXPECT_EQ(Lines("bubble idea 2"), 0) << "its sound plays without complaint";
    ASSERT_TRUE(ReachScene("Map", 10));
    // Still one refusal after the map has loaded, so the timer did not ask again.
    EXPECT_EQ(Lines("There is still a transition"), 1);
}

TEST_F(MenuTest, MusicKeepsOneShuffledOrderAndSkipsAMissingTrack) {
    runtime().Start();
    Step();
    // "Star3" cannot be played from here on.
    auto storage = Zell::LocalizationManager::storage();
    ASSERT_TRUE(storage);
    // The storage key is lower case although the track is called Star3. The name stays in the
    // playing order; only its sound is gone.
    storage->nonlanguage_sounds.erase("star3");

    std::vector<std::pair<std::string, int>> started;
    std::string last;
    // Fifteen starts are three rounds of five tracks. The frame limit makes a stalled player fail
    // the size check instead of looping for ever.
    for (int frame = 0; frame < 3000 && started.size() < 15; ++frame) {
        // The current name is polled once a frame, and a change counts as a start. Even the
        // missing track is seen, because its name is set before it is skipped.
        if (MusicController::newSound != last) {
            last = MusicController::newSound;
            started.emplace_back(last, engine::Time::FrameCount());
        }
        Step();
    }
    ASSERT_EQ(started.size(), 15u);
    std::vector<std::string> cycle;
    for (int i = 0; i < 5; ++i) cycle.push_back(started[i].first);
    // The order is random, so a sorted copy is compared: the first round must hold each of the
    // five names once.
    std::vector<std::string> sorted = cycle;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Star1", "Star2", "Star3", "Star4", "Star5"}));
    // Later rounds repeat the first without a new shuffle: start 7 must be the same track as start
    // 2.
    for (size_t i = 5; i < started.size(); ++i) EXPECT_EQ(started[i].first, cycle[i % 5]) << i;
    // A gap needs the following start, so the loop stops one short of the end.
    for (size_t i = 5; i + 1 < started.size(); ++i) {
        const int gap = started[i + 1].second - started[i].second;
        if (started[i].first == "Star3")
            EXPECT_LE(gap, 2) << "a missing clip counts as stopped at once";
        else
            EXPECT_GE(gap, 20) << started[i].first << " plays its 0.4 s";
    }
}

TEST_F(MenuTest, TheSettingsPanelMutesMusicSwitchesLanguageAndHoldsTheMenuWhileOpen) {
    log().ExpectNoErrors();
    Enter();
    RunFor(1);
    auto panel = Find("/Settings").GetComponent<Zell::SettingsPanel>();
    ASSERT_TRUE(panel);
    TapUi(Find("/Canvas/SettingsButton"));
    RunFor(0.5f);
    ASSERT_TRUE(panel->isVisible());
    // The reference is used again after the map has loaded, to show that the mute outlives the
    // menu.
    auto& music = Zell::AudioController::GetGroup(Zell::StreamGroup::MUSIC);
    EXPECT_FALSE(music.IsMuted());
    TapUi(Find("/Settings/Panel/Music"));
    EXPECT_TRUE(music.IsMuted());
    TapUi(Find("/Settings/Panel/Languages/Russian"));
    EXPECT_EQ(Languages::GetLanguage(), Languages::Language::Russian);
    // Longer than the five second delay, so a menu that did not wait would have left by now.
    RunFor(8);
    EXPECT_EQ(Active(), "MainMenu") << "the menu waits while its settings are open";
    test::Input::Back();
    RunFor(0.5f);
    EXPECT_FALSE(panel->isVisible()) << "Escape closes the panel";
    // The quit menu has no panel at all, so the key that closed the settings did not also open the
    // question.
    EXPECT_FALSE(Find("/QuitMenu").GetComponent<Zell::QuitMenu>()->panel) << "and only the panel";
    EXPECT_TRUE(ReachScene("Map", 8)) << "the menu goes on once the panel is closed";
    EXPECT_TRUE(music.IsMuted()) << "the choice stays";
}

}  // namespace
