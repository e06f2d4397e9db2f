// The analytics facade and its cloud provider: field conversion, name
// limits, failing providers, screen events and what reaches the cloud SDK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/workers.h"
#include "engine/services/analytics.h"
#include "engine/services/remote_config.h"
#include "framework/analytics/analytics_cloud.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/remote_config/remote_config.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

using engine::LogType;
using engine::analytics::Recorder;
using Zell::AnalyticsFields;
using Zell::AnalyticsManager;
using Zell::AnalyticsValue;
using Zell::AnalyticsLog::AnalyticsCloud;

class AnalyticsTest : public zelltest::RuntimeTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        options.platform = platform;
    }
    void SetUp() override {
        RuntimeTest::SetUp();
        // The server's values are in place before Start, so the fetch that begins with the runtime
        // can find them.
        engine::remoteconfig::Service::Instance().SetServerValues(remote);
        Start();
        // Discards whatever start-up itself recorded, so each test counts its own events only.
        Recorder::Clear();
    }
    void TearDown() override {
        // Remote config works on threads; they are joined before the runtime they use is torn
        // down.
        engine::Workers::JoinAll();
        RuntimeTest::TearDown();
    }

    // Returned by value, so a stored result does not grow with later events and a test must call
    // again to see them.
    static std::vector<engine::analytics::RecordedEvent> Cloud() { return Recorder::Events(); }

    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    // Filled by derived fixtures in their constructors, because SetUp hands it to the remote
    // config service.
    std::map<std::string, std::string> remote;
};

TEST(AnalyticsFieldsTest, MessagesConvertToTypedFieldsInOrder) {
    // Pieces are separated by semicolons, names from values by a colon. A piece without a colon
    // becomes the value of a field named message.
    const AnalyticsFields fields = AnalyticsManager::ConvertStringToFieldss("level:3;time:1.5;mode:easy;note");
    ASSERT_EQ(fields.size(), 4u);
    std::vector<std::string> names;
    for (const auto& [name, value] : fields) names.push_back(name);
    EXPECT_THAT(names, ::testing::ElementsAre("level", "time", "mode", "message"));
    EXPECT_EQ(*fields.Find("level"), AnalyticsValue(int32_t{3}));
    EXPECT_EQ(*fields.Find("time"), AnalyticsValue(1.5f));
    EXPECT_EQ(*fields.Find("mode"), AnalyticsValue(std::string("easy")));
    EXPECT_EQ(*fields.Find("message"), AnalyticsValue(std::string("note")));
    // The way back is not an exact inverse: the bare note returns with its field name written out.
    EXPECT_EQ(AnalyticsManager::ConvertFieldsToString(fields), "level:3;time:1.5;mode:easy;message:note");

    struct Case {
        const char* message;
        AnalyticsValue value;
    };
    // Only plain digits that fit 32 bits become an integer, so -3 and 99999999999 stay text. One
    // dot makes a float, two make text. Outer spaces are trimmed, empty pieces skipped, and
    // whatever follows a second colon is dropped, so v:1:2 gives 1.
    const Case cases[] = {
        {"v:-3", std::string("-3")},         {"v:1.2.3", std::string("1.2.3")},
        {"v: 42 ", int32_t{42}},             {"v:99999999999", std::string("99999999999")},
        {";;v:7;;", int32_t{7}},             {"v:1:2", int32_t{1}},
        {"v:0.25", 0.25f},                   {"v:x y", std::string("x y")},
    };
    for (const Case& c : cases) {
        const auto parsed = AnalyticsManager::ConvertStringToFieldss(c.message);
        ASSERT_TRUE(parsed.Find("v")) << c.message;
        EXPECT_EQ(*parsed.Find("v"), c.value) << c.message;
    }
    EXPECT_THROW(AnalyticsManager::ConvertStringToFieldss("a:1;a:2"), engine::ArgumentException);
    // Both bare pieces would be named message, which makes them a repeated name like the one
    // above.
    EXPECT_THROW(AnalyticsManager::ConvertStringToFieldss("one;two"), engine::ArgumentException);
}

TEST_F(AnalyticsTest, LogEventReachesTheCloudWithTypedParameters) {
    AnalyticsManager::LogEvent("Level", "level:3;time:1.5;mode:easy;note");
    const auto events = Cloud();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Level");
    ASSERT_EQ(events[0].params.size(), 4u);
    // The cloud takes wider types: the 32-bit integer arrives as 64 bits and the float as a
    // double. 1.5 is exact in both, so the comparison cannot fail on rounding.
    EXPECT_EQ(std::get<int64_t>(events[0].params[0].value), 3);
    EXPECT_DOUBLE_EQ(std::get<double>(events[0].params[1].value), 1.5);
    EXPECT_EQ(std::get<std::string>(events[0].params[2].value), "easy");
    EXPECT_EQ(events[0].params[3].name, "message");
}

TEST_F(AnalyticsTest, RepeatedFieldNameDropsTheEventWithoutThrowing) {
    // The conversion throws on the repeated name, but LogEvent catches and logs it, so bad
    // analytics text cannot break the calling game code.
    EXPECT_NO_THROW(AnalyticsManager::LogEvent("Dup", "a:1;a:2"));
    EXPECT_TRUE(Cloud().empty());
    EXPECT_TRUE(log().Contains(LogType::Exception, "Zell Analytics"));
    AnalyticsManager::LogEvent("Empty", "");
    // Empty text is no error: the event is sent without parameters.
    ASSERT_EQ(Cloud().size(), 1u);
    EXPECT_TRUE(Cloud()[0].params.empty());
}

TEST_F(AnalyticsTest, EventNamesOfOneToFortyCharacters) {
    // 41 and 0 characters lie just outside the limits, and the 40 used below is the longest name
    // accepted.
    AnalyticsManager::Log(std::string(41, 'e'), "x");
    AnalyticsManager::Log("", "x");
    EXPECT_EQ(log().Count(LogType::Error), 2);
    EXPECT_TRUE(log().Contains(LogType::Error, "Invalid parameter name: Param names can be 1..40 characters long!"));
    EXPECT_TRUE(Cloud().empty());
    AnalyticsManager::Log(std::string(40, 'e'), "x");
    ASSERT_EQ(Cloud().size(), 1u);
    EXPECT_EQ(Cloud()[0].params[0].name, "message");
    EXPECT_FALSE(AnalyticsManager::validateParam("two words"));
    EXPECT_TRUE(log().Contains(LogType::Error, "Name: two words"));
    EXPECT_TRUE(AnalyticsManager::validateParam("level_2"));
}

TEST_F(AnalyticsTest, ThrowingProviderIsLoggedAndTheOthersStillRun) {
    int after = 0;
    // Registered before the counting handler, so the count proves that the exception did not stop
    // the handlers after it.
    AnalyticsManager::AddOnLogEvent(AnalyticsManager::EventHandler(
        engine::ActionKey(this, "throws"),
        [](const std::string&, const AnalyticsFields&) { throw engine::InvalidOperationException("provider down"); }));
    AnalyticsManager::AddOnLogEvent(AnalyticsManager::EventHandler(
        engine::ActionKey(this, "counts"), [&](const std::string&, const AnalyticsFields&) { ++after; }));
    EXPECT_NO_THROW(AnalyticsManager::Log("Promo", "x"));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Cloud().size(), 1u);
    EXPECT_TRUE(log().Contains(LogType::Exception, "Log Event"));
    // The key alone selects what is removed, so the body of the handler passed here can be empty.
    AnalyticsManager::RemoveOnLogEvent(
        AnalyticsManager::EventHandler(engine::ActionKey(this, "counts"), [](const std::string&, const AnalyticsFields&) {}));
    AnalyticsManager::Log("Promo", "y");
    EXPECT_EQ(after, 1);
}

TEST_F(AnalyticsTest, SubscribingAgainForwardsOnce) {
    // The runtime's start has already subscribed the cloud, and two further calls must not add a
    // second forwarder.
    AnalyticsCloud::Subscribe();
    AnalyticsCloud::Subscribe();
    AnalyticsManager::Log(Zell::AnalyticsEvents::LevelComplete, "x");
    ASSERT_EQ(Cloud().size(), 1u);
    EXPECT_EQ(Cloud()[0].name, "LevelComplete");
}

TEST_F(AnalyticsTest, ScreenEventsOnSceneChangesWithGameModeAndRewrites) {
    engine::SceneRegistry::Register("Map", [](engine::Scene&) {});
    engine::SceneRegistry::Register("None", [](engine::Scene&) {});
    // A game mode other than 0 is appended to the screen name, giving Next_2; with 0 the name
    // stays bare.
    AnalyticsManager::game_mode = 2;
    engine::SceneManager::LoadScene("Next");
    Step();
    AnalyticsManager::game_mode = 0;
    // Handlers get the name by reference and may rewrite it. This one is added after the first
    // load, so Next_2 carries no exclamation mark.
    AnalyticsManager::AddOnScreenViewLog(AnalyticsManager::ScreenViewHandler(
        engine::ActionKey(this, "rename"), [](std::string& name, const engine::Scene&) {
            name += "!";
            // Throws after the name was changed; the event is still sent, with the change kept.
            if (name == "InitScene!") throw engine::InvalidOperationException("no");
        }));
    engine::SceneManager::LoadScene("InitScene");
    Step();

    const auto events = Cloud();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "screen_view");
    EXPECT_EQ(std::get<std::string>(events[0].params[0].value), "game.scene");
    EXPECT_EQ(std::get<std::string>(events[0].params[1].value), "Next_2");
    EXPECT_EQ(std::get<std::string>(events[1].params[1].value), "InitScene!") << "the name reached so far";
    EXPECT_TRUE(log().Contains(LogType::Exception, "OnScreenViewLog"));
}

TEST_F(AnalyticsTest, CloudCutsAndRefusesWhatItCannotSend) {
    // Trimming comes before cutting: 154 characters become 150 without the spaces and then 100.
    // Cutting first would leave the leading spaces in the result.
    AnalyticsManager::Log("Promo", "text", std::string("  ") + std::string(150, 'x') + "  ");
    // 2 to the 40th does not fit a 32-bit integer, and the whole event is dropped rather than sent
    // with a cut value.
    AnalyticsManager::Log("Big", "n", int64_t{1} << 40);
    // A LogScreen event needs a field named message, and other is not one, so it is refused.
    AnalyticsManager::Log("LogScreen", "other", std::string("x"));
    AnalyticsManager::Log("Screen", AnalyticsFields{{"mode", std::string("easy")}, {"n", std::monostate{}}});

    const auto events = Cloud();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<std::string>(events[0].params[0].value), std::string(100, 'x'));
    EXPECT_EQ(std::get<int64_t>(events[1].params[1].value), 0) << "no value is the integer 0";
    EXPECT_EQ(log().Count(LogType::Exception), 2) << "out of range, screen without message";
}

class SampledAnalyticsTest : public AnalyticsTest {
protected:
    // Set in the constructor, so the values are there before SetUp passes them on and starts the
    // runtime.
    SampledAnalyticsTest() { remote = {{AnalyticsCloud::screen_view_factor_key, "4"}}; }
};

TEST_F(SampledAnalyticsTest, ScreenViewsAreSampledByTheRemoteFactorFetchedOnAThread) {
    // Each step of the chain starts the next worker.
    for (int i = 0; i < 10 && !Zell::Services::RemoteConfig::IsUpdated(); ++i) engine::Workers::JoinAll();
    // The loop above gives up after ten joins, so this assertion is what catches a fetch that
    // never finished.
    ASSERT_TRUE(Zell::Services::RemoteConfig::IsUpdated());
    Step();  // the update's handlers run on the main thread
    EXPECT_EQ(Zell::Services::RemoteConfig::GetInt(AnalyticsCloud::screen_view_factor_key, 1), 4);
    int sent = 0;
    for (int run = 0; run < 400; ++run) {
        AnalyticsCloud::RefreshCollectScreenViewEvent();
        sent += AnalyticsCloud::collectScreenView ? 1 : 0;
    }
    // A factor of 4 keeps about one in four, so 100 of 400 are expected. The bounds lie more than
    // four standard deviations away (one is about 8.7), so a random failure is very unlikely.
    EXPECT_GT(sent, 60);
    EXPECT_LT(sent, 140);
}

class DesktopAnalyticsTest : public AnalyticsTest {
protected:
    DesktopAnalyticsTest() { platform = engine::RuntimePlatform::LinuxDesktop; }
};

TEST_F(DesktopAnalyticsTest, NothingLeavesTheFacadeOffMobile) {
    // Tries both ways into the cloud, a direct event here and a screen event through the scene
    // change below.
    AnalyticsManager::LogEvent("Level", "level:3");
    engine::SceneManager::LoadScene("Next");
    Step();
    EXPECT_TRUE(Cloud().empty());
    // Screen views are still enabled, so the silence comes from the platform and not from
    // sampling.
    EXPECT_TRUE(AnalyticsCloud::collectScreenView);
}

}  // namespace
