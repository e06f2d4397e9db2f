/*
 * Checks the queue that holds actions until the next update and then runs them on the main thread.
 * Tests queue recorded actions, advance the runtime one frame with Step and compare the order in
 * which names were noted. They cover duplicates, actions queued from within actions, throwing and
 * empty actions, merged save requests, and adds from other threads. An agent object runs the
 * queue, so actions wait as long as no agent exists.
 */
#include "framework/core/next_frame_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/main_thread.h"
#include "engine/core/scene_object.h"
#include "tests/framework/core/runtime_fixture.h"

using engine::Action;
using engine::ActionKey;
using engine::LogType;
using Zell::NextFrameCall;

namespace {

class NextFrameCallTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
    }
    // The key, not the lambda, decides whether two actions are equal. Two calls with the same name
    // thus give equal actions, which the one-time form and Contains rely on.
    Action<> Record(const std::string& name) {
        return Action<>(ActionKey(nullptr, name), [this, name] { calls.push_back(name); });
    }
    std::vector<std::string> calls;
};

TEST_F(NextFrameCallTest, RunsOnceAtTheNextUpdateInQueueOrder) {
    NextFrameCall::Add(Record("a"));
    NextFrameCall::Add(Record("b"));
    NextFrameCall::Add(Record("a"));  // plain Add keeps duplicates
    NextFrameCall::AddOneTimeCall(Record("c"));
    NextFrameCall::AddOneTimeCall(Record("c"));
    EXPECT_TRUE(NextFrameCall::Contains(Record("c")));
    EXPECT_TRUE(calls.empty());
    Step();
    // "a" runs twice because both plain adds were kept, while the second one-time "c" was dropped
    // as a duplicate.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "c"}));
    Step();
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_FALSE(NextFrameCall::Contains(Record("c")));
}

TEST_F(NextFrameCallTest, ActionsQueuedByActionsWaitOneUpdate) {
    NextFrameCall::Add(Action<>(ActionKey(nullptr, "outer"), [this] {
        calls.push_back("outer");
        // Both kinds of add made while the queue is running land in the following update. This
        // keeps an action that queues itself again from looping forever within one frame.
        NextFrameCall::Add(Record("inner"));
        NextFrameCall::AddOneTimeCall(Record("once"));
    }));
    Step();
    EXPECT_EQ(calls, std::vector<std::string>{"outer"});
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "once"}));
}

TEST_F(NextFrameCallTest, AThrowingActionIsLoggedAndTheRestRun) {
    NextFrameCall::Add(Record("a"));
    NextFrameCall::Add(
        Action<>(ActionKey(nullptr, "bad"), [] { throw engine::NullReferenceException("gone"); }));
    NextFrameCall::Add(Record("b"));
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Messages(LogType::Exception),
              std::vector<std::string>{"NextFrameCall NullReferenceException - gone"});
}

TEST_F(NextFrameCallTest, EmptyActionIsRefused) {
    // Compared with the count afterwards, so that entries left by start-up do not matter.
    const int before = NextFrameCall::PendingCount();
    NextFrameCall::Add(Action<>());
    NextFrameCall::AddOneTimeCall(Action<>());
    EXPECT_EQ(Messages(LogType::Error),
              std::vector<std::string>(2, "NextFrameCall Please remove call to empty Action"));
    EXPECT_EQ(NextFrameCall::PendingCount(), before);
}

TEST_F(NextFrameCallTest, ManySaveRequestsGiveOneSavePerFrame) {
    const int before = store->Saves();
    for (int i = 0; i < 10; ++i) NextFrameCall::SavePrefs();
    // Ten requests collapse into a single queue entry, which is why the store counts one save and
    // not ten.
    EXPECT_EQ(NextFrameCall::PendingCount(), 1);
    Step();
    EXPECT_EQ(store->Saves(), before + 1);
    Step();
    EXPECT_EQ(store->Saves(), before + 1);
    // Merging lasts only until the entry has run, so a request in a later frame saves again.
    NextFrameCall::SavePrefs();
    Step();
    EXPECT_EQ(store->Saves(), before + 2);
}

TEST_F(NextFrameCallTest, ThreadAddsFromManyThreadsAllRunOnTheMainThread) {
    NextFrameCall::CheckAgent();  // the agent exists before other threads call in
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::atomic<int> ran{0};
    std::atomic<int> offMain{0};
    // Holds the threads back until all four exist, so that their adds really overlap with each
    // other and with the frames.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                // All actions share the key "t", and plain Add keeps equal ones, so 4 * 500 = 2000
                // runs are expected. The counters are captured by reference and outlive the
                // queue's last step here.
                NextFrameCall::Add(Action<>(ActionKey(nullptr, "t"), [&] {
                    if (!engine::MainThread::IsCurrent()) ++offMain;
                    ++ran;
                }));
            }
        });
    }
    go = true;
    // Frames run while the threads add.
    for (int frame = 0; frame < 10000 && ran.load() < kThreads * kPerThread; ++frame) {
        Step();
        // After about a hundred frames the threads are waited for, so the next steps find the
        // complete queue.
        if (frame > 100) {
            for (auto& th : threads)
                if (th.joinable()) th.join();
        }
    }
    // The loop can end before the join above was reached, and destroying a joinable thread would
    // terminate the program.
    for (auto& th : threads)
        if (th.joinable()) th.join();
    Step();
    EXPECT_EQ(ran.load(), kThreads * kPerThread);
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_TRUE(Messages(LogType::Exception).empty());
}

TEST_F(NextFrameCallTest, ThreadAddBeforeAnyAgentIsLoggedAndKept) {
    // Start-up work may have made the agent already.
    if (auto agent = Zell::AgentObject<NextFrameCall>::Instance()) engine::DestroyImmediate(*agent);
    ASSERT_FALSE(Zell::AgentObject<NextFrameCall>::IsRegistered());
    // Joined at once, so the main thread touches the queue only after the add is done. The add
    // logs an exception because no agent is registered, yet it keeps the action.
    std::thread([&] { NextFrameCall::Add(Record("early")); }).join();
    auto lines = Messages(LogType::Exception);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("NextFrameCall InvalidOperationException - ", 0), 0u) << lines[0];
    Step();
    EXPECT_TRUE(calls.empty());  // nobody runs the queue yet
    // An add from the main thread creates the missing agent, which then runs the kept action first
    // and this one after it.
    NextFrameCall::Add(Record("later"));
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "later"}));
}

}  // namespace
