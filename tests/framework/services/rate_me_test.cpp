/*
 * Plays the rate-me dialogue from ShowDialogue to the close callback, which reports whether the
 * visit ended positively. RateMeModule is static: panel, state and counters are shared, and the
 * counters also live in the store. A positive star schedules a review about a second later, which
 * a close or a negative star can overtake. A refused ShowDialogue reports false as well, so a
 * caller waiting for the close goes on. Fixtures differ in platform, language and resources.
 */
#include "framework/services/rate_me.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/app.h"
#include "engine/time/time.h"
#include "engine/net/reachability.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/ui/ordered_views.h"
#include "framework/ui/rate_me_components.h"
#include "framework/ui/warning_panel.h"
#include "tests/framework/panels/panel_fixture.h"

namespace {

using RateMePlugin::RateMeModule;
using State = RateMePlugin::RateMeModule::DialogState;

// Derived fixtures set platform, language and withResources in their constructors, because
// Configure and SetUp read them before the test body runs.
class RateMeTest : public paneltest::PanelTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        PanelTest::Configure(o);
        o.platform = platform;
        o.systemLanguage = language;
    }
    // Resources are copied before the start and the close recorder is added after it. With
    // withResources off, the warning panel is there but the rating panel is missing.
    void SetUp() override {
        PanelTest::SetUp();
        CopyWarningPanel();
        if (withResources) CopyResources({"RateMeModuleRes"});
        StartAndSettle();
        RateMeModule::AddOnCloseDialogue([this](bool positive) { closes.push_back(positive); });
    }
    // Needs a panel, so ShowDialogue has to succeed first. The index follows the row: 0 is the
    // lowest star, 4 the highest.
    std::vector<engine::Ref<RateMePlugin::StarScript>> Stars() {
        return RateMeModule::rate_me_panel()->GetComponentsInChildren<RateMePlugin::StarScript>();
    }
    // Pointer down alone counts as choosing a star; no release or click is sent.
    static void Press(const engine::Ref<RateMePlugin::StarScript>& star) {
        engine::ui::PointerEvent e;
        star->OnPointerDown(e);
    }
    static void Close() { RateMeModule::rate_me_panel()->GetComponentInChildren<RateMePlugin::CloseButton>()->Click(); }

    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    engine::SystemLanguage language = engine::SystemLanguage::English;
    bool withResources = true;
    // One entry for each reported close, true for a positive one. Tests clear it between parts so
    // that a comparison sees just the latest.
    std::vector<bool> closes;
};

TEST_F(RateMeTest, OverlayShowsWithItsTextVoiceAndDimmedStars) {
    ASSERT_TRUE(RateMeModule::ShowDialogue(true, true, false));
    auto panel = RateMeModule::rate_me_panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(RateMeModule::dialogState(), State::ShowPrefabOnly);
    auto text = panel->GetComponentInChildren<RateMePlugin::TextScript>()->GetSceneObject().GetComponent<engine::ui::Text>();
    EXPECT_EQ(text->GetText(), "Do you like the game? Please rate it!");
    // The voice is checked one frame after the dialogue opens.
    Step();
    EXPECT_TRUE(Zell::Audio::AudioControllerBase::IsSoundPlaying("rateme_English"));
    auto stars = Stars();
    ASSERT_EQ(stars.size(), 5u);
    // The third star lights itself and those before it: indices 0 to 2 are opaque, 3 and 4 keep
    // dimAlpha.
    Press(stars[2]);
    for (size_t i = 0; i < stars.size(); ++i)
        EXPECT_FLOAT_EQ(stars[i]->starImage->Color().a, i <= 2 ? 1.0f : RateMePlugin::StarScript::dimAlpha) << i;
    auto rate = panel->GetComponentInChildren<RateMePlugin::RateButtonScript>();
    EXPECT_TRUE(rate->btn->IsInteractable()) << "the first star unlocks the rate button";
}

TEST_F(RateMeTest, PositiveStarOpensTheReviewASecondLaterAndTheReviewCloses) {
    RateMeModule::ShowDialogue(true, true, false);
    Press(Stars()[4]);
    RunFor(0.5f);
    EXPECT_TRUE(RateMeModule::IsVisible()) << "a positive star alone never closes the dialogue";
    EXPECT_TRUE(closes.empty());
    // 0.5 + 0.6 = 1.1 s, just past the delay of the review; the count goes up and is stored at the
    // same time.
    RunFor(0.6f);
    EXPECT_EQ(RateMeModule::countOfPositiveReview(), 1);
    EXPECT_EQ(engine::Store().GetInt("RateMeModule:positive"), 1);
    // Without the review plug-in the store page opens and the review counts as done next frame.
    StepFrames(2);
    EXPECT_FALSE(RateMeModule::IsVisible());
    EXPECT_EQ(closes, std::vector<bool>{true});
    // The panel is hidden rather than destroyed, so the object is still there to ask.
    EXPECT_FALSE(RateMeModule::rate_me_panel()->ActiveSelf());
    // Asking 1000 s ahead rules out the 60 s interval as the reason; what refuses is the positive
    // count.
    EXPECT_FALSE(RateMeModule::CanShow(engine::Time::Elapsed() + 1000)) << "never again after a positive rating";
}

TEST_F(RateMeTest, CloseAndNegativeStarsChangeWhatThePendingReviewDoes) {
    // A close right after a positive star counts as positive.
    RateMeModule::ShowDialogue(true, true, false);
    // The fourth star is positive too. Closing before its second is over counts the review at once
    // and adds nothing to the closed counter.
    Press(Stars()[3]);
    Close();
    EXPECT_EQ(RateMeModule::countOfPositiveReview(), 1);
    EXPECT_EQ(RateMeModule::countOfCloseDialog(), 0);
    StepFrames(2);
    EXPECT_EQ(closes, std::vector<bool>{true});
    // Runs past the moment the review was due; a second count would show that it had not been
    // stopped.
    RunFor(1.5f);
    EXPECT_EQ(RateMeModule::countOfPositiveReview(), 1) << "the scheduled review was stopped";

    // A negative star after a positive one cancels the scheduled review.
    closes.clear();
    // Opens although one positive review is already counted, so true as the second argument
    // overrides the limits. Tests of the limits pass false.
    RateMeModule::ShowDialogue(true, true, false);
    Press(Stars()[4]);
    // The last star pressed decides: the pending review goes, and the dialogue stays open until
    // the rate button is used.
    Press(Stars()[0]);
    RunFor(1.5f);
    EXPECT_TRUE(RateMeModule::IsVisible());
    EXPECT_FALSE(RateMeModule::HasPendingReview());
    // The button acts on the negative star, counts it and closes with false, with no frame needed
    // in between.
    RateMeModule::rate_me_panel()->GetComponentInChildren<RateMePlugin::RateButtonScript>()->btn->OnClick().Invoke();
    EXPECT_EQ(RateMeModule::countOfNegativeReview(), 1);
    EXPECT_EQ(closes, std::vector<bool>{false});
}

TEST_F(RateMeTest, LimitsAndIntervalKeepTheDialogueAway) {
    engine::net::SetReachability(engine::net::NetworkReachability::LocalArea);
    RunFor(0.1f);
    EXPECT_TRUE(RateMeModule::ShowDialogue(true, false, false));
    Close();
    EXPECT_EQ(RateMeModule::countOfCloseDialog(), 1);
    closes.clear();
    // Asked right after the close, the module refuses and reports false without showing anything.
    EXPECT_FALSE(RateMeModule::ShowDialogue(true, false, false)) << "within 60 s of the last close";
    EXPECT_EQ(closes, std::vector<bool>{false}) << "a caller waiting for the close goes on";
    engine::net::SetReachability(engine::net::NetworkReachability::None);
    EXPECT_FALSE(RateMeModule::CanShow(engine::Time::Elapsed() + 1000)) << "offline";
    // 61 s takes the 60 s interval out of play, so being offline is the reason left for the
    // refusal.
    RunFor(61);
    closes.clear();
    EXPECT_FALSE(RateMeModule::ShowDialogue(true, false, false)) << "offline";
    EXPECT_EQ(closes, std::vector<bool>{false});
    EXPECT_FALSE(RateMeModule::IsVisible());
}

// One stored counter and whether the dialogue may still show with it.
struct StoredCount {
    const char* key;
    int value;
    bool valid;
};

class StoredLimitsTest : public RateMeTest, public ::testing::WithParamInterface<StoredCount> {};

// The counters are read at the module's first use in a run.
TEST_P(StoredLimitsTest, StoredCountsDecideWhetherTheDialogueMayShow) {
    // Has to come before the first question to the module; a value written after the counters are
    // read would not be seen.
    engine::Store().SetInt(GetParam().key, GetParam().value);
    EXPECT_EQ(RateMeModule::IsValidEvaluation(), GetParam().valid);
    EXPECT_EQ(RateMeModule::CanShow(engine::Time::Elapsed() + 1000), GetParam().valid);
    // The rest applies to refusals; for allowed counts the two answers above are the whole check.
    if (GetParam().valid) return;
    EXPECT_FALSE(RateMeModule::ShowDialogue(true, false, false));
    EXPECT_EQ(closes, std::vector<bool>{false}) << "a refusal still closes";
}

// Pairs sit on both sides of a limit: negative passes at 1 and stops at 2, closed passes at 2 and
// stops at 3. A single positive review is enough to stop.
INSTANTIATE_TEST_SUITE_P(Counts, StoredLimitsTest,
                         ::testing::Values(StoredCount{"RateMeModule:negative", 1, true},
                                           StoredCount{"RateMeModule:negative", 2, false},
                                           StoredCount{"RateMeModule:closed", 2, true},
                                           StoredCount{"RateMeModule:closed", 3, false},
                                           StoredCount{"RateMeModule:positive", 1, false}),
                         [](const ::testing::TestParamInfo<StoredCount>& info) {
                             // GoogleTest allows just letters, digits and underscores in these
                             // names, so the part up to the colon is cut: "RateMeModule:negative"
                             // with 2 becomes negative2.
                             std::string key = info.param.key;
                             return key.substr(key.find(':') + 1) + std::to_string(info.param.value);
                         });

TEST_F(RateMeTest, DebugInfoLineWithoutTheGamesOffer) {
    std::string info;
    RateMePlugin::RataMeBaseOffer::AddRateMeInfoToHiddenMenu(info);
    EXPECT_EQ(info, "Rate Me is <b>not defined!</b>\n");
}

class DesktopRateMeTest : public RateMeTest {
protected:
    DesktopRateMeTest() { platform = engine::RuntimePlatform::LinuxDesktop; }
};

TEST_F(DesktopRateMeTest, UnsupportedPlatformShowsNothingButTellsTheCaller) {
    // Refuses without a report: after both calls closes holds a single entry, the one from
    // ShowDialogue.
    EXPECT_FALSE(RateMeModule::SetDialogueState(State::ShowPrefabOnly));
    EXPECT_FALSE(RateMeModule::ShowDialogue(true, true, false));
    EXPECT_EQ(closes, std::vector<bool>{false}) << "end panels waiting for the close come back";
    EXPECT_EQ(RateMeModule::dialogState(), State::Hide);
    EXPECT_FALSE(RateMeModule::rate_me_panel());
}

class MissingPanelTest : public RateMeTest {
protected:
    MissingPanelTest() { withResources = false; }
};

TEST_F(MissingPanelTest, MissingPanelIsLoggedAndTellsTheCaller) {
    EXPECT_FALSE(RateMeModule::ShowDialogue(true, true, false));
    EXPECT_TRUE(log().Contains(engine::LogType::Error,
                               "RateMeCanvas prefab not found in Resources/RateMeModuleRes/ directory."));
    EXPECT_EQ(closes, std::vector<bool>{false});
    // Without the text file the result is empty and an error is logged, so callers get a usable
    // string either way.
    EXPECT_EQ(RateMeModule::GetLocalisedText(""), "");
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "RateMeText not found in Resources/RateMeModuleRes/ directory."));
}

class RussianRateMeTest : public RateMeTest {
protected:
    RussianRateMeTest() { language = engine::SystemLanguage::Russian; }
};

TEST_F(RussianRateMeTest, TextAndVoiceInTheLanguage) {
    // An unknown key gives the standard question in the current language, not an empty text.
    EXPECT_EQ(RateMeModule::GetLocalisedText("missing_key"), "Вам нравится игра? Пожалуйста, оцените её!");
    auto clip = RateMeModule::GetLocalisedAudio();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "rateme_Russian");
}

class RussianFallbackTest : public RussianRateMeTest {
protected:
    // Calls RuntimeTest::SetUp directly, because RateMeTest::SetUp would start the runtime before
    // the files could be changed. This fixture therefore has no warning panel and records no
    // closes.
    void SetUp() override {
        RuntimeTest::SetUp();
        CopyResources({"RateMeModuleRes"});
        // Replaces the copied texts with lines of the form language|text, without Russian. They
        // end in \r\n, and the expected result shows that the \r must not stay in the text.
        std::ofstream(root / "Resources" / "RateMeModuleRes" / "RateMeText.txt", std::ios::trunc)
            << "German|Gefällt dir das Spiel?\r\nEnglish|Do you like it?\r\n";
        // With this clip gone the Russian voice is missing as well; the lookup logs that and takes
        // the English one.
        std::filesystem::remove(root / "Resources" / "RateMeModuleRes" / "rateme_Russian.clip.json");
        StartAndSettle();
    }
};

TEST_F(RussianFallbackTest, MissingLanguageFallsBackToEnglish) {
    EXPECT_EQ(RateMeModule::GetLocalisedText(""), "Do you like it?");
    auto clip = RateMeModule::GetLocalisedAudio();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "rateme_English");
    EXPECT_TRUE(log().Contains(engine::LogType::Error,
                               "Sound rateme_Russian not found in Resources/RateMeModuleRes/ directory."));
}

TEST_F(RateMeTest, CloseButtonWithoutTheModuleLeadsToTheFirstScene) {
    // OnClose is static and shared by the close buttons. Emptied, it leaves Click with no one to
    // tell, and the button then starts loading a scene itself.
    RateMePlugin::CloseButton::OnClose().Clear();
    auto button = engine::SceneObject::Create("Close")->AddComponent<RateMePlugin::CloseButton>();
    button->Click();
    EXPECT_TRUE(Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel());
}

}  // namespace
