/*
 * Pins down when two actions count as the same and how events rely on that. Free functions and
 * members compare by function and object, keyed actions by owner and tag, and unkeyed lambdas only
 * match copies of themselves. Event uses this equality to find entries for Contains and Remove, so
 * a listener can be removed with a newly built equal action. The later tests cover destroyed
 * targets, and events or slots that change while they are being invoked.
 */
#include "engine/events/action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Action;
using engine::ActionKey;
using engine::Event;

// Shared by the whole test program, so a test that counts calls has to reset it first.
int g_FreeCalls = 0;
void FreeA() {
    ++g_FreeCalls;
}
void FreeB() {}

// Derives from engine::Object, so an action can report it as its target and notice its
// destruction. Plain, below, has neither ability.
struct Counter : engine::Object {
    int calls = 0;
    void Hit() { ++calls; }
    void Other() {}
    void Peek() const {}
};

struct Plain {
    int calls = 0;
    void Hit() { ++calls; }
};

TEST(ActionIdentity, EqualityTable) {
    auto a = std::make_shared<Counter>();
    auto b = std::make_shared<Counter>();
    Plain plain;
    auto lambda = Action<>([] {});
    struct Row {
        const char* name;
        Action<> x, y;
        bool equal;
    };
    std::vector<Row> rows = {
        {"free, built twice", Action<>(&FreeA), Action<>(&FreeA), true},
        {"free, different functions", Action<>(&FreeA), Action<>(&FreeB), false},
        {"member, shared_ptr vs raw", Action<>(a, &Counter::Hit), Action<>(a.get(), &Counter::Hit), true},
        {"member, Ref vs shared_ptr", Action<>(engine::Ref<Counter>(a), &Counter::Hit),
         Action<>(a, &Counter::Hit), true},
        {"member, other object", Action<>(a, &Counter::Hit), Action<>(b, &Counter::Hit), false},
        {"member, other function", Action<>(a, &Counter::Hit), Action<>(a, &Counter::Other), false},
        {"member, const function", Action<>(a, &Counter::Peek), Action<>(a.get(), &Counter::Peek), true},
        {"member on a plain object", Action<>(&plain, &Plain::Hit), Action<>(&plain, &Plain::Hit), true},
        {"keyed, same key", Action<>(ActionKey{a.get(), "tap"}, [] {}),
         Action<>(ActionKey{a.get(), "tap"}, [] {}), true},
        {"keyed, other tag", Action<>(ActionKey{a.get(), "tap"}, [] {}),
         Action<>(ActionKey{a.get(), "hold"}, [] {}), false},
        {"keyed, other owner", Action<>(ActionKey{a.get(), "tap"}, [] {}),
         Action<>(ActionKey{b.get(), "tap"}, [] {}), false},
        {"unkeyed lambda and its copy", lambda, lambda, true},
        {"two identical unkeyed lambdas", Action<>([] {}), Action<>([] {}), false},
        {"free vs member", Action<>(&FreeA), Action<>(a, &Counter::Hit), false},
        {"empty vs empty", Action<>(), Action<>(nullptr), true},
        {"empty vs free", Action<>(), Action<>(&FreeA), false},
    };
    for (auto& r : rows) {
        // Compared both ways round, since equality must not depend on which side holds the raw
        // pointer, the Ref or the shared_ptr.
        EXPECT_EQ(r.x == r.y, r.equal) << r.name;
        EXPECT_EQ(r.y == r.x, r.equal) << r.name;
    }
}

TEST(ActionIdentity, TargetAndStatic) {
    auto a = std::make_shared<Counter>();
    Plain plain;
    EXPECT_TRUE(Action<>(&FreeA).IsStatic());
    EXPECT_FALSE(Action<>(&FreeA).Target().IsSet());
    Action<> member(a, &Counter::Hit);
    EXPECT_FALSE(member.IsStatic());
    EXPECT_EQ(member.Target().Get(), a.get());
    // Calls a member, yet reports no target, because Plain is not an engine::Object.
    EXPECT_FALSE(Action<>(&plain, &Plain::Hit).Target().IsSet());
    EXPECT_EQ(Action<>(ActionKey{a.get(), "k"}, [] {}).Target().Get(), a.get());
    EXPECT_FALSE(Action<>([] {}).IsStatic());
}

TEST(ActionIdentity, CallsAndDestroyedTarget) {
    auto a = std::make_shared<Counter>();
    Action<> member(a, &Counter::Hit);
    member();
    EXPECT_EQ(a->calls, 1);
    // The shared_ptr still owns the object, so its memory is valid; the mark alone must make the
    // call throw, and calls stays at 1.
    a->MarkDestroyed();
    EXPECT_THROW(member(), engine::NullReferenceException);
    EXPECT_EQ(a->calls, 1);

    // The action does not keep its target alive; a freed target also throws.
    auto b = std::make_shared<Counter>();
    Action<> gone(b, &Counter::Hit);
    b.reset();
    EXPECT_THROW(gone(), engine::NullReferenceException);
    EXPECT_FALSE(gone.Target().IsSet());

    // An empty action throws when called, whereas invoking an event without entries simply
    // returns.
    EXPECT_THROW(Action<>()(), engine::NullReferenceException);

    g_FreeCalls = 0;
    Action<> free(&FreeA);
    free();
    EXPECT_EQ(g_FreeCalls, 1);

    int got = 0;
    // The result joins both arguments, 3 plus the length 4 of "abcd", so 7 shows that each one
    // arrived.
    Action<int, const std::string&> withArgs(
        [&](int v, const std::string& s) { got = v + static_cast<int>(s.size()); });
    withArgs(3, "abcd");
    EXPECT_EQ(got, 7);
}

TEST(ActionIdentity, SlotReassignedDuringItsOwnCall) {
    Action<> slot;
    int calls = 0;
    // The captured string is there to be read after the slot has been overwritten. Getting 100
    // means the call kept the callable and its captures alive until it returned.
    slot = Action<>([&, big = std::string(100, 'x')] {
        slot = nullptr;  // destroys the slot's copy while running
        calls += static_cast<int>(big.size());
    });
    slot();
    EXPECT_EQ(calls, 100);
    EXPECT_FALSE(slot);
}

TEST(EventRules, DuplicatesAndRemoveLast) {
    // The null owner leaves the tag as the only difference between keys, so a and a2 are equal
    // although their bodies log different text.
    Event<> e;
    std::vector<std::string> log;
    auto a = Action<>(ActionKey{nullptr, "a"}, [&] { log.push_back("a1"); });
    auto a2 = Action<>(ActionKey{nullptr, "a"}, [&] { log.push_back("a2"); });
    auto b = Action<>([&] { log.push_back("b"); });
    e.Add(a);
    e.Add(b);
    e.Add(a2);  // equal to a
    EXPECT_EQ(e.Count(), 3);
    // Only the key is compared, so an action with an empty body still finds the entry.
    EXPECT_TRUE(e.Contains(Action<>(ActionKey{nullptr, "a"}, [] {})));
    EXPECT_TRUE(e.Remove(a));  // takes the last equal entry: a2
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b"}));
    // The list goes from a, b, a2 to a, b and now to b. The next Remove finds no match and returns
    // false.
    EXPECT_TRUE(e.Remove(a));
    EXPECT_FALSE(e.Remove(a));
    e.Add(b);
    log.clear();
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "b"}));
    e.Clear();
    EXPECT_EQ(e.Count(), 0);
    e.Invoke();
}

TEST(EventRules, SnapshotAllowsSelfRemovalAndReentry) {
    Event<int> e;
    std::vector<std::string> log;
    // Declared before it is assigned because the lambda captures it by reference and needs it, at
    // call time, to remove itself.
    Action<int> self;
    self = Action<int>(ActionKey{nullptr, "self"}, [&](int depth) {
        log.push_back("self" + std::to_string(depth));
        e.Remove(self);
        if (depth == 0) e.Invoke(1);  // raised again from inside
    });
    Action<int> late([&](int depth) { log.push_back("late" + std::to_string(depth)); });
    e.Add(self);
    e.Add(Action<int>([&](int depth) {
        log.push_back("second" + std::to_string(depth));
        if (depth == 0) e.Add(late);  // not part of this snapshot
    }));
    // The outer snapshot holds self and second. self logs self0, removes itself and invokes again,
    // where only second is left and logs second1. The outer pass then runs second0, which adds
    // late for later calls.
    e.Invoke(0);
    EXPECT_EQ(log, (std::vector<std::string>{"self0", "second1", "second0"}));
    log.clear();
    // Depth 5 triggers neither the nested invoke nor another add, so the list is simply second and
    // late.
    e.Invoke(5);
    EXPECT_EQ(log, (std::vector<std::string>{"second5", "late5"}));
}

// The exception leaves Invoke and the listener behind it does not run; nothing is swallowed or
// deferred.
TEST(EventRules, ExceptionStopsTheRest) {
    Event<> e;
    int after = 0;
    e.Add(Action<>([] { throw engine::InvalidOperationException("boom"); }));
    e.Add(Action<>([&] { ++after; }));
    EXPECT_THROW(e.Invoke(), engine::InvalidOperationException);
    EXPECT_EQ(after, 0);
}

}  // namespace
