// The remote configuration facade: the invalid service off mobile, typed
// reads with defaults, and handlers that wait for the fetch on another thread.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "engine/base/exceptions.h"
#include "engine/base/workers.h"
#include "engine/services/remote_config.h"
#include "framework/remote_config/remote_config.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

namespace RemoteConfig = Zell::Services::RemoteConfig;
using engine::remoteconfig::Service;

// The server values and the hold on callbacks are in place before Start, so a fetch stays pending
// until a test calls FinishFetch. Derived fixtures change platform and start in their
// constructors, which gtest runs before SetUp reads them.
class RemoteConfigTest : public zelltest::RuntimeTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        options.platform = platform;
    }
    void SetUp() override {
        RuntimeTest::SetUp();
        // "huge" is valid text for a number but does not fit an int, and "list" is valid JSON but
        // not an object, so both reach the fallback paths of the typed reads.
        Service::Instance().SetServerValues(
            {{"obj", R"({"a": 1})"}, {"list", "[1, 2]"}, {"n", "7"}, {"huge", "99999999999"}, {"flag", "true"}});
        Service::Instance().HoldCallbacks(true);
        WriteSettings(R"({"first_scene_name": "Next"})");
        if (start) Start();
    }
    void TearDown() override {
        // The hold is lifted before the join, so no worker is still held when JoinAll waits for
        // it, and the workers end before the runtime is torn down.
        Service::Instance().HoldCallbacks(false);
        engine::Workers::JoinAll();
        RuntimeTest::TearDown();
    }
    // Lets the SDK chain run to its end on its worker threads.
    static void FinishFetch() {
        Service::Instance().HoldCallbacks(false);
        // Ending one worker may start the next step of the chain on another, so the join is
        // repeated. Ten rounds are the limit, because IsUpdated stays false for ever when no
        // service exists.
        for (int i = 0; i < 10 && !RemoteConfig::IsUpdated(); ++i) engine::Workers::JoinAll();
    }

    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    bool start = true;
};

// Nothing has used the facade yet.
class UnusedRemoteConfigTest : public RemoteConfigTest {
protected:
    UnusedRemoteConfigTest() { start = false; }
};

class DesktopRemoteConfigTest : public RemoteConfigTest {
protected:
    DesktopRemoteConfigTest() { platform = engine::RuntimePlatform::LinuxDesktop; }
};

TEST_F(DesktopRemoteConfigTest, InvalidServiceAnswersDefaultsAndRunsUpdatesAtOnce) {
    EXPECT_EQ(RemoteConfig::GetInt("\xD0\xA1uttingScreenViewEvent", 1, false), 1);
    // The third argument turns a missing key into an exception. The server values do hold "n", but
    // the invalid service never looks at them.
    EXPECT_THROW(RemoteConfig::GetInt("n", 5, true), engine::KeyNotFoundException);
    auto service = RemoteConfig::GetService();
    EXPECT_EQ(service->identifier(), "RemoteConfig update");
    EXPECT_TRUE(service->isDone());
    int runs = 0;
    RemoteConfig::Update(engine::Action<>([&] { ++runs; }));
    // No frame is stepped in between: a service that is already done calls the handler inside
    // Update.
    EXPECT_EQ(runs, 1);
}

TEST_F(UnusedRemoteConfigTest, IsUpdatedNeverCreatesTheServiceNorStartsItsThread) {
    EXPECT_FALSE(RemoteConfig::IsUpdated());
    // Had it made the service, its fetch would now end.
    FinishFetch();
    EXPECT_FALSE(RemoteConfig::IsUpdated());
    // GetService makes the service and begins the fetch, so the same FinishFetch that changed
    // nothing above now leads to an updated state.
    RemoteConfig::GetService();
    FinishFetch();
    EXPECT_TRUE(RemoteConfig::IsUpdated());
}

TEST_F(RemoteConfigTest, TypedReadsAfterTheFetchThread) {
    FinishFetch();
    ASSERT_TRUE(RemoteConfig::IsUpdated());
    EXPECT_EQ(RemoteConfig::GetService()->identifier(), "Remote Config update");
    EXPECT_EQ(RemoteConfig::GetInt("n", 0), 7);
    // 99999999999 is above 2147483647, so the read gives the default -1 and not a truncated
    // number.
    EXPECT_EQ(RemoteConfig::GetInt("huge", -1), -1) << "out of 32 bits";
    EXPECT_TRUE(RemoteConfig::GetBool("flag"));
    EXPECT_EQ(RemoteConfig::GetString("missing", "dflt"), "dflt");
    const auto dict = RemoteConfig::GetDictionary("obj");
    ASSERT_EQ(dict.count("a"), 1u);
    EXPECT_EQ(dict.at("a").get<int>(), 1);
    const RemoteConfig::Dictionary fallback{{"d", 0}};
    // "[1, 2]" parses but is no dictionary. The key "d" shows that the fallback came back, and
    // with the last argument true the same value throws.
    EXPECT_EQ(RemoteConfig::GetDictionary("list", fallback).count("d"), 1u);
    EXPECT_THROW(RemoteConfig::GetDictionary("list", {}, true), engine::Exception);
}

TEST_F(RemoteConfigTest, FetchEndingOnAnotherThreadRunsEachHandlerOnceOnTheMainThreadNextFrame) {
    const auto mainThread = std::this_thread::get_id();
    int first = 0, second = 0;
    bool onMain = true;
    RemoteConfig::Update(engine::Action<>([&] {
        ++first;
        onMain = onMain && std::this_thread::get_id() == mainThread;
    }));
    RemoteConfig::Update(engine::Action<>([&] {
        ++second;
        onMain = onMain && std::this_thread::get_id() == mainThread;
    }));
    EXPECT_EQ(RemoteConfig::GetService()->progress(), 0.0f);
    // FinishFetch only joins threads and steps no frame, so both handlers are still waiting
    // afterwards. The Step below is what runs them.
    FinishFetch();
    ASSERT_TRUE(RemoteConfig::IsUpdated());
    EXPECT_EQ(first + second, 0) << "not on the fetch's thread";
    Step();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(onMain);
    // Three more frames would show a handler that stayed in the list after its first run.
    StepFrames(3);
    EXPECT_EQ(first, 1);

    // After the end a callback runs at once.
    RemoteConfig::Update(engine::Action<>([&] { ++first; }));
    EXPECT_EQ(first, 2);
}

TEST_F(RemoteConfigTest, TransitionWaitsForTheRemoteValuesFromAThread) {
    using Zell::SceneManagement::SceneLoaderBase;
    // The start-up transition to "Next" must be over first, otherwise the switch below would meet
    // a busy loader.
    ASSERT_TRUE(RunUntil([] { return !SceneLoaderBase::IsLoadingLevel() &&
                                     engine::SceneManager::ActiveScene().Name() == "Next"; }, 5.0f));
    RemoteConfig::UpdateWhileSceneLoading();
    ASSERT_EQ(SceneLoaderBase::loaddable_list().size(), 1u);
    SceneLoaderBase::SwitchToScene("InitScene", 0);
    // The transition has no fade time, so after a second only the held fetch can still keep it
    // open.
    RunFor(1.0f);
    EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
    FinishFetch();
    EXPECT_TRUE(RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 2.0f));
    EXPECT_EQ(engine::SceneManager::ActiveScene().Name(), "InitScene");
}

TEST_F(UnusedRemoteConfigTest, ThreadEndBeforeAnyOtherQueueUseStillRunsTheHandler) {
    int runs = 0;
    RemoteConfig::Update(engine::Action<>([&] { ++runs; }));
    FinishFetch();
    Step();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log().Count(engine::LogType::Exception), 0);
}

TEST_F(UnusedRemoteConfigTest, MissingServiceTypeGivesTheInvalidServiceAndALoggedError) {
    // The registry outlives this test, so the type is registered again straight after GetService,
    // before any check runs. The service obtained in between stays the invalid one, which is why
    // "n" reads as 3 and not 7.
    RemoteConfig::UnregisterServiceType(RemoteConfig::service_type_name);
    auto service = RemoteConfig::GetService();
    RemoteConfig::RegisterServiceType(RemoteConfig::service_type_name,
                                      [] { return Zell::CloudServices::ConfigService::Create(); });
    EXPECT_EQ(service->identifier(), "RemoteConfig update");
    EXPECT_TRUE(log().Contains(engine::LogType::Exception, "Type not found"));
    EXPECT_EQ(RemoteConfig::GetInt("n", 3), 3);
}

}  // namespace
