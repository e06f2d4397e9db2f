// Start-up of the outside services, banner control by scene and the
// next-morning reminder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/time/clock.h"
#include "engine/time/date_time.h"
#include "framework/ads/ads_manager.h"
#include "framework/ads/banner_lifecycle.h"
#include "framework/analytics/analytics_manager.h"
#include "game/telemetry/external_services.h"
#include "game/telemetry/small_banner_manager.h"
#include "tests/game/telemetry/fixture.h"
#include "tests/support/fake_java.h"

namespace {

using namespace teltest;
using Any::ExternalServices::InitExternalServices;
using engine::DateTime;
using engine::TimeSpan;
using engine::android::JavaArgs;
using engine::android::JavaValue;
using Game::Scripts::Metrics::MetricsInit;
using Lifecycle = Zell::ADS::Core::BaseBannerLifecycle;

class StartupTest : public TelemetryTest {
protected:
    void TearDown() override {
        // The environment belongs to the whole process, so a key left behind would reach the test
        // that expects none.
        unsetenv("TIBBY_METRICS_API_KEY");
        TelemetryTest::TearDown();
    }
    void StartWithStartUpObject() {
        StartGame([](engine::SceneObject& root) {
            auto metrics = root.AddComponent<MetricsInit>();
            auto init = root.AddComponent<InitExternalServices>();
            init->metricsInit = metrics;
            // The lookup works because StartGame adds the controller before it runs this callback.
            // Both references must be set before the half second is over, when they are used.
            init->remoteConfigController = root.GetComponent<RemoteConfigController>();
        });
    }
};

TEST_F(StartupTest, AnalyticsSdkThenRemoteConfigurationHalfASecondAfterStartAndTheObjectStays) {
    // Any 36-character text stands for the build's key here.
    const std::string key = "0f8fad5b-d9cb-469f-a165-70867728950e";
    setenv("TIBBY_METRICS_API_KEY", key.c_str(), 1);
    // Keeps the fixture from activating the SDK, so the activation seen below can come only from
    // the start-up object.
    activate = false;
    StartWithStartUpObject();
    RunFor(0.4f);
    EXPECT_FALSE(engine::analytics::Mobile::IsActivated());
    EXPECT_TRUE(RemoteConfigStore::ConfigDataList().empty());
    bool inOrder = true;
    // The order is checked in each frame: one with a filled configuration and an inactive SDK
    // clears the flag. A check after the loop would see both started and could not tell which was
    // first. With the 0.4 s already run, the limit of 0.2 s closes the window at about 0.6 s.
    ASSERT_TRUE(RunUntil([&] {
        if (!RemoteConfigStore::ConfigDataList().empty() && !engine::analytics::Mobile::IsActivated()) inOrder = false;
        return !RemoteConfigStore::ConfigDataList().empty();
    }, 0.2f));
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(engine::analytics::Mobile::IsActivated());
    Settle();
    EXPECT_TRUE(log().Contains("Remote config: start"));
    // Runs after Settle, so the lines written while the services answered are searched as well.
    for (auto& line : log().Lines()) EXPECT_EQ(line.find(key), std::string::npos) << "the key is never logged";

    Load("MainMenu");
    // A reference to a destroyed object tests as false, so this shows that the services object
    // outlived the scene it was built in.
    EXPECT_TRUE(controller) << "kept across scene loads";
    EXPECT_TRUE(manager);
    EXPECT_EQ(RemoteConfigStore::ConfigDataList().size(), 9u) << "started once";
}

TEST_F(StartupTest, WithoutAKeyTheSdkStaysOffWithAWarning) {
    activate = false;
    StartWithStartUpObject();
    RunFor(0.6f);
    EXPECT_FALSE(engine::analytics::Mobile::IsActivated());
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "this build has no analytics key"));
    EXPECT_FALSE(RemoteConfigStore::ConfigDataList().empty()) << "the remote configuration still starts";
}

class BannerControlTest : public TelemetryTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        TelemetryTest::Configure(o);
        // Read when the run is configured, so a derived class picks another platform in its
        // constructor.
        o.platform = platform;
    }
    uint8_t EnterWith(bool android, bool ios, bool onStart) {
        StartGame([=](engine::SceneObject& root) {
            auto banner = root.AddComponent<SmallBannerManager>();
            // The component is switched off while its fields are filled and then on again, so that
            // enabling it sees the values of this test and not the defaults it was added with.
            banner->SetEnabled(false);
            banner->HideBannerOn_Android = android;
            banner->HideBannerOn_iOS = ios;
            banner->HideBannerOnStart = onStart;
            banner->SetEnabled(true);
        });
        // Returns the state that scripts have forced on the banner. byScene means that nothing was
        // forced, which is how the tests recognise a component that did nothing.
        return Zell::AdsManager::bannerLifecycle()->visibleByAPI;
    }
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
};

TEST_F(BannerControlTest, AndroidFollowsItsSwitchAndHideOnStart) {
    EXPECT_EQ(EnterWith(true, false, true), Lifecycle::forcedHidden);
    // The static calls override what the component did at start: the banner goes from hidden to
    // visible and back, whatever the switches say.
    SmallBannerManager::ShowBanner();
    EXPECT_EQ(Zell::AdsManager::bannerLifecycle()->visibleByAPI, Lifecycle::forcedVisible);
    SmallBannerManager::DisableBanner();
    EXPECT_EQ(Zell::AdsManager::bannerLifecycle()->visibleByAPI, Lifecycle::forcedHidden);
}

TEST_F(BannerControlTest, ClearAndroidSwitchLeavesTheBannerAlone) {
    EXPECT_EQ(EnterWith(false, true, true), Lifecycle::byScene) << "the iOS switch does nothing on Android";
}

TEST_F(BannerControlTest, NoHideOnStartLeavesTheBannerAlone) {
    // Both platform switches are set, so HideBannerOnStart alone keeps the banner from being
    // hidden.
    EXPECT_EQ(EnterWith(true, true, false), Lifecycle::byScene);
}

class IosBannerControlTest : public BannerControlTest {
protected:
    IosBannerControlTest() { platform = engine::RuntimePlatform::IPhone; }
};

TEST_F(IosBannerControlTest, IosFollowsItsOwnSwitch) {
    EXPECT_EQ(EnterWith(false, true, true), Lifecycle::forcedHidden);
}

constexpr const char* kPlugin = "com.zellplugins.notification.Notification";

class ReminderTest : public TelemetryTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        TelemetryTest::Configure(o);
        o.platform = engine::RuntimePlatform::Android;
        o.systemLanguage = language;
    }
    // Registers the Java class with the static methods the game calls. Only getLastIntentContent
    // gives an answer, the text the app was opened with. A second call within a test changes that
    // text.
    void Plugin(const std::string& intent) {
        auto plugin = test::FakeJava::Register(kPlugin);
        for (const char* m : {"cancelNotificationById", "cancelAllNotification", "restoreNotifications",
                              "cancelObsoleteNotifications", "initNotification"})
            plugin.Static(m);
        plugin.Static("getLastIntentContent", [intent](const JavaArgs&) { return JavaValue(intent); });
    }
    static std::vector<std::string> Calls() {
        std::vector<std::string> out;
        // The clean-up of obsolete notifications is left out, so that the expected lists show just
        // the cancelling and scheduling of the reminder itself.
        for (auto& c : test::FakeJava::Calls())
            if (c.className == kPlugin && c.method != "cancelObsoleteNotifications") out.push_back(c.method);
        return out;
    }
    static std::vector<std::string> Scheduled() {
        std::vector<std::string> out;
        // The second argument holds the reminder as JSON text. std::get throws when the argument
        // has another type, so a changed signature fails the test instead of going unnoticed.
        for (auto& c : test::FakeJava::Calls())
            if (c.className == kPlugin && c.method == "initNotification" && c.args.size() == 2)
                out.push_back(std::get<std::string>(c.args[1]));
        return out;
    }
    static std::string Millis(int y, int mo, int d, int h) {
        // Built as UTC, so the expected number does not depend on the zone that a test gives the
        // clock.
        return std::to_string(DateTime(y, mo, d, h, 0, 0, engine::DateTimeKind::Utc).UnixMilliseconds());
    }
    engine::SystemLanguage language = engine::SystemLanguage::English;
};

TEST_F(ReminderTest, TwiceLeavesOneReminderForTomorrowSevenAcrossAClockChange) {
    // UTC+1, UTC+2 from 2024-03-31 01:00 UTC on.
    clock().SetZone(TimeSpan(1, 0, 0), {{DateTime(2024, 3, 31, 1, 0, 0).Ticks(), TimeSpan(2, 0, 0)}});
    // 22:00 at UTC+1 is 21:00 UTC, four hours before the offset changes. The reminder therefore
    // falls under another offset than the moment at which it is planned.
    clock().SetLocal(DateTime(2024, 3, 30, 22, 0, 0));
    StartGame();
    Plugin("");
    NotificationUtil::Init();
    NotificationUtil::Init();
    // The first Init finds no stored id and only schedules. The second finds the id of the first
    // and cancels it before scheduling again, so two calls leave one reminder.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"initNotification", "cancelNotificationById", "initNotification"}));
    const auto json = Scheduled();
    ASSERT_EQ(json.size(), 2u);
    EXPECT_NE(json[1].find(R"("id":0,"title":"Tibby Star","message":"Hey! A gift is waiting for you!")"),
              std::string::npos);
    // 07:00 on 31 March at UTC+2 is 05:00 UTC. With the offset in force at planning time it would
    // be 06:00 UTC, and the reminder would come at 08:00 local time.
    EXPECT_NE(json[1].find(R"("targetTime":)" + Millis(2024, 3, 31, 5)), std::string::npos)
        << "07:00 at UTC+2: " << json[1];
    EXPECT_NE(json[1].find(R"("intentInfo":"OPEN_PUSH")"), std::string::npos);
    EXPECT_NE(json[1].find(R"("visibleIcon":0)"), std::string::npos);
    EXPECT_NE(json[1].find(R"("backgroundName":"push_1")"), std::string::npos);
    // The id in use is 0, so the fallback of -1 is needed to tell a stored id from a missing one.
    EXPECT_EQ(store->GetInt("NofId", -1), 0);
}

TEST_F(ReminderTest, StartFromTheReminderIsReportedAndALauncherStartIsNot) {
    StartGame();
    std::vector<std::string> events;
    Zell::AnalyticsManager::AddOnLogEvent(Zell::AnalyticsManager::EventHandler(
        engine::ActionKey(this, "log"), [&](const std::string& name, const Zell::AnalyticsFields& fields) {
            // Notes only whether the two fields are present, because their values differ from run
            // to run. An event with both reads "open_by_push:uid,time".
            events.push_back(name + ":" + (fields.Find("user_id") ? "uid" : "") +
                             (fields.Find("start_time") ? ",time" : ""));
        }));
    Plugin("");
    NotificationUtil::CheckLoadingPush();
    EXPECT_FALSE(NotificationUtil::IsLoadedByPush);
    EXPECT_TRUE(events.empty());

    Plugin("OPEN_PUSH");
    NotificationUtil::CheckLoadingPush();
    EXPECT_TRUE(NotificationUtil::IsLoadedByPush);
    EXPECT_EQ(events, std::vector<std::string>{"open_by_push:uid,time"});
}

class RussianReminderTest : public ReminderTest {
protected:
    // Set in the constructor because the language is handed over when the run is configured,
    // before the test body starts.
    RussianReminderTest() { language = engine::SystemLanguage::Russian; }
};

TEST_F(RussianReminderTest, RussianTexts) {
    StartGame();
    Plugin("");
    NotificationUtil::Init();
    // One Init gives one scheduled entry, and the assertion guards the index used below.
    ASSERT_EQ(Scheduled().size(), 1u);
    EXPECT_NE(Scheduled()[0].find("Привет! Тебя ждет подарок!"), std::string::npos) << Scheduled()[0];
}

}  // namespace
