/*
 * Opens the debug menu's window directly, without the gate, and checks its advert block against a
 * fake advert service. The tests press the block's controls, let the fake report that an advert
 * was shown, completed or closed, and step a frame before reading the status texts. The block is
 * reached through a shared instance that exists while the window is open. Two things outlast a
 * button press and are checked as well: the interval between interstitials and the banner
 * position.
 */
#include "framework/debug/hidden_menu_ads.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/workers.h"
#include "engine/services/ads.h"
#include "framework/ads/ads_manager.h"
#include "framework/core/zell_debug.h"
#include "framework/debug/hidden_window.h"
#include "tests/framework/debug/debug_fixture.h"
#include "tests/support/fake_ads.h"

namespace {

using engine::ads::AdType;
using test::FakeAds;
using Zell::AdsManager;
using Zell::ADS::HiddenMenuAdsExtension;
using Window = Zell::HiddenInformation::HiddenWindow;

class HiddenMenuAdsTest : public zelltest::DebugMenuTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        DebugMenuTest::Configure(options);
        // Set after the base configuration, so the base cannot overwrite it.
        options.platform = engine::RuntimePlatform::Android;
    }
    void TearDown() override {
        // Worker threads are joined while the runtime still exists; the other order could leave
        // one running against a runtime already torn down.
        engine::Workers::JoinAll();
        DebugMenuTest::TearDown();
    }
    // The argument is the scene to go back to. Building is spread over frames, so callers check
    // built before they touch the controls.
    std::shared_ptr<Window> Open() {
        auto window = Window::Create("Next");
        StepFrames(6);
        return window;
    }
    // The advert type's number is the index into the block's array. It needs the shared instance,
    // so call it after Open and before the window closes.
    static std::string Status(AdType type) {
        return HiddenMenuAdsExtension::instance->adFormats[static_cast<size_t>(type)].adStatus->GetText();
    }
};

TEST_F(HiddenMenuAdsTest, InterstitialsHaveNoIntervalUntilTheMenuCloses) {
    FakeAds::SetReady(AdType::Interstitial, true);
    AdsManager::CreateManager();
    // The interval must be set before the window opens, because opening puts it to 0 and closing
    // brings back the value found then, here 30.
    engine::ads::Settings::SetInterstitialInterval(30);
    auto window = Open();
    ASSERT_TRUE(window->built);
    ASSERT_TRUE(HiddenMenuAdsExtension::instance);
    EXPECT_EQ(engine::ads::Settings::InterstitialInterval(), 0);
    EXPECT_EQ(HiddenMenuAdsExtension::instance->adFormats[1].adReadyInfo->GetText(), "Ready");
    EXPECT_TRUE(Labelled<engine::ui::Toggle>("Debug Ads"));
    EXPECT_TRUE(Labelled<engine::ui::Toggle>("Ad Bot|Top"));

    TapOn(Labelled<engine::ui::Button>("Interstitial"));
    EXPECT_FALSE(window->baseObject->ActiveSelf()) << "the menu steps aside for the advert";
    // Hiding the menu for the advert is not the same as closing it, so the interval stays at 0.
    EXPECT_EQ(engine::ads::Settings::InterstitialInterval(), 0);
    FakeAds::Close(AdType::Interstitial);
    // The closing of the advert takes effect in the menu on the next frame.
    Step();
    EXPECT_TRUE(window->baseObject->ActiveSelf());
    EXPECT_EQ(Status(AdType::Interstitial), "Completed");

    window->Close();
    // Close also clears the shared instance, so Status cannot be used from here on.
    EXPECT_FALSE(HiddenMenuAdsExtension::instance);
    EXPECT_EQ(engine::ads::Settings::InterstitialInterval(), 30);
}

// The advert log category follows the toggle both ways.
TEST_F(HiddenMenuAdsTest, DebugAdsTogglesTheAdvertLogWithIt) {
    using Zell::Utility::ZellDebug;
    using Zell::Utility::ZellDebugExtensions;
    AdsManager::CreateManager();
    auto window = Open();
    ASSERT_TRUE(window->built);
    auto toggle = Labelled<engine::ui::Toggle>("Debug Ads");
    ASSERT_TRUE(toggle);
    // Two rounds of on and off show that switching back works as well, and that the preset and the
    // log category agree after each change.
    for (bool on : {true, false, true, false}) {
        toggle->SetIsOn(on);
        EXPECT_EQ(engine::ads::Preset::Current().debugMode, on);
        EXPECT_EQ(ZellDebugExtensions::IsEnabled(ZellDebug::ADS), on) << on;
    }
}

// The status goes from "Visible" to "Completed" when the reward is earned, and its final text is
// settled when the advert closes. A close after completion gives "Reward received"; a close
// without it gives "Reward failed". The menu returns in both cases.
TEST_F(HiddenMenuAdsTest, RewardedVideoReportsItsRewardAndTheMenuComesBack) {
    FakeAds::SetReady(AdType::Rewarded, true);
    AdsManager::CreateManager();
    auto window = Open();
    ASSERT_TRUE(window->built);
    struct Case {
        bool complete;
        const char* status;
    };
    for (const Case& c : {Case{true, "Reward received"}, Case{false, "Reward failed"}}) {
        // Readiness is set again in each pass, so the second showing does not depend on the state
        // the first one left.
        engine::ads::Record::CurrentManager()->SetReadyState(AdType::Rewarded, true);
        // Invokes the click handler directly, so this test does not depend on where the button
        // lies on the screen.
        Labelled<engine::ui::Button>("Rewarded")->OnClick().Invoke();
        EXPECT_FALSE(window->baseObject->ActiveSelf());
        FakeAds::Shown(AdType::Rewarded);
        Step();
        EXPECT_EQ(Status(AdType::Rewarded), "Visible");
        if (c.complete) {
            FakeAds::CompleteReward();
            Step();
            EXPECT_EQ(Status(AdType::Rewarded), "Completed");
        }
        FakeAds::Close(AdType::Rewarded);
        Step();
        EXPECT_EQ(Status(AdType::Rewarded), c.status);
        EXPECT_TRUE(window->baseObject->ActiveSelf()) << c.status;
    }
}

// No CreateManager call here: the block must still build, with its status and ready texts left
// blank, and a press must end in a logged error rather than a hidden menu.
TEST_F(HiddenMenuAdsTest, WithoutAManagerTextsWaitAndButtonsReportTheMissingBridge) {
    auto window = Open();
    ASSERT_TRUE(window->built);
    ASSERT_TRUE(HiddenMenuAdsExtension::instance);
    EXPECT_EQ(Status(AdType::Interstitial), "");
    EXPECT_EQ(HiddenMenuAdsExtension::instance->adFormats[2].adReadyInfo->GetText(), "");
    Labelled<engine::ui::Button>("Rewarded")->OnClick().Invoke();
    EXPECT_TRUE(
        log().Contains(engine::LogType::Error, "Show Rewarded failed: Ads Manager bridge not created"));
    Step();
    EXPECT_TRUE(window->baseObject->ActiveSelf()) << "a failed show gives the menu back";
    log().Clear();

    // The delay is one piece of a longer text, so all texts are searched for that piece.
    bool info = false;
    for (auto& t : engine::FindObjectsOfType<engine::ui::Text>())
        info = info || t->GetText().find("|Inter delay:<b>") != std::string::npos;
    EXPECT_TRUE(info);
}

// Changing the side swaps top and bottom and keeps left or right: BottomLeft becomes TopLeft and
// back. The window gives way to the banner, ending at 0.83 of the height for a top banner and
// starting at 0.17 for a bottom one.
TEST_F(HiddenMenuAdsTest, BannerSideSwapsTopAndBottom) {
    AdsManager::CreateManager();
    auto window = Open();
    ASSERT_TRUE(window->built);
    auto& block = *HiddenMenuAdsExtension::instance;
    AdsManager::SetBannerPosition(engine::ads::BannerPosition::BottomLeft);
    block.ChangeBannerSide(false);
    EXPECT_EQ(AdsManager::GetAdPos(), engine::ads::BannerPosition::TopLeft);
    EXPECT_NEAR(window->baseTran->AnchorMax().y, 0.83f, 1e-6);
    block.ChangeBannerSide(true);
    EXPECT_EQ(AdsManager::GetAdPos(), engine::ads::BannerPosition::BottomLeft);
    EXPECT_NEAR(window->baseTran->AnchorMin().y, 0.17f, 1e-6);
    // The toggle is changed without calling ChangeBannerSide. The TopRight result then shows that
    // MoveBannerRight takes the vertical side from the toggle, not from the banner's present
    // position at the bottom.
    block.bannerDownToggle->SetIsOnSilently(false);
    block.MoveBannerRight();
    EXPECT_EQ(AdsManager::GetAdPos(), engine::ads::BannerPosition::TopRight);
}

}  // namespace
