/*
 * Follows remote configuration values through their stages: set on the simulated server, fetched,
 * then activated, and only then visible through Value(). Fetching and activating run on worker
 * threads, so tests join the workers before they look at a result. Activation also leaves a stored
 * copy on disk, which a later start can apply without fetching. Failures are covered as well: a
 * failed fetch, an unready service and a malformed values file.
 */
#include "engine/services/remote_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/base/workers.h"

namespace {

using namespace engine;
using namespace engine::remoteconfig;

class RemoteConfigStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        StaticResets::RunAll();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() / ("tibby_rc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Service::Instance().SetStoredPath((dir / "remote_config.json").string());
    }
    void TearDown() override {
        // Joined before the directory is removed, since a worker may still be writing the stored
        // copy.
        Workers::JoinAll();
        std::filesystem::remove_all(dir);
        StaticResets::RunAll();
    }
    std::filesystem::path dir;
};

TEST_F(RemoteConfigStandIn, FetchActivateOnAWorkerThreadThenValuesAndStoredCopy) {
    auto& rc = Service::Instance();
    rc.SetServerValues({{"MetricsEnabled", "true"}, {"AB_Inter_timeout", "45"}});
    std::thread::id fetchThread;
    FetchStatus status = FetchStatus::Pending;
    rc.Fetch(TimeSpan::Zero(), [&](FetchStatus s) {
        status = s;
        fetchThread = std::this_thread::get_id();
    });
    Workers::JoinAll();
    EXPECT_EQ(status, FetchStatus::Success);
    EXPECT_NE(fetchThread, std::this_thread::get_id());
    EXPECT_FALSE(rc.Value("MetricsEnabled"));  // fetched, not yet active

    bool changed = false;
    rc.Activate([&](bool c) { changed = c; });
    Workers::JoinAll();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(rc.Value("MetricsEnabled")->Bool());
    EXPECT_EQ(rc.Value("AB_Inter_timeout")->Int64(), 45);
    // Conversion to an integer is strict: "4.5" throws and is not cut to 4.
    EXPECT_THROW(ConfigValue("4.5").Int64(), FormatException);
    EXPECT_FALSE(rc.Value("missing"));

    // The next start applies the stored copy without any fetch.
    StaticResets::RunAll();
    // The reset stands for a restart, so the path has to be set again. No server values are given
    // this time, which leaves the file as the only source of "45".
    auto& next = Service::Instance();
    next.SetStoredPath((dir / "remote_config.json").string());
    next.ActivateStored(nullptr);
    Workers::JoinAll();
    EXPECT_EQ(next.Value("AB_Inter_timeout")->Text(), "45");
}

TEST_F(RemoteConfigStandIn, FailedFetchStillCallsBackAndActivationKeepsEarlierValues) {
    auto& rc = Service::Instance();
    rc.SetServerValues({{"k", "1"}});
    rc.Fetch(TimeSpan::Zero(), nullptr);
    // Activation is requested without joining the fetch first. The final check for "1" depends on
    // this pair having taken effect in order. Both calls accept a null callback.
    rc.Activate(nullptr);
    Workers::JoinAll();

    rc.SetServerValues({{"k", "2"}});
    rc.SetFetchFails(true);
    FetchStatus status = FetchStatus::Pending;
    rc.Fetch(TimeSpan::Zero(), [&](FetchStatus s) { status = s; });
    Workers::JoinAll();
    EXPECT_EQ(status, FetchStatus::Failure);
    EXPECT_EQ(rc.LastFetch(), FetchStatus::Failure);
    // With nothing new fetched, activation must neither pick up the server's "2" nor clear the
    // active "1".
    rc.Activate(nullptr);
    Workers::JoinAll();
    EXPECT_EQ(rc.Value("k")->Text(), "1");
}

TEST_F(RemoteConfigStandIn, ReadinessAnswerIsScriptable) {
    auto& rc = Service::Instance();
    rc.SetReadyAnswer({std::nullopt, "dependency missing"});
    // Starts with a status present, so finding it empty afterwards proves that the callback
    // delivered the scripted answer.
    ReadyAnswer got{ReadyStatus::Available, ""};
    rc.CheckReady([&](const ReadyAnswer& a) { got = a; });
    Workers::JoinAll();
    EXPECT_FALSE(got.status.has_value());
    EXPECT_EQ(got.error, "dependency missing");
}

TEST_F(RemoteConfigStandIn, MalformedValuesFileIsLoggedAndIgnored) {
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded.
    std::ofstream(dir / "bad.json") << "{not json";
    std::vector<std::string> errors;
    auto sink = Log::AddSink([&](const LogEntry& e) {
        if (e.type == LogType::Error) errors.push_back(e.message);
    });
    EXPECT_FALSE(Service::Instance().LoadServerValues((dir / "bad.json").string()));
    // The sink refers to the local errors vector and must be gone before that goes out of scope.
    Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("malformed"), std::string::npos);
}

}  // namespace
