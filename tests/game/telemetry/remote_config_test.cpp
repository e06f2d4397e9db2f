// The remote switches: defaults and cache, the fetch on worker threads, A/B
// values kept after the first start, organic variants, a lenient whitelist.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"
#include "tests/game/telemetry/fixture.h"

namespace {

using namespace teltest;
using engine::LogType;
using engine::remoteconfig::ReadyAnswer;
using engine::remoteconfig::ReadyStatus;

class RemoteConfigTest : public TelemetryTest {
protected:
    void InitAndCount() {
        // The listener is added before Init, so a load that finishes early is counted too. `done`
        // counts calls instead of keeping a flag, which would also show a second announcement.
        RemoteConfigController::AddOnRemoteLoadingDone(engine::Action<>(engine::ActionKey(this, "done"), [this] {
            ++done;
        }));
        controller->Init();
    }
    int done = 0;
};

TEST_F(RemoteConfigTest, DefaultsThenCacheThenFetchedValuesWithTheStateEventThread) {
    store->SetString("MetricsOptions", R"(["Received_remote_first_launch"])");
    StartGame();
    Remote().SetServerValues({{"MetricsEnabled", "2"}, {"AB_More_inter", "1"}, {"Other", "x"}});
    // Holding the answers from before Init makes the state between the defaults and the fetched
    // values visible; otherwise the first Settle could already bring the fetch in.
    Remote().HoldCallbacks(true);
    InitAndCount();
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled), 1) << "default before the fetch";
    EXPECT_EQ(RemoteConfigStore::GetValueString(ConfigKey::MetricsOptions), R"(["Received_remote_first_launch"])")
        << "the cache wins over the default";
    EXPECT_EQ(RemoteConfigStore::ConfigDataList().size(), 9u);
    Settle();
    EXPECT_EQ(done, 0) << "nothing lands while the service holds its answers";

    Remote().HoldCallbacks(false);
    Settle();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled), 2);
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::AB_More_inter), 1) << "first start takes A/B values";
    EXPECT_EQ(store->GetString("MetricsEnabled"), "2");
    EXPECT_EQ(store->GetString("AB_More_inter"), "1");
    EXPECT_TRUE(log().Contains("SET KEY AB_More_inter 1"));
    // The event passes because the server sends no MetricsOptions, which leaves the cached
    // whitelist in force, and because the fetched switch of 2 is already applied when it is sent.
    // "Other" belongs to no configured key and is still listed, as the event shows the raw server
    // values in key order.
    EXPECT_EQ(SentLines(), std::vector<std::string>{
                               R"(Received_remote_first_launch {"AB_More_inter":"1","MetricsEnabled":"2","Other":"x"})"});
    EXPECT_EQ(controller->_remoteConfigValue.size(), 3u);
    EXPECT_TRUE(log().Contains("Set Config: nameKey=AB_Inter_timeout, currentParamValue=0"));
}

TEST_F(RemoteConfigTest, LaterStartKeepsTheFirstStartsABValues) {
    // A stored count of 3 makes this a later start, where A/B values are settled. The
    // InstallReferrerInited flag below marks the install source as already asked, as it would be
    // by then.
    store->SetInt("session_count", 3);
    store->SetString("AB_More_inter", "1");
    store->SetString("AB_No_coins", "0");
    store->SetInt("InstallReferrerInited", 1);
    StartGame();
    ASSERT_FALSE(AnalyticsManager::IsFirstInit);
    // The three values take different paths: AB_More_inter 2 loses to the cached 1, the _org
    // variant 1 does not replace the cached 0, and MetricsEnabled 0 replaces the default 1.
    Remote().SetServerValues({{"AB_More_inter", "2"}, {"AB_No_coins_org", "1"}, {"MetricsEnabled", "0"}});
    InitAndCount();
    Settle();
    ASSERT_EQ(done, 1);
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::AB_More_inter), 1) << "cached under its own key: kept";
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::AB_No_coins), 0);
    EXPECT_TRUE(log().Contains("Isn't new user")) << "a variant key of an A/B entry at a later start";
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled), 0) << "metrics keys follow every start";
    EXPECT_TRUE(Sent().empty()) << "switch 0 sends no state event";
}

TEST_F(RemoteConfigTest, OrganicVariantsApplyToOrganicInstallsOnly) {
    StartGame();
    Remote().SetServerValues({{"AB_Inter_timeout", "1"}, {"AB_Inter_timeout_org", "2"}});
    InitAndCount();
    Settle();
    ASSERT_EQ(done, 1);
    // The plain name sorts before its longer _org form, so 1 is written first and 2 over it. This
    // holds until the install source is known.
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::AB_Inter_timeout), 2) << "the later of the two in key order";

    // Goes back to the plain value 1, which works only because the fetched values are kept after
    // they are applied. The call with true then takes the variant again and stores it.
    RemoteConfigStore::RefreshOrganicConfig(false);
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::AB_Inter_timeout), 1);
    EXPECT_TRUE(log().Contains("Is Organic user = False"));
    EXPECT_TRUE(log().Contains("Only organic AB Test AB_Inter_timeout_org 2"));
    RemoteConfigStore::RefreshOrganicConfig(true);
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::AB_Inter_timeout), 2);
    EXPECT_EQ(store->GetString("AB_Inter_timeout"), "2");
}

TEST_F(RemoteConfigTest, TwoFailedChecksNeverFinishAndOfflineStillFinishesThread) {
    StartGame();
    // The check ends without a status here, which allows one more try. A definite Unavailable,
    // tested further down, stops at once.
    Remote().SetReadyAnswer({std::nullopt, "no services"});
    InitAndCount();
    Settle();
    EXPECT_TRUE(log().Contains(LogType::Exception, "Remote config dependencies were not resolved"));
    EXPECT_TRUE(log().Contains("no services")) << "the check's error travels as the inner exception";
    // Emptied so that a later match can come only from the retry and not from the first failure.
    log().Clear();
    RunFor(99);
    Settle();
    EXPECT_FALSE(log().Contains(LogType::Exception, "not resolved")) << "the retry waits 100 s";
    // 99 s and 1.5 s together pass the 100 s wait. The further 200 s below leave room for a third
    // try, and `done` must still be 0 after them.
    RunFor(1.5f);
    Settle();
    EXPECT_TRUE(log().Contains(LogType::Exception, "Remote config dependencies were not resolved"));
    RunFor(200);
    Settle();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled), 1) << "defaults stay in force";

    // A fresh controller on a device that is only offline.
    controller->_isFirstTry = true;
    Remote().SetReadyAnswer({ReadyStatus::Available, ""});
    Remote().SetFetchFails(true);
    // Calls Init directly because the listener from InitAndCount is still registered. The service
    // is ready and only the fetch fails, so the end of loading is announced all the same and
    // `done` becomes 1.
    controller->Init();
    Settle();
    EXPECT_TRUE(log().Contains(LogType::Error, "FetchComplete was unsuccessful\nLastFetchStatus: Failure"));
    EXPECT_EQ(done, 1);
}

TEST_F(RemoteConfigTest, UnavailableServiceStopsWithoutFetching) {
    StartGame();
    Remote().SetServerValues({{"MetricsEnabled", "2"}});
    Remote().SetReadyAnswer({ReadyStatus::Unavailable, ""});
    InitAndCount();
    Settle();
    // The server holds a 2 for the switch, so the default 1 checked below proves that no fetched
    // value was applied.
    EXPECT_TRUE(log().Contains(LogType::Exception, "Could not resolve all remote config dependencies: Unavailable"));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled), 1);
}

TEST_F(RemoteConfigTest, MalformedValuesReadAsOffAndNeverThrow) {
    StartGame();
    controller->Init();
    RemoteConfigStore::SetValue("MetricsEnabled", "2");
    RemoteConfigStore::SetValue("MetricsOptions", R"(["funnel","user_flow"])");
    EXPECT_TRUE(RemoteConfigStore::HasEvent("funnel"));
    EXPECT_TRUE(RemoteConfigStore::HasEvent("user_flow"));
    EXPECT_FALSE(RemoteConfigStore::HasEvent("Funnel")) << "names are case-sensitive";
    // Replaces the list after it was first read. "funnel" is still allowed, because HasEvent goes
    // on using the parsed list and not the current text.
    RemoteConfigStore::SetValue("MetricsOptions", R"(["Funnel"])");
    EXPECT_TRUE(RemoteConfigStore::HasEvent("funnel")) << "the list is read once per run";

    // The text has to be a whole integer, or it reads as -1. For "2.5" this matters most: cut down
    // to 2 it would switch the reports on.
    for (const char* bad : {"two", "2.5", ""}) {
        RemoteConfigStore::SetValue("MetricsEnabled", bad);
        EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled), -1) << bad;
        EXPECT_NO_THROW(AnalyticsManager::ReportEvent("funnel", engine::json::Value::object())) << bad;
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::AB_Inter_timeout), 0);
}

TEST_F(RemoteConfigTest, MalformedWhitelistAllowsNothingWithOneWarning) {
    store->SetString("MetricsOptions", "[funnel");
    StartGame();
    controller->Init();
    RemoteConfigStore::SetValue("MetricsEnabled", "2");
    // Three reports ask for the whitelist three times. The failed parse is remembered like a good
    // one, so the warning below may appear once and not once per report.
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(AnalyticsManager::ReportEvent("funnel"));
    EXPECT_TRUE(Sent().empty());
    int warnings = 0;
    // Adds the comparison as 0 or 1 per line, because log().Contains cannot tell one warning from
    // three.
    for (auto& line : log().Lines()) warnings += line.find("MetricsOptions is not a JSON array") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(log().Contains(LogType::Warning, "MetricsOptions is not a JSON array"));
}

}  // namespace
