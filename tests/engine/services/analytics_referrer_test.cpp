#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/base/workers.h"
#include "engine/services/analytics.h"
#include "engine/services/referrer.h"

namespace {

using namespace engine;

class StandIns : public ::testing::Test {
protected:
    void SetUp() override {
        StaticResets::RunAll();
        Log::SetDefaultSinkEnabled(false);
        // The sink captures the fixture itself, so TearDown must remove it before the fixture is
        // destroyed. The default sink is off meanwhile, and lines holds every message logged
        // during the test.
        sink = Log::AddSink([this](const LogEntry& e) { lines.push_back(e.message); });
    }
    void TearDown() override {
        Log::RemoveSink(sink);
        Log::SetDefaultSinkEnabled(true);
        StaticResets::RunAll();
    }
    SinkId sink = 0;
    std::vector<std::string> lines;
};

TEST_F(StandIns, MobileEventsBeforeActivationAreDroppedWithAWarningAndTheKeyIsNeverLogged) {
    analytics::Mobile::Event("early");
    analytics::Mobile::Activate({"secret-api-key", true, false});
    analytics::Mobile::Event("session_numb", R"({"n":1})");
    analytics::Cloud::ScreenView("Map", "Map");

    auto events = analytics::Recorder::Events();
    // Two of the three events remain, as the one sent before activation was dropped. The single
    // log line is the warning that names it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "session_numb");
    EXPECT_EQ(events[0].json, R"({"n":1})");
    EXPECT_EQ(events[1].service, "cloud");
    ASSERT_EQ(events[1].params.size(), 2u);
    EXPECT_EQ(events[1].params[0].name, "screen class");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("early"), std::string::npos);
    for (const auto& l : lines) EXPECT_EQ(l.find("secret-api-key"), std::string::npos);
}

TEST_F(StandIns, RecordedEventsGoToTheJsonLinesFileWithoutTheKey) {
    auto file = std::filesystem::temp_directory_path() / "tibby_analytics_test.log";
    // A file left by an earlier run could put old lines ahead of the ones checked here.
    std::filesystem::remove(file);
    analytics::Recorder::SetLogFile(file.string());
    analytics::Mobile::Activate({"secret-api-key"});
    analytics::Cloud::Event("LogScreen", {{"scene", std::string("Map")}, {"n", int64_t{3}}});
    analytics::Mobile::Event("funnel");

    std::ifstream in(file);
    std::string first, second, rest;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, R"({"service":"cloud","name":"LogScreen","params":{"scene":"Map","n":3}})");
    EXPECT_EQ(second, R"({"service":"mobile","name":"funnel"})");
    // There is no third line: activation itself writes nothing, so the key has no way into the
    // file through it.
    EXPECT_FALSE(std::getline(in, rest));
    std::filesystem::remove(file);
}

TEST_F(StandIns, AnalyticsAcceptCallsFromManyThreads) {
    analytics::Mobile::Activate({});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) analytics::Cloud::Event("e");
        });
    for (auto& t : threads) t.join();
    // Four threads with 50 events each give 200; an unguarded recorder could lose some or crash.
    EXPECT_EQ(analytics::Recorder::Events().size(), 200u);
}

TEST_F(StandIns, ReferrerAnswersOnceOnAWorkerThreadThreadOwnedAndJoined) {
    std::atomic<int> answers{0};
    std::string text;
    std::thread::id caller;
    referrer::Client::SetAnswer({true, "utm_source=partner", ""});
    referrer::Client::Query([&](const referrer::Result& r) {
        text = r.referrer;
        caller = std::this_thread::get_id();
        ++answers;
    });
    // text and caller are plain variables written by the worker. Joining it first makes reading
    // them here free of a data race.
    Workers::JoinAll();
    EXPECT_EQ(answers.load(), 1);
    EXPECT_EQ(text, "utm_source=partner");
    // An id that was never assigned would pass this too, but the count of one answer above rules
    // that out.
    EXPECT_NE(caller, std::this_thread::get_id());
    EXPECT_EQ(Workers::Running(), 0);
}

}  // namespace
