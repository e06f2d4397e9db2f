// Worker threads: failures of any type are logged, teardown joins every worker,
// and their log lines never race the frame counter.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/base/workers.h"
#include "engine/time/time.h"
#include "engine/net/completion.h"
#include "tests/support/engine_test.h"

namespace {

using Threads = test::EngineTest;

TEST_F(Threads, WorkerThrowingAnyTypeIsLoggedThread) {
    // A string literal does not derive from std::exception, so a handler for that type alone would
    // miss it, and an exception leaving a thread's function ends the process.
    engine::Workers::Run([] { throw "text"; });
    engine::Workers::JoinAll();
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Unknown exception in a worker")) << log().Dump();
}

TEST_F(Threads, CompletionHandlerThrowingAnyTypeIsLoggedAndTheNextRuns) {
    struct Sender {};
    Sender sender;
    engine::net::Completion<Sender> done(sender);
    bool second = false;
    done += [](Sender&) { throw 7; };
    // Handlers run in the order they were added, and one that throws must not keep the later ones
    // from running.
    done += [&](Sender&) { second = true; };
    done.Fire();
    EXPECT_TRUE(second);
    EXPECT_EQ(log().Count(engine::LogType::Error), 1);
}

// Each link starts the next one from its own thread.
void Chain(std::shared_ptr<std::atomic<int>> links, int left) {
    links->fetch_add(1);
    if (left > 0) engine::Workers::Run([links, left] { Chain(links, left - 1); });
}

// JoinAll must also wait for workers that start while it is waiting. A full chain has 31 links,
// but that number is only printed, not required; what counts is that nothing is left running.
TEST_F(Threads, JoinAllJoinsWorkersStartedByWorkersThread) {
    for (int round = 0; round < 5; ++round) {
        auto links = std::make_shared<std::atomic<int>>(0);
        engine::Workers::Run([links] { Chain(links, 30); });
        engine::Workers::JoinAll();
        EXPECT_EQ(engine::Workers::Running(), 0) << "round " << round << ", " << links->load() << " links ran";
    }
    // The worker writes to a local through a reference, which holds only because JoinAll returns
    // after the worker has ended.
    std::atomic<bool> ran{false};
    engine::Workers::Run([&] { ran = true; });
    engine::Workers::JoinAll();
    EXPECT_TRUE(ran.load()) << "work is taken again once JoinAll is over";
}

TEST_F(Threads, WorkerLogsWhileFramesRunThread) {
    std::atomic<bool> done{false};
    engine::Workers::Run([&] {
        for (int i = 0; i < 300; ++i) engine::Log::Info("worker line " + std::to_string(i));
        // Set after the last line, so the frame loop below cannot end before all 300 lines are
        // logged.
        done = true;
    });
    ASSERT_TRUE(RunUntil([&] { return done.load(); }, 600.0f));
    engine::Workers::JoinAll();
    int lines = 0, last = 0;
    // One worker wrote these lines in order, so their frame numbers may repeat but not fall, and
    // none may lie ahead of the current frame. Entries from elsewhere are skipped by their prefix.
    for (const auto& e : log().Entries()) {
        if (e.message.rfind("worker line ", 0) != 0) continue;
        ++lines;
        EXPECT_GE(e.frame, last) << "frames of one thread never go back";
        EXPECT_LE(e.frame, engine::Time::FrameCount());
        last = e.frame;
    }
    EXPECT_EQ(lines, 300);
}

}  // namespace
