// The game's interstitial offer at a transition's dark moment: which scenes
// it leaves alone, and how the transition waits for the advert's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/workers.h"
#include "framework/ads/ads_interop.h"
#include "framework/ads/ads_manager.h"
#include "framework/scenes/interstitial_ads_offer.h"
#include "framework/scenes/transition_handler.h"
#include "tests/framework/scenes/scene_fixture.h"
#include "tests/support/fake_ads.h"

namespace scenetest {
namespace {

using engine::ads::AdType;
using test::FakeAds;
using Zell::AdsManager;
using Zell::OfferReply;
using Zell::ADS::Core::AdsInterop;
using Zell::SceneManagement::InterstitialAdsOffer;

// Drives the game's own interstitial offer against a fake advert service and checks that the old
// scene stays active until the advert has ended. The fixture counts the manager's shown events; Go
// makes a transition that should run through, while DarkWithAdvert stops at the advert and leaves
// the test to close or fail it. The transition tests create the manager first and mark an advert
// ready only after their first move, which could otherwise show it too early. Callbacks may come
// from worker threads, so those are joined before results are read.
class InterstitialOfferTest : public SceneLoaderTest {
protected:
    void SetUp() override {
        buildList = {"Start", "A", "B", "MainMenu", "Map", "TapWash"};
        SceneLoaderTest::SetUp();
        StartScenes();
        AdsManager::OnInterstitialShown() += engine::Action<>(engine::ActionKey(this, "shown"), [this] { ++shown; });
    }
    void TearDown() override {
        // Joined before the base fixture goes down, so that no advert callback still runs on a
        // worker while the members it uses disappear.
        engine::Workers::JoinAll();
        SceneLoaderTest::TearDown();
    }

    bool Go(const std::string& to) {
        SceneLoaderBase::SwitchToScene(to, 0.2f);
        return SettleOn(to);
    }

    // Switches to `to` and steps until the advert is on screen; false when none shows.
    bool DarkWithAdvert(const std::string& to) {
        // The shown count is not reset here, so a true result proves a new advert only when the
        // test has shown none before.
        SceneLoaderBase::SwitchToScene(to, 0.2f);
        // Worker-delivered callbacks are joined first, so a loaded machine cannot outrun them.
        return RunUntil([&] {
            engine::Workers::JoinAll();
            return shown > 0;
        }, 3);
    }

    int shown = 0;
};

TEST_F(InterstitialOfferTest, RegisteredOnceWithTheScenesItLeavesAlone) {
    auto offer = SceneLoaderBase::FindOffer<InterstitialAdsOffer>();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->priority(), -300);
    EXPECT_TRUE(offer->type());
    EXPECT_EQ(offer->ScenesList(), (Zell::SceneNames{"MainMenu", "RateMeScene", "HomeADSBox", "Map"}));

    // Without a manager, and then without a ready advert, nothing can show.
    EXPECT_FALSE(offer->CanBeShown("TapWash", "A"));
    AdsManager::CreateManager();
    EXPECT_FALSE(offer->CanBeShown("TapWash", "A"));
    FakeAds::SetReady(AdType::Interstitial, true);
    struct Case {
        const char* from;
        bool can;
    };
    // MainMenu and Map are refused because they are on the offer's list. InitScene is refused
    // although it is not on that list, so the list alone does not decide.
    for (const Case& c : {Case{"TapWash", true}, Case{"MainMenu", false}, Case{"Map", false},
                          Case{"InitScene", false}, Case{"A", true}})
        EXPECT_EQ(offer->CanBeShown(c.from, "B"), c.can) << c.from;
}

struct EndCase {
    const char* name;
    engine::ads::Delivery delivery;
    bool fails;
};

class InterstitialEndTest : public InterstitialOfferTest, public ::testing::WithParamInterface<EndCase> {};

// Runs once for each way an advert can end, closed or failed, on the main thread or on a worker. A
// failed show must free the transition just as a close does, or the player would stay in the dark.
TEST_P(InterstitialEndTest, TransitionWaitsInTheDarkUntilTheAdvertEndsOnEitherThread) {
    const EndCase& c = GetParam();
    FakeAds::DeliverOn(c.delivery);
    AdsManager::CreateManager();
    // No advert is ready yet, so this move passes without one and the count is still zero for the
    // next.
    ASSERT_TRUE(Go("A"));
    FakeAds::SetReady(AdType::Interstitial, true);
    ASSERT_TRUE(DarkWithAdvert("B"));
    EXPECT_TRUE(AdsInterop::isFullscreenAdVisible());

    RunFor(2.0f);
    EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(Active(), "A") << "nothing loads while the advert shows";

    if (c.fails)
        FakeAds::FailShow(AdType::Interstitial, "Internal error");
    else
        FakeAds::Close(AdType::Interstitial);
    // With worker delivery the end is reported from another thread; joining makes sure it has
    // arrived before the frames of SettleOn are counted.
    engine::Workers::JoinAll();
    EXPECT_TRUE(SettleOn("B"));
    EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, InterstitialEndTest,
                         ::testing::Values(EndCase{"closed", engine::ads::Delivery::Main, false},
                                           EndCase{"failed", engine::ads::Delivery::Main, true},
                                           EndCase{"closedOnWorker", engine::ads::Delivery::Worker, false},
                                           EndCase{"failedOnWorker", engine::ads::Delivery::Worker, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterstitialOfferTest, AdvertAlreadyOnScreenHoldsTheTransitionUntilItCloses) {
    AdsManager::CreateManager();
    ASSERT_TRUE(Go("A"));
    FakeAds::SetReady(AdType::Interstitial, true);
    // Shown directly through the manager, outside any transition, so the offer meets an advert it
    // did not start.
    AdsManager::ShowInterstitial();
    ASSERT_TRUE(AdsInterop::isFullscreenAdVisible());
    auto offer = SceneLoaderBase::FindOffer<InterstitialAdsOffer>();
    // The reply still says an advert is showing, which makes the transition wait, while the record
    // stays at one show.
    EXPECT_EQ(offer->TryShow("A", "B"), OfferReply::ShowWithAds);
    EXPECT_EQ(engine::ads::Record::Shows().size(), 1u) << "no second show asked";

    // The next advert has loaded meanwhile, so the offer is asked.
    FakeAds::SetReady(AdType::Interstitial, true);
    SceneLoaderBase::SwitchToScene("B", 0.2f);
    // One second is well past the 0.2 fade, so staying on A comes from the open advert and not
    // from a fade still running.
    RunFor(1.0f);
    EXPECT_EQ(Active(), "A");
    FakeAds::Close(AdType::Interstitial);
    EXPECT_TRUE(SettleOn("B"));
    EXPECT_EQ(engine::ads::Record::Shows().size(), 1u);
}

TEST_F(InterstitialOfferTest, LeavingTheMapNeverShowsOne) {
    AdsManager::CreateManager();
    ASSERT_TRUE(Go("Map"));
    FakeAds::SetReady(AdType::Interstitial, true);
    // The advert is ready during this move, so a count of zero afterwards is due to Map being left
    // and not to a missing advert.
    ASSERT_TRUE(Go("TapWash"));
    EXPECT_EQ(shown, 0);
    // Leaving TapWash with a ready advert shows it.
    EXPECT_TRUE(DarkWithAdvert("A"));
    FakeAds::Close(AdType::Interstitial);
    EXPECT_TRUE(SettleOn("A"));
}

TEST_F(InterstitialOfferTest, ChildrenAudienceChoosesTheFillFadeWhenTheAdvertIsJudgedReady) {
    AdsManager::CreateManager();
    ASSERT_TRUE(Go("A"));
    AdsInterop::SetIsChildrenAudience(true);
    EXPECT_EQ(SceneLoaderBase::GetFadeType(), Zell::FadeType::Standard) << "nothing ready";
    FakeAds::SetReady(AdType::Interstitial, true);
    // The fade is fixed when the switch is requested, so the advert has to be ready before this
    // call. The children's audience alone is not enough: the check above still gives Standard.
    auto transition = SceneLoaderBase::SwitchToScene("B", 0.2f);
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->fade_type, Zell::FadeType::FillAmount);
    ASSERT_TRUE(RunUntil([&] { return shown > 0; }, 3));
    RunFor(1.0f);
    EXPECT_EQ(Active(), "A");
    FakeAds::Close(AdType::Interstitial);
    EXPECT_TRUE(SettleOn("B"));
}

}  // namespace
}  // namespace scenetest
