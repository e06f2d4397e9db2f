/*
 * Follows a reminder from the NotificationBuilder component through Builder and its JSON text to
 * the Java plug-in, which FakeJava replaces and whose calls it records. Tests register the fake
 * before their first call into NativeNotifications, since one failed call turns the plug-in off
 * for the rest of the run. What must outlast a run, such as the flag of a reminder already
 * scheduled or an id once drawn, sits in the key-value store, and a second component with the same
 * data plays the next start. Expected times rest on the fixture's clock, which stands at noon on
 * Monday 2024-01-01.
 */
#include "framework/services/native_notifications.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/store/key_value_store.h"
#include "engine/time/clock.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/fake_java.h"

namespace {

using engine::DateTime;
using engine::android::JavaArgs;
using engine::android::JavaValue;
using test::FakeJava;
using Zell::NativeNotifications;
using Builder = Zell::NativeNotifications::Builder;

constexpr const char* kPlugin = "com.zellplugins.notification.Notification";

class NotificationsTest : public zelltest::RuntimeTest {
protected:
    // Reads the language field, so a derived fixture has to set it in its constructor, before the
    // options are built.
    void Configure(engine::RuntimeOptions& o) override {
        RuntimeTest::Configure(o);
        o.platform = engine::RuntimePlatform::Android;
        o.systemLanguage = language;
    }
    // The runtime starts with no plug-in registered. Each test adds it when it needs it, which
    // lets one test meet the missing class.
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
        Step();
    }
    // A plug-in that records its calls; "initNotification" throws when told to.
    void RegisterPlugin(bool initThrows = false) {
        auto plugin = FakeJava::Register(kPlugin);
        for (const char* m : {"cancelNotificationById", "cancelAllNotification", "restoreNotifications",
                              "cancelObsoleteNotifications"})
            plugin.Static(m);
        // The fixed answer "daily" is what GetLaunchIntent is later expected to hand back.
        plugin.Static("getLastIntentContent", [](const JavaArgs&) { return JavaValue(std::string("daily")); });
        plugin.Static("getAllSavedNotificationsString", [](const JavaArgs&) { return JavaValue(std::string("7")); });
        if (initThrows)
            plugin.Throws("initNotification", "java.lang.Exception: no channel");
        else
            plugin.Static("initNotification");
    }
    // Keeps the order of the calls, so a test can check what went first, and drops calls made to
    // other Java classes.
    static std::vector<std::string> PluginMethods() {
        std::vector<std::string> out;
        for (auto& c : FakeJava::Calls())
            if (c.className == kPlugin) out.push_back(c.method);
        return out;
    }
    // Collects the JSON of each scheduling request. It is the second argument, read only after the
    // count of two is checked.
    static std::vector<std::string> ScheduledJson() {
        std::vector<std::string> out;
        for (auto& c : FakeJava::Calls())
            if (c.className == kPlugin && c.method == "initNotification" && c.args.size() == 2)
                out.push_back(std::get<std::string>(c.args[1]));
        return out;
    }
    // Built as UTC, which equals local time here because the test clock runs at UTC+0.
    static int64_t Millis(int y, int mo, int d, int h, int mi) {
        return DateTime(y, mo, d, h, mi, 0, engine::DateTimeKind::Utc).UnixMilliseconds();
    }

    engine::SystemLanguage language = engine::SystemLanguage::English;
};

TEST_F(NotificationsTest, RequestTravelsAsOneCompactJsonTextInFieldOrder) {
    RegisterPlugin();
    Builder b(7, "Hi", "Come back");
    // 10:00 on 2 January 2024 is 1704189600000 ms since 1970, and one day of repeat is 24 * 60 *
    // 60 * 1000 = 86400000 ms.
    b.TargetTime(DateTime(2024, 1, 2, 10, 0, 0)).RepeatDays(1).OpenIntent("daily");
    const std::string expected =
        R"({"id":7,"title":"Hi","message":"Come back","targetTime":1704189600000,"repeatRate":86400000,)"
        R"("intentInfo":"daily","sound":1,"visibleIcon":1,"url":"","backgroundName":"zell_style_1",)"
        R"("smallIconName":"ic_notify_small_gamepad","styleName":"zell_notification_default",)"
        R"("isCustomNotification":false})";
    EXPECT_EQ(b.ToJson(), expected);
    EXPECT_TRUE(b.Build());
    // The text that reaches the plug-in is the same one ToJson gave before Build.
    EXPECT_EQ(ScheduledJson(), std::vector<std::string>{expected});
    EXPECT_EQ(PluginMethods(), (std::vector<std::string>{"cancelObsoleteNotifications", "initNotification"}))
        << "obsolete ones go first, once per installation";
    // Adds a single call, 2 + 1 = 3, because the clean-up of obsolete notifications is not
    // repeated; the stored flag checked below records that it ran.
    Builder(8, "a", "b").DelaySeconds(5).Build();
    EXPECT_EQ(PluginMethods().size(), 3u);
    EXPECT_EQ(engine::Store().GetInt("ObsoleteNotifications"), 1);
    EXPECT_EQ(NativeNotifications::GetLaunchIntent(), std::optional<std::string>("daily"));
}

TEST_F(NotificationsTest, RefusedWithoutTargetTimeAndRandomIdOtherwise) {
    RegisterPlugin();
    // The refusal comes before any contact with the plug-in: not even the clean-up of obsolete
    // notifications is called.
    EXPECT_FALSE(Builder(3, "t", "m").Build());
    EXPECT_TRUE(log().Contains(engine::LogType::Error,
                               "NativeNotifications: Unable to build a notification without target time."));
    EXPECT_TRUE(PluginMethods().empty());
    for (int i = 0; i < 20; ++i) {
        // A Builder made without an id ends up with a drawn one; twenty draws sample the range 50
        // to 1499, both ends included.
        Builder b;
        b.DelayMillis(1000);
        b.Build();
        EXPECT_GE(b.id, 50);
        EXPECT_LE(b.id, 1499);
    }
}

TEST_F(NotificationsTest, WeekdayTargetsNeverLieInThePast) {
    // The clock stands on Monday 2024-01-01 12:00 local (UTC+0).
    struct Case {
        engine::DayOfWeek day;
        int hours, minutes;
        // Expected times lie one minute after the requested one: 13:00 gives 13:01. Monday 9:30 is
        // before the noon of the clock, so it moves seven days on to 8 January, while Sunday and
        // Tuesday fall within the current week.
        int64_t expected;
    } cases[] = {
        {engine::DayOfWeek::Monday, 13, 0, Millis(2024, 1, 1, 13, 1)},
        {engine::DayOfWeek::Monday, 9, 30, Millis(2024, 1, 8, 9, 31)},  // already past today
        {engine::DayOfWeek::Sunday, 9, 30, Millis(2024, 1, 7, 9, 31)},
        {engine::DayOfWeek::Tuesday, 0, 0, Millis(2024, 1, 2, 0, 1)},
    };
    for (auto& c : cases) {
        Builder b;
        b.TargetTime(static_cast<int>(c.day), c.hours, c.minutes);
        EXPECT_EQ(b.targetTime, c.expected) << static_cast<int>(c.day) << " " << c.hours << ":" << c.minutes;
    }
}

TEST_F(NotificationsTest, FirstFailingCallSwitchesThePluginOff) {
    EXPECT_EQ(NativeNotifications::GetLaunchIntent(), std::nullopt);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "NativeNotifications: " + std::string(kPlugin) + " class not found"));
    // The class exists from here on, yet the earlier failure still counts: the result stays empty
    // and the fake records no call.
    RegisterPlugin();
    EXPECT_EQ(NativeNotifications::GetLaunchIntent(), std::nullopt) << "off for the rest of the run";
    EXPECT_TRUE(PluginMethods().empty());
}

class NotificationBuilderTest : public NotificationsTest {
protected:
    // Builds the component on an inactive object, so awakeBuild is already off when it wakes and
    // nothing is scheduled until a test calls Build. A targetTime of 600 is expected to come out
    // as 10:00 the next day in the first test below.
    engine::Ref<Zell::NotificationBuilder> Make(int id, int64_t repeat, std::vector<std::pair<engine::SystemLanguage, std::string>> texts,
                                                const char* name = "Reminder") {
        auto obj = engine::SceneObject::Create(name);
        obj->SetActive(false);
        auto c = obj->AddComponent<Zell::NotificationBuilder>();
        c->awakeBuild = false;
        c->info.id = id;
        c->info.targetTime = 600;
        c->info.repeatRate = repeat;
        for (auto& [lang, title] : texts) c->localizedText.push_back({lang, title, title + " message"});
        obj->SetActive(true);
        return c;
    }
    // A reminder built by itself once awake, its fields in place before Awake.
    engine::Ref<engine::SceneObject> AwakeReminder() {
        // Leaves awakeBuild at its default, which is what starts the delayed build. The scene
        // object is returned so that a test can destroy it during the delay.
        auto obj = engine::SceneObject::Create("Auto");
        obj->SetActive(false);
        auto c = obj->AddComponent<Zell::NotificationBuilder>();
        c->info.targetTime = 60;
        c->localizedText.push_back({engine::SystemLanguage::English, "t", "m"});
        obj->SetActive(true);
        return obj;
    }
};

TEST_F(NotificationBuilderTest, RepeatingReminderIsScheduledOncePerInstallationAtTenTomorrow) {
    RegisterPlugin();
    // The repeat of 86'400'000 ms is one day; a repeat other than zero is what brings in the
    // once-per-installation flag.
    auto first = Make(7, 86'400'000, {{engine::SystemLanguage::English, "Play"}});
    first->Build();
    ASSERT_EQ(ScheduledJson().size(), 1u);
    EXPECT_NE(ScheduledJson()[0].find(R"("targetTime":)" + std::to_string(Millis(2024, 1, 2, 10, 0))), std::string::npos);
    EXPECT_NE(ScheduledJson()[0].find(R"("title":"Play")"), std::string::npos);
    EXPECT_EQ(engine::Store().GetString("BuildNotify_7"), "1");
    Make(7, 86'400'000, {{engine::SystemLanguage::English, "Play"}})->Build();  // the next start
    // Neither a new component with id 7 nor the first one again gets past the stored
    // BuildNotify_7, so the count stays at 1.
    first->Build();
    EXPECT_EQ(ScheduledJson().size(), 1u);

    // With repeat 0 both builds go through, which makes 1 + 2 = 3 requests.
    Make(9, 0, {{engine::SystemLanguage::English, "Once"}})->Build();
    Make(9, 0, {{engine::SystemLanguage::English, "Once"}})->Build();
    EXPECT_EQ(ScheduledJson().size(), 3u) << "a non-repeating one schedules every time";
}

TEST_F(NotificationBuilderTest, DrawnIdOfARepeatingReminderIsKeptAcrossStarts) {
    RegisterPlugin();
    // An id of -1 asks for a drawn one. It is stored under DrawnIdKey, and the later component of
    // the same name takes it from there. With a fresh id it would miss the BuildNotify flag of the
    // first and schedule the reminder twice.
    auto a = Make(-1, 86'400'000, {{engine::SystemLanguage::English, "Play"}}, "Daily");
    a->Build();
    ASSERT_NE(a->info.id, -1);
    EXPECT_EQ(engine::Store().GetInt(a->DrawnIdKey()), a->info.id);
    auto b = Make(-1, 86'400'000, {{engine::SystemLanguage::English, "Play"}}, "Daily");  // the next start
    b->Build();
    EXPECT_EQ(b->info.id, a->info.id);
    EXPECT_EQ(ScheduledJson().size(), 1u);
}

TEST_F(NotificationBuilderTest, FailedSchedulingLeavesTheReminderForTheNextStart) {
    RegisterPlugin(true);
    Make(7, 86'400'000, {{engine::SystemLanguage::English, "Play"}})->Build();
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "NativeNotifications: Exeption in method initNotification with 2 args\n"));
    // The flag is written after a successful request only; set earlier, it would block the retry
    // at the next start.
    EXPECT_FALSE(engine::Store().HasKey("BuildNotify_7"));
    // With no localized text at all the build gives up, again without leaving a flag.
    Make(8, 86'400'000, {})->Build();
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "NotificationBuilder: localized text for not found."));
    EXPECT_FALSE(engine::Store().HasKey("BuildNotify_8"));
}

TEST_F(NotificationBuilderTest, AwakeBuildWaitsThreeSeconds) {
    RegisterPlugin();
    AwakeReminder();
    RunFor(2.9f);
    EXPECT_TRUE(ScheduledJson().empty());
    // Brings the total to 3.1 s, just past the delay.
    RunFor(0.2f);
    EXPECT_EQ(ScheduledJson().size(), 1u);
}

TEST_F(NotificationBuilderTest, AwakeBuildSurvivesItsSceneEndingMeanwhile) {
    RegisterPlugin();
    auto obj = AwakeReminder();
    RunFor(1.0f);
    engine::Destroy(*obj);  // the player leaves the scene
    // 1.0 + 2.1 = 3.1 s after waking the request still goes out with its title, so neither the
    // delay nor the text may depend on the destroyed object.
    RunFor(2.1f);
    ASSERT_EQ(ScheduledJson().size(), 1u);
    EXPECT_NE(ScheduledJson()[0].find(R"("title":"t")"), std::string::npos);
}

class GermanNotificationTest : public NotificationBuilderTest {
protected:
    // Set in the constructor because Configure reads it when the runtime is set up.
    GermanNotificationTest() { language = engine::SystemLanguage::German; }
};

TEST_F(GermanNotificationTest, TextFallsBackToEnglishThenToTheFirst) {
    // Russian stands first in the list, so "en" can only come from the English fallback, not from
    // the position.
    auto both = Make(1, 0, {{engine::SystemLanguage::Russian, "ru"}, {engine::SystemLanguage::English, "en"}});
    EXPECT_EQ(both->SelectText(engine::SystemLanguage::German)->title, "en");
    auto russian = Make(2, 0, {{engine::SystemLanguage::Russian, "ru"}});
    EXPECT_EQ(russian->SelectText(engine::SystemLanguage::German)->title, "ru");
    // An empty list gives null, so a caller has to check before reading the title.
    EXPECT_EQ(Make(3, 0, {})->SelectText(engine::SystemLanguage::German), nullptr);
}

}  // namespace
