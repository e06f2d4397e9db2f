// The game's own reports: scene visits, discoveries, the switch and the
// whitelist, stored counters, install source, advert counters and revenue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/referrer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/selectable.h"
#include "framework/ads/ads_manager.h"
#include "tests/game/telemetry/fixture.h"
#include "tests/support/fake_ads.h"

namespace {

using namespace teltest;
using engine::ads::AdType;
using test::FakeAds;

class AnalyticsTest : public TelemetryTest {
protected:
    // Gathers the payloads of one event name in the order they were sent. Sent() has already
    // dropped records of other services, so the size of the result counts analytics events, and an
    // empty result means that nothing under this name went out.
    static std::vector<std::string> Named(const std::string& name) {
        std::vector<std::string> out;
        for (auto& e : Sent())
            if (e.name == name) out.push_back(e.json);
        return out;
    }
};

TEST_F(AnalyticsTest, SceneVisitsReportEnterTimesFlowAndDiscoveries) {
    StartGame();
    ASSERT_EQ(AnalyticsManager::SessionCount, 1);
    ASSERT_TRUE(AnalyticsManager::IsFirstInit);
    EXPECT_EQ(store->GetInt("session_count"), 1);
    // Init comes before Allow because it fills the configuration with the shipped defaults, where
    // MetricsEnabled is "1". Allow then writes the "2" that lets reports through.
    controller->Init();
    Allow(R"(["funnel","user_flow","Discovered"])");
    // Wipes what entering "Start" has left in the manager, and then the recorder, so that the
    // counts below begin at zero: MainMenu becomes entry 1 and Map entry 2.
    manager->_currentScene.clear();
    manager->_sceneNumber = 0;
    manager->_sceneList.clear();
    engine::analytics::Recorder::Clear();

    RunFor(4.5f);
    Load("MainMenu");
    RunFor(25);
    Load("Map");
    // Each change reports the exit of the old scene before the entry of the new one. The clock
    // text runs on over the scenes: 4.5 s gives 0:05, and 25 s later 29.5 s gives 0:30. In
    // user_flow the numbers are session 1, then entry 1, then the scene that was left. The change
    // away from "Start" has no such line, as the scene number was still 0.
    const std::vector<std::string> expected{
        R"(funnel {"Start":{"Exit":"0:05"}})",
        R"(funnel {"MainMenu":{"Enter":"0:05"}})",
        R"(Discovered {"MainMenu":"1"})",
        R"(funnel {"MainMenu":{"Exit":"0:30"}})",
        R"(funnel {"Map":{"Enter":"0:30"}})",
        R"(user_flow {"1":{"1":{"MainMenu":"3"}}})",
        R"(Discovered {"Map":"3"})",
    };
    EXPECT_EQ(SentLines(), expected);
    EXPECT_EQ(manager->_sceneNumber, 2);

    Load("MainMenu");
    EXPECT_EQ(Named("Discovered").size(), 2u) << "a known scene is not discovered again";
}

TEST_F(AnalyticsTest, SwitchOffSendsNothingButCountersAdvanceAndAreStored) {
    StartGame();
    controller->Init();
    // The whitelist names all three events, so the empty result below can come only from the
    // switch, which stays at its default of 1.
    RemoteConfigStore::SetValue("MetricsOptions", R"(["funnel","Discovered","user_flow"])");
    Load("MainMenu");
    RunFor(12);
    Load("Map");
    EXPECT_TRUE(Sent().empty()) << "MetricsEnabled 1";
    // At least 2 rather than exactly 2, because the counter is not reset here after "Start" was
    // entered.
    EXPECT_GE(manager->_sceneNumber, 2);

    manager->SaveData();
    // With position 0, rfind can match only at index 0, which makes this a starts-with test.
    // Together with the check of the tail below it leaves open which scenes stand before MainMenu.
    EXPECT_EQ(store->GetString("scene_list").rfind(R"({"list":[)", 0), 0u);
    EXPECT_NE(store->GetString("scene_list").find(R"("MainMenu","Map"])"), std::string::npos);
    EXPECT_EQ(store->GetInt("lifetime"), 12);
    EXPECT_TRUE(log().Contains("Try save: "));
}

TEST_F(AnalyticsTest, SecondPauseStoresTheLifetimeFromTheSameBase) {
    // These values must be in the store before StartGame, since the manager reads them while it
    // starts: a count of 4 becomes session 5.
    store->SetInt("lifetime", 100);
    store->SetInt("session_count", 4);
    store->SetString("scene_list", R"({"list":["MainMenu"]})");
    StartGame();
    EXPECT_EQ(AnalyticsManager::SessionCount, 5);
    ASSERT_FALSE(manager->_sceneList.empty());
    EXPECT_EQ(manager->_sceneList.front(), "MainMenu");
    RunFor(10);
    manager->OnApplicationPause(true);
    EXPECT_EQ(store->GetInt("lifetime"), 110);
    // The total is the base read at start plus the whole run time: 100 + 10 = 110, then 100 + 15 =
    // 115. Adding the run time to the value just stored would count the first ten seconds twice
    // and give 110 + 15 = 125.
    RunFor(5);
    manager->OnApplicationPause(true);
    EXPECT_EQ(store->GetInt("lifetime"), 115);
}

TEST_F(AnalyticsTest, DamagedStoredSceneListStartsAnewWithAWarning) {
    // The array is opened and never closed, so parsing fails. The failure must not stop the rest
    // of the start, which is why the session count is checked after the warning.
    store->SetString("scene_list", "{\"list\":[");
    StartGame();
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "Stored scene list unreadable"));
    EXPECT_EQ(AnalyticsManager::SessionCount, 1);
}

TEST_F(AnalyticsTest, RemoteDoneStartsReportingAndAsksTheInstallSourceOnceThread) {
    StartGame();
    // The server sends the _org variant and no plain AB_Inter_timeout. As the shipped default is
    // 0, the 2 expected below can have come only from the variant.
    Remote().SetServerValues({{"MetricsEnabled", "2"},
                              {"MetricsOptions", R"(["session_numb","Partner","10_counter"])"},
                              {"AB_Inter_timeout_org", "2"}});
    engine::referrer::Client::SetAnswer({true, "utm_source=google-play&utm_medium=organic", ""});
    controller->Init();
    Settle();
    EXPECT_EQ(Named("session_numb"), std::vector<std::string>{R"({"1":""})"});
    EXPECT_EQ(Named("Partner"), std::vector<std::string>{R"({"Organic":""})"});
    EXPECT_EQ(store->GetInt("InstallReferrerInited"), 1);
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::AB_Inter_timeout), 2) << "organic takes the variant";
    // A tenth of a second beyond the mark, so that a sum of frame times that falls slightly short
    // of ten does not decide the result.
    RunFor(10.1f);
    EXPECT_EQ(Named("10_counter").size(), 1u);
}

TEST_F(AnalyticsTest, ReferrerErrorIsReportedAndNotAskedAgainThread) {
    // Makes this a second start, with no InstallReferrerInited in the store. The install source is
    // still asked for, so a later start does not by itself prevent the question.
    store->SetInt("session_count", 1);
    StartGame();
    Remote().SetServerValues({{"MetricsEnabled", "2"}, {"MetricsOptions", R"(["Partner"])"}});
    engine::referrer::Client::SetAnswer({false, "", "SERVICE_UNAVAILABLE"});
    controller->Init();
    Settle();
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Error occurred!"));
    EXPECT_EQ(Named("Partner"), std::vector<std::string>{R"({"Error":""})"});
    EXPECT_EQ(store->GetInt("InstallReferrerInited"), 1);
    // The failed answer has stored InstallReferrerInited as well, so this second Init asks nothing
    // and the count of Partner events stays at one.
    manager->Init();
    Settle();
    EXPECT_EQ(Named("Partner").size(), 1u);
}

TEST_F(AnalyticsTest, RevenueIgnoresTheWhitelistButNotTheSwitch) {
    StartGame();
    controller->Init();
    // The whitelist is still the shipped empty list, so no named event could pass. The 2.5 is
    // revenue per thousand impressions, and one impression is reported as 2.5 / 1000 = 0.0025.
    engine::ads::Impression meta{"NetA", "c1", 2.5, "unit-7", "", ""};
    AnalyticsManager::ReportAdRevenue(meta, engine::analytics::AdKind::Interstitial, false);
    EXPECT_TRUE(Sent().empty());
    RemoteConfigStore::SetValue("MetricsEnabled", "2");
    AnalyticsManager::ReportAdRevenue(meta, engine::analytics::AdKind::Interstitial, false);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto& r = sent[0].revenue;
    EXPECT_DOUBLE_EQ(r.amount, 0.0025);
    EXPECT_EQ(r.currency, "USD");
    EXPECT_EQ(r.adNetwork, "NetA");
    EXPECT_EQ(r.adUnitId, "unit-7");
    EXPECT_EQ(r.adUnitName, "unit-7");
    EXPECT_EQ(r.kind, engine::analytics::AdKind::Interstitial);
    EXPECT_EQ(r.precision, "publisher_defined");
}

TEST_F(AnalyticsTest, ClickEventComponentRemovesOnlyItsOwnListener) {
    engine::Ref<engine::ui::Button> button;
    // The callback runs while StartGame builds the scene, so the button is already set when the
    // next lines use it.
    StartGame([&](engine::SceneObject& root) { button = root.AddComponent<engine::ui::Button>(); });
    int clicks = 0;
    button->OnClick().AddListener(engine::Action<>(engine::ActionKey(this, "mine"), [&] { ++clicks; }));
    auto metrics = button->GetSceneObject().AddComponent<Game::Scripts::Metrics::MetricsClickButtonEvent>();
    EXPECT_EQ(button->OnClick().ListenerCount(), 2);
    // Disabling takes the count from 2 to 1. The count alone does not tell which listener is left,
    // so the click below proves that it is the test's own.
    metrics->SetEnabled(false);
    EXPECT_EQ(button->OnClick().ListenerCount(), 1);
    button->OnClick().Invoke();
    EXPECT_EQ(clicks, 1);
}

class AdsAnalyticsTest : public AnalyticsTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        AnalyticsTest::Configure(o);
        o.platform = engine::RuntimePlatform::Android;
    }
    // The order matters. StartGame reads withAds while it builds the scene, and the cached A/B
    // value must be stored before SetDefaultConfig loads the configuration. Allow follows, or the
    // defaults would replace its values. The ads manager is created last, and Settle lets its
    // first answers from worker threads arrive.
    void SetUp() override {
        AnalyticsTest::SetUp();
        withAds = true;
        FakeAds::DeliverOn(engine::ads::Delivery::Worker);
        if (abTimeout) store->SetString("AB_Inter_timeout", "2");
        StartGame();
        configStore->SetDefaultConfig();
        Allow(R"(["ads_counter","new_session"])");
        Zell::AdsManager::CreateManager();
        Settle();
    }
    static std::vector<std::string> Counters() { return Named("ads_counter"); }
    // Read in SetUp, so a derived class has to set it in its constructor; in a test body it would
    // be too late.
    bool abTimeout = false;
};

TEST_F(AdsAnalyticsTest, CountsLoadsShowsAndNoFillsFromWorkerThreads) {
    ASSERT_TRUE(ads->_manager) << "the initial configuration arrived";
    // Each SDK event on its own worker thread; one at a time keeps their order.
    const std::function<void()> steps[] = {
        [] { FakeAds::FireLoaded(AdType::Interstitial); },
        [] { FakeAds::Shown(AdType::Interstitial); },
        [] { FakeAds::Close(AdType::Interstitial); },
        [] { FakeAds::FireLoadFailed(AdType::Interstitial, 3); },
        [] { FakeAds::Shown(AdType::Interstitial); },
        [] { FakeAds::FireLoadFailed(AdType::Rewarded, 2, "Network"); },
        [] { FakeAds::FireLoaded(AdType::Rewarded); },
        [] { FakeAds::Shown(AdType::Rewarded); },
    };
    for (auto& step : steps) {
        step();
        Settle(3);
    }
    // Eight steps give five counters. Loads count nothing themselves. The first show and close
    // give before_inter and after_inter, the failure with code 3 gives no_fill, and the show after
    // it gives no_inter because nothing is loaded. The rewarded failure with code 2 leaves no
    // counter.
    const std::vector<std::string> expected{R"({"before_inter":"1"})", R"({"after_inter":"1"})",
                                            R"({"no_fill":"Interstitial"})", R"({"no_inter":"1"})",
                                            R"({"before_reward":"1"})"};
    EXPECT_EQ(Counters(), expected);
    EXPECT_TRUE(log().Contains("Test_info inter  closed"));
}

TEST_F(AdsAnalyticsTest, ImpressionsReportRevenueAndDisablingDetachesThread) {
    FakeAds::Impression(AdType::Rewarded, "NetB", "cr", 10);
    Settle();
    // The whitelist from SetUp names only ads_counter and new_session, and the revenue report
    // passes all the same.
    ASSERT_EQ(SentNames(), std::vector<std::string>{"revenue"});
    EXPECT_EQ(Sent()[0].revenue.kind, engine::analytics::AdKind::Rewarded);
    // Once the component is disabled, a load and a show that would otherwise count must leave both
    // the sent events and _interNumber as they were.
    ads->SetEnabled(false);
    FakeAds::FireLoaded(AdType::Interstitial);
    Settle(3);
    FakeAds::Shown(AdType::Interstitial);
    Settle(3);
    EXPECT_EQ(SentNames().size(), 1u);
    EXPECT_EQ(ads->_interNumber, 0);
}

TEST_F(AdsAnalyticsTest, RemoteDoneStartsANewSession) {
    EXPECT_TRUE(engine::ads::Record::Intervals().empty()) << "AB_Inter_timeout 0 leaves the interval";
    Remote().SetServerValues({{"MetricsEnabled", "2"}});
    controller->Init();
    Settle();
    // A finished remote load also triggers session_numb, but this whitelist does not name it, so
    // new_session stands alone.
    EXPECT_EQ(SentNames(), std::vector<std::string>{"new_session"});
}

class AdsInterTimeoutTest : public AdsAnalyticsTest {
protected:
    AdsInterTimeoutTest() { abTimeout = true; }
};

TEST_F(AdsInterTimeoutTest, CachedABTwoSetsA25SecondInterval) {
    ASSERT_FALSE(engine::ads::Record::Intervals().empty());
    // A cached 2 becomes an interval of 25 seconds, while the default 0 sets none. The last
    // recorded entry is compared because it is the one in force.
    EXPECT_FLOAT_EQ(engine::ads::Record::Intervals().back(), 25.0f);
}

}  // namespace
