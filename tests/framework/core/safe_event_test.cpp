/*
 * Checks an event type that survives handlers which throw, or which add and remove handlers while
 * it is being raised. Handlers are compared by key, so a newly built one with the same name finds
 * the old one. The tests note each call in a shared list and compare that list, the handler count
 * and the captured log after each raise.
 */
#include "framework/core/safe_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/core/runtime_fixture.h"

using Zell::SafeEvent;
using Zell::SafeEventPtr;
using Handler = engine::Action<int>;
using Event = SafeEvent<Handler>;

namespace {

// Shared by all tests of this file and therefore emptied in SetUp; entries are the handler's name
// plus the raised value, such as "a1".
std::vector<std::string> calls;

Handler Named(const std::string& name) {
    return Handler(engine::ActionKey(nullptr, name),
                   [name](int v) { calls.push_back(name + std::to_string(v)); });
}

class SafeEventTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    test::LogCapture log;
};

TEST_F(SafeEventTest, OperatorsOnNullAndEmptyEvents) {
    SafeEventPtr<int> none;
    EXPECT_EQ(none + Handler(), nullptr);  // a null handler leaves the event as it was
    EXPECT_EQ(none - Named("a"), nullptr);

    // Adding to a null pointer creates the event, while later operations return the same object.
    auto ev = none + Named("a");
    ASSERT_NE(ev, nullptr);
    auto same = ev + Named("a");  // an equal handler is not added again
    EXPECT_EQ(same, ev);
    EXPECT_EQ(ev->Count(), 1);
    ev->Invoke(1);
    EXPECT_EQ(calls, std::vector<std::string>{"a1"});

    auto after = ev - Named("a");
    // Removing the last handler leaves an empty event, not a null pointer, so callers have to ask
    // for handlers instead of testing the pointer.
    EXPECT_EQ(after, ev);
    EXPECT_EQ(ev->Count(), 0);
    EXPECT_FALSE(Zell::HasHandlers(ev));
    EXPECT_FALSE(static_cast<bool>(*ev));
}

TEST_F(SafeEventTest, ThrowingHandlerIsLoggedOnceAndRemoved) {
    Event ev;
    ev += Named("a");
    ev +=
        Handler(engine::ActionKey(nullptr, "bad"), [](int) { throw engine::NullReferenceException("gone"); });
    ev += Named("c");
    ev.Invoke(1);
    // The throwing handler was dropped in the first raise, so this one adds no second log entry,
    // and "a" and "c" still run.
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1", "a2", "c2"}));
    EXPECT_EQ(zelltest::Messages(log, engine::LogType::Exception),
              std::vector<std::string>{"SafeEvent NullReferenceException - gone"});
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Entries()[0].stackTrace.ends_with("\n^^^"));
    EXPECT_EQ(ev.Count(), 2);
}

TEST_F(SafeEventTest, ChangesDuringARaise) {
    Event ev;
    // A handler added during the pass runs in it, unless the last handler added it.
    ev += Handler(engine::ActionKey(nullptr, "adder"), [&](int v) {
        calls.push_back("adder" + std::to_string(v));
        ev += Named("late");
    });
    ev += Handler(engine::ActionKey(nullptr, "self"), [&](int v) {
        calls.push_back("self" + std::to_string(v));
        // The empty body does not matter, since the equal key is enough to remove the handler that
        // is running right now.
        ev -= Handler(engine::ActionKey(nullptr, "self"), [](int) {});
        ev -= Named("late");  // removes another handler during the raise
        ev += Named("tail");
    });
    // "adder" appends "late", giving adder, self, late. Then "self" removes itself and "late" and
    // appends "tail", so "tail" runs next and "late" never does.
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"adder1", "self1", "tail1"}));
    calls.clear();
    // Starts with adder and tail. "late" is appended behind "tail" by the first handler and so
    // still runs in this raise.
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"adder2", "tail2", "late2"}));
}

TEST_F(SafeEventTest, InvokeAndClearKeepsHandlersAddedByTheCall) {
    Event ev;
    ev += Handler(engine::ActionKey(nullptr, "a"), [&](int v) {
        calls.push_back("a" + std::to_string(v));
        ev += Named("next");
    });
    ev += Handler(engine::ActionKey(nullptr, "bad"), [](int) { throw std::runtime_error("x"); });
    ev += Named("b");
    // "next" is added during the call but does not run in it. The three handlers present at the
    // start are gone afterwards, the throwing one included, which leaves a count of 1.
    ev.InvokeAndClear(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(zelltest::Messages(log, engine::LogType::Exception),
              std::vector<std::string>{"SafeEvent Exception - x"});
    ASSERT_EQ(ev.Count(), 1);
    calls.clear();
    ev.Invoke(2);
    EXPECT_EQ(calls, std::vector<std::string>{"next2"});
}

}  // namespace
