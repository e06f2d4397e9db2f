// The advert manager: building the SDK, the show rules, the callbacks turned
// into events (also when the SDK calls from a worker thread), impressions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/workers.h"
#include "engine/services/ads.h"
#include "engine/store/key_value_store.h"
#include "framework/ads/ads_interop.h"
#include "framework/ads/ads_manager.h"
#include "framework/core/zell_debug.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/fake_ads.h"

namespace {

using engine::LogType;
using engine::ads::AdType;
using test::FakeAds;
using ::testing::ElementsAre;
using Zell::AdsManager;
using Zell::ADS::Core::AdsInterop;
using Zell::Utility::ZellDebug;
using Zell::Utility::ZellDebugExtensions;

class AdsManagerTest : public zelltest::RuntimeTest {
protected:
    // The base runs first, so that nothing it sets can overwrite the platform chosen here.
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        options.platform = engine::RuntimePlatform::Android;
    }

    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
        // Tests that search the log run with the advert category switched on; a 0 in this slot
        // switches it off.
        ZellDebugExtensions::debugMode[static_cast<int>(ZellDebug::ADS)] = 1;
        Record("interstitial shown", AdsManager::OnInterstitialShown());
        Record("interstitial closed", AdsManager::OnInterstitialClosed());
        Record("rewarded shown", AdsManager::OnRewardedShown());
        Record("rewarded complete", AdsManager::OnRewardedComplete());
        Record("rewarded closed", AdsManager::OnRewardedClosed());
        // Flag writes go into the same list as the advert events, which lets a test assert their
        // relative order, such as the flag rising before the shown event.
        AdsInterop::AddOnFullscreenAdVisibilityChanged(engine::Action<bool>(
            engine::ActionKey(this, "flag"), [this](bool v) { events.push_back(v ? "flag true" : "flag false"); }));
    }

    // Workers are joined before the base teardown, so that no SDK callback is still running on a
    // thread while the runtime and this fixture go away.
    void TearDown() override {
        engine::Workers::JoinAll();
        RuntimeTest::TearDown();
    }

    // The name is both the key's tag and the recorded text. The lambda copies it because callers
    // pass a temporary string.
    void Record(const std::string& name, AdsManager::Event& event) {
        event += engine::Action<>(engine::ActionKey(this, name), [this, name] { events.push_back(name); });
    }

    // Readiness is set before the manager is built, and the default argument makes the
    // interstitial explicitly not ready rather than leaving it as it was.
    void Create(bool interstitialReady = false) {
        FakeAds::SetReady(AdType::Interstitial, interstitialReady);
        AdsManager::CreateManager();
        ASSERT_TRUE(AdsManager::current());
    }

    bool Visible() const { return AdsInterop::isFullscreenAdVisible(); }

    // Handlers append here without a lock, so the fixture depends on events being raised on the
    // main thread, even when the SDK delivers from a worker.
    std::vector<std::string> events;
};

// ---- ShowInternal ----

struct ShowCase {
    const char* name;
    AdType type;
    // Busy means the fullscreen flag is already up before the call, manager that one has been
    // created, and ready that the fake SDK has an advert to show.
    bool busy, manager, ready;
    // True does not prove that an advert was shown: the busy case also returns true, without any
    // event.
    bool result;
    const char* logged;  // empty: nothing
    // What must have been recorded by the time ShowInternal returns, before any frame is stepped.
    std::vector<std::string> events;
};

// Six cases combined with two delivery threads give twelve tests, so the outcome must not depend
// on the thread the SDK calls from.
class ShowInternalTest : public AdsManagerTest,
                         public ::testing::WithParamInterface<std::tuple<ShowCase, engine::ads::Delivery>> {};

TEST_P(ShowInternalTest, ResultFlagEventsAndTheCloseThatFollowsFromEitherThread) {
    const auto& [c, delivery] = GetParam();
    FakeAds::DeliverOn(delivery);
    if (c.manager) Create(c.ready);
    // Create sets the interstitial's readiness only, so the rewarded one is set apart; the case
    // then holds for whichever type it asks for.
    FakeAds::SetReady(AdType::Rewarded, c.ready);
    if (c.busy) AdsInterop::SetIsFullscreenAdVisible(true);
    // Raising the flag for a busy case has already recorded an event, and building the manager may
    // have logged. Clearing both leaves only the effects of the show call.
    events.clear();
    log().Clear();

    EXPECT_EQ(AdsManager::ShowInternal(c.type, AdsManager::current()), c.result) << c.name;
    EXPECT_EQ(events, c.events) << c.name;
    // The flag is up either because the case raised it beforehand or because the show went
    // through. A refusal must neither raise nor lower it.
    EXPECT_EQ(Visible(), c.busy || (c.result && c.manager)) << c.name;
    if (*c.logged)
        EXPECT_TRUE(log().Contains(c.logged)) << c.name;
    else
        EXPECT_TRUE(log().Lines().empty()) << c.name;

    // Only the two successful cases have a close to follow. The busy case has to be excluded by
    // its own flag, since its result is true as well.
    if (!(c.result && c.manager && !c.busy)) return;
    // The SDK's show was asked once; its close lands on the main thread.
    EXPECT_EQ(engine::ads::Record::Shows().size(), 1u);
    FakeAds::Close(c.type);
    // A worker's close must have been handed over before frames are counted on the fake clock.
    engine::Workers::JoinAll();
    // The close is handled on the main thread, so frames must run before the flag can fall.
    ASSERT_TRUE(RunUntil([&] { return !Visible(); }, 1.0f)) << c.name;
    const std::string closed = c.type == AdType::Interstitial ? "interstitial closed" : "rewarded closed";
    EXPECT_THAT(events, ::testing::Contains(closed));
    // The flag falls after the closed event, so a listener to that event still finds the
    // fullscreen state set.
    EXPECT_EQ(events.back(), "flag false");
}

// Each refusal leaves the other conditions favourable where it can: the case without a manager has
// a ready advert, and the wrong type is refused without a log line although everything else would
// allow a show.
const ShowCase kShowCases[] = {
    {"wrong type", AdType::Banner, false, true, true, false, "", {}},
    {"busy", AdType::Interstitial, true, true, true, true,
     "Show Interstitial failed: Fullscreen Ad already visible", {}},
    {"no manager", AdType::Rewarded, false, false, true, false,
     "Show Rewarded failed: Ads Manager bridge not created", {}},
    {"not ready", AdType::Interstitial, false, true, false, false, "Show Interstitial failed. Ad not ready.", {}},
    {"ok interstitial", AdType::Interstitial, false, true, true, true, "Call Show Interstitial",
     {"flag true", "interstitial shown"}},
    {"ok rewarded", AdType::Rewarded, false, true, true, true, "Call Show Rewarded",
     {"flag true", "rewarded shown"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShowInternalTest,
                         ::testing::Combine(::testing::ValuesIn(kShowCases),
                                            ::testing::Values(engine::ads::Delivery::Main,
                                                              engine::ads::Delivery::Worker)));

// ---- refusals ----

TEST_F(AdsManagerTest, RefusedInterstitialReportsItsCloseOnTheNextFrame) {
    // The refusal is logged at once, but the close is put off to the next frame, so the caller
    // gets control back before its close handlers run.
    AdsManager::ShowInterstitial();
    EXPECT_TRUE(log().Contains(LogType::Error, "Show Interstitial failed: Ads Manager bridge not created"));
    EXPECT_TRUE(events.empty());
    Step();
    // The flag was never up, yet its event is heard, because the fullscreen setter notifies on
    // every write.
    EXPECT_THAT(events, ElementsAre("interstitial closed", "flag false"));
}

TEST_F(AdsManagerTest, RewardedNotReadyFailsOnTheNextFrame) {
    Create();
    EXPECT_FALSE(AdsManager::ShowRewardedVideoAd());
    EXPECT_TRUE(events.empty());
    Step();
    EXPECT_TRUE(log().Contains(LogType::Warning, "Rewarded Ad Failed to Show: Not ready"));
    // Here the flag event comes before the close, the reverse of the refused interstitial.
    // Handlers should not assume one order for both formats.
    EXPECT_THAT(events, ElementsAre("flag false", "rewarded closed"));
}

TEST_F(AdsManagerTest, RewardedUnderAVisibleInterstitialIsRefusedAndLeavesItsFlag) {
    Create(true);
    FakeAds::SetReady(AdType::Rewarded, true);
    AdsManager::ShowInterstitial();
    ASSERT_TRUE(Visible());
    // Drops the interstitial's own shown and flag events, so the list holds only what the refused
    // rewarded show causes.
    events.clear();

    EXPECT_FALSE(AdsManager::ShowRewardedVideoAd());
    Step();
    EXPECT_TRUE(log().Contains(LogType::Warning, "Rewarded Ad Failed to Show: Fullscreen Ad already visible"));
    // No flag event may appear: the flag belongs to the interstitial still on screen, and a
    // refused rewarded show that lowered it would report the screen as free.
    EXPECT_THAT(events, ElementsAre("rewarded closed"));
    EXPECT_TRUE(Visible());
    // The refused request never reached the SDK.
    EXPECT_THAT(engine::ads::Record::Shows(), ElementsAre(AdType::Interstitial));

    FakeAds::Close(AdType::Interstitial);
    Step();
    EXPECT_FALSE(Visible());
}

TEST_F(AdsManagerTest, InterstitialFailingOnAWorkerThreadReportsAfterTheShowCall) {
    Create(true);
    // The SDK fails at once from a worker: the close still waits for the main thread.
    FakeAds::DeliverOn(engine::ads::Delivery::Worker);
    AdsManager::ShowInterstitial();
    FakeAds::FailShow(AdType::Interstitial, "no fill");
    engine::Workers::JoinAll();
    // The worker has finished by now, yet the flag is still up: the failure waits in the main
    // thread's queue until the next frame.
    EXPECT_TRUE(Visible());
    Step();
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(log().Contains(LogType::Warning, "Interstitial Ad Failed to Show: no fill"));
}

// ---- rewards and impressions ----

TEST_F(AdsManagerTest, RewardCompletedThenClosedRestartsTheInterstitialInterval) {
    Create();
    FakeAds::SetReady(AdType::Rewarded, true);
    ASSERT_TRUE(AdsManager::ShowRewardedVideoAd());
    // Building the manager restarts the interval too, so the test counts from here and checks the
    // difference.
    const int restarts = engine::ads::Record::IntervalRestarts();
    events.clear();
    // Both callbacks arrive before a frame runs, and the single step must deliver them in the
    // order in which they came.
    FakeAds::CompleteReward();
    FakeAds::Close(AdType::Rewarded);
    Step();
    EXPECT_THAT(events, ElementsAre("rewarded complete", "rewarded closed", "flag false"));
    EXPECT_EQ(engine::ads::Record::IntervalRestarts(), restarts + 1);
}

TEST_F(AdsManagerTest, ImpressionsStoreTheLastNetworkPerType) {
    Create();
    auto banner = AdsManager::bannerView();
    ASSERT_TRUE(banner);
    // The banner's event is raised on the view itself, with an empty second field; the stored text
    // is then the bare network name, without parentheses.
    banner->ImpressionEvent.Invoke(engine::ads::Impression{"NetA", "", 1.0, "", "", ""});
    FakeAds::Impression(AdType::Interstitial, "NetB", "c42", 2.0);
    Step();
    EXPECT_EQ(engine::Store().GetString("LastActiveNetworkBanner"), "NetA");
    // A non-empty second value is appended in parentheses, so NetB and c42 become NetB(c42).
    EXPECT_EQ(AdsManager::GetInfoLastActiveAd(AdType::Interstitial), "NetB(c42)");
    EXPECT_EQ(AdsManager::GetInfoLastActiveAd(AdType::Rewarded), "");
    EXPECT_TRUE(log().Contains("Callback Banner Ad Shown"));
}

// ---- building the SDK ----

TEST_F(AdsManagerTest, BuiltFiveSecondsAfterStartFromThePreset) {
    // The runtime has already started, but the preset is read only when the manager is built, so
    // changes made now still count.
    auto& preset = engine::ads::Preset::Current();
    preset.formats = engine::ads::Banner | engine::ads::Interstitial;
    preset.bannerSize = engine::ads::BannerSize::ThinBanner;
    preset.consent = engine::ads::ConsentStatus::Denied;
    preset.childrenAudience = true;
    // 4.8 seconds and then 0.4 more bracket the five-second delay: no manager at 4.8, one at 5.2.
    RunFor(4.8f);
    EXPECT_FALSE(AdsManager::current());
    EXPECT_TRUE(AdsManager::ShowRewardedVideoAd() == false);
    RunFor(0.4f);
    ASSERT_TRUE(AdsManager::current());

    const auto builds = engine::ads::Record::Builds();
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].formats, engine::ads::Banner | engine::ads::Interstitial);
    EXPECT_EQ(builds[0].bannerSize, engine::ads::BannerSize::ThinBanner);
    // With consent denied, exactly these two extras reach the builder, in this order.
    EXPECT_THAT(builds[0].extras,
                ElementsAre(std::make_tuple("AudienceNetwork", "data_processing_options", "LDU"),
                            std::make_tuple("AudienceNetwork", "advertiser_tracking_enabled", "0")));
    EXPECT_EQ(AdsManager::bannerSize(), engine::ads::BannerSize::ThinBanner);
    // After the build the preset's size reads 0 while the manager keeps the thin banner, so later
    // code has to ask the manager.
    EXPECT_EQ(static_cast<int>(preset.bannerSize), 0);
    // The SDK's banner format corresponds to the framework's Small flag. Rewarded was not in the
    // preset and so stays disabled.
    EXPECT_EQ(AdsInterop::enabledAds(), Zell::ADS::AdTypeFlags::Small | Zell::ADS::AdTypeFlags::Interstitial);
    EXPECT_TRUE(AdsManager::IsAdsEnabled(Zell::ADS::AdTypeFlags::Small));
    EXPECT_FALSE(AdsManager::IsAdsEnabled(Zell::ADS::AdTypeFlags::Rewarded));
    EXPECT_TRUE(AdsInterop::isChildrenAudience());
    const auto calls = engine::ads::Record::Calls();
    EXPECT_EQ(calls.front(), "RestartInterstitialInterval");
    EXPECT_THAT(calls, ::testing::Not(::testing::Contains("EnableAppReturnAds")));

    // Once the manager exists, a mute written to the interop state is passed on to the SDK's
    // settings.
    AdsInterop::SetMuteSounds(true);
    EXPECT_TRUE(engine::ads::Settings::MutedAdSounds());
}

TEST_F(AdsManagerTest, PresetDebugModeForcesTheAdvertLogCategory) {
    engine::ads::Preset::Current().debugMode = true;
    // Switched off by hand, so only the preset's debug mode can be what turns it on.
    ZellDebugExtensions::debugMode[static_cast<int>(ZellDebug::ADS)] = 0;
    AdsManager::AwakeManager();
    EXPECT_TRUE(ZellDebugExtensions::IsEnabled(ZellDebug::ADS));
    engine::ads::Preset::Current().debugMode = false;
    // The preset is read again on each awake, and the category goes off with it.
    AdsManager::AwakeManager();
    EXPECT_FALSE(ZellDebugExtensions::IsEnabled(ZellDebug::ADS));
}

TEST_F(AdsManagerTest, FailingSdkStartLeavesNoManager) {
    // An unsupported platform is logged as an error and other failures as an exception. In both
    // cases CreateManager returns normally and leaves no manager behind.
    engine::ads::Record::SetBuildFailure(engine::ads::BuildFailure::NotSupported);
    AdsManager::CreateManager();
    EXPECT_FALSE(AdsManager::current());
    EXPECT_TRUE(log().Contains(LogType::Error, "not supported"));
    engine::ads::Record::SetBuildFailure(engine::ads::BuildFailure::Other);
    AdsManager::CreateManager();
    EXPECT_FALSE(AdsManager::current());
    EXPECT_TRUE(log().Contains(LogType::Exception, "Zell ADS \u25BA Initialization"));
    AdsManager::ShowInterstitial();
    Step();
    EXPECT_THAT(events, ElementsAre("interstitial closed", "flag false"));
}

TEST_F(AdsManagerTest, InitialisationListenersHearTheSdkBeforeAndAfterCreationOnTheMainThread) {
    FakeAds::DeliverOn(engine::ads::Delivery::Worker);
    int early = 0, late = 0;
    AdsManager::AddOnAdNetworkInitialized(AdsManager::InitListener(
        engine::ActionKey(this, "early"), [&](engine::ads::InitialConfiguration& c) { early += c.manager ? 1 : 0; }));
    // This listener raises the same counter as the early one, so a removal that failed would make
    // the count 2 instead of 1.
    AdsManager::AddOnAdNetworkInitialized(
        AdsManager::InitListener(engine::ActionKey(this, "gone"), [&](engine::ads::InitialConfiguration&) { ++early; }));
    AdsManager::RemoveOnAdNetworkInitialized(
        AdsManager::InitListener(engine::ActionKey(this, "gone"), [](engine::ads::InitialConfiguration&) {}));
    Create();
    // Added after the build, this listener must still be told about the finished initialisation.
    AdsManager::AddOnAdNetworkInitialized(AdsManager::InitListener(
        engine::ActionKey(this, "late"), [&](engine::ads::InitialConfiguration& c) { late += c.manager ? 1 : 0; }));
    engine::Workers::JoinAll();
    // The SDK's worker has ended and no listener has run; they wait for the next frame on the main
    // thread.
    EXPECT_EQ(early + late, 0) << "not on the SDK's thread";
    Step();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

}  // namespace
