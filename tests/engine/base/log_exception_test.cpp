/*
 * Checks how exceptions are turned into text and how log entries reach two kinds of listeners. A
 * sink gets entries from any thread without waiting for delivery, while a main-thread handler gets
 * a worker's entry only once DeliverPending runs.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"

namespace {

TEST(ExceptionText, NamesTypeAndInnerChain) {
    engine::FormatException inner("bad digit");
    engine::ArgumentException outer("cannot parse", inner);
    EXPECT_EQ(engine::ExceptionText(outer), "ArgumentException: cannot parse ---> FormatException: bad digit");
    // An exception from outside the engine is shown under the plain name "Exception".
    EXPECT_EQ(engine::ExceptionText(std::runtime_error("x")), "Exception: x");
}

TEST(Log, SinksSeeLinesByteExactAndOtherThreadsReachHandlersAtDrain) {
    engine::MainThread::SetCurrent();
    std::vector<std::string> sunk, handled;
    auto sink = engine::Log::AddSink([&](const engine::LogEntry& e) { sunk.push_back(e.message); });
    auto handler = engine::Log::AddMainThreadHandler([&](const engine::LogEntry& e) { handled.push_back(e.message); });
    engine::Log::SetDefaultSinkEnabled(false);

    engine::Log::Info("Zell Game ► Привет");
    // Joining first makes sure the worker's line has been logged, so its absence from the
    // handler's list means it is still queued.
    std::thread([] { engine::Log::Warning("from worker"); }).join();
    EXPECT_EQ(sunk, (std::vector<std::string>{"Zell Game ► Привет", "from worker"}));
    EXPECT_EQ(handled, (std::vector<std::string>{"Zell Game ► Привет"}));
    engine::Log::DeliverPending();
    EXPECT_EQ(handled.back(), "from worker");

    // Both callbacks hold references to local vectors, so they must be removed before the test
    // returns.
    engine::Log::RemoveSink(sink);
    engine::Log::RemoveMainThreadHandler(handler);
    engine::Log::SetDefaultSinkEnabled(true);
}

}  // namespace
