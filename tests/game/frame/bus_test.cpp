/*
 * Publishes small records on the event bus and notes which handlers run, and in what order. A
 * handler is stored under the record's type and the address of its listener, so adding and
 * removing must use the same pair. Publishing calls the handlers of that exact type in the order
 * they subscribed, and changes made meanwhile count from the next publishing on. The bus is
 * reached through static calls, so all the code in a process meets in the same lists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "tests/support/engine_test.h"

namespace {

struct Ping {
    int Value = 0;
};
// Used by one test alone, which needs a type that nobody has subscribed to before.
struct Pong {};

// A base and a derived type, to tell the declared type of an event from the type of the object
// inside it.
class Toy : public engine::Object {};
class Slipper : public Toy {};

using BusTest = test::EngineTest;

// The second handler for the same listener and type is dropped and the first stays, so 1 gives a1,
// b1. Removing and adding again puts the listener at the end: 2 gives b2, a2.
TEST_F(BusTest, OneHandlerPerListenerAndOrderFollowsSubscription) {
    std::vector<std::string> calls;
    int a = 0, b = 0;
    EventAggregator::AddListener<Ping>(&a, [&](const Ping& p) { calls.push_back("a" + std::to_string(p.Value)); });
    EventAggregator::AddListener<Ping>(&a, [&](const Ping&) { calls.push_back("a-second"); });
    EventAggregator::AddListener<Ping>(&b, [&](const Ping& p) { calls.push_back("b" + std::to_string(p.Value)); });
    EventAggregator::Invoke(Ping{1});
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));

    calls.clear();
    EventAggregator::RemoveListener<Ping>(&a);
    EventAggregator::AddListener<Ping>(&a, [&](const Ping& p) { calls.push_back("a" + std::to_string(p.Value)); });
    EventAggregator::Invoke(Ping{2});
    EXPECT_EQ(calls, (std::vector<std::string>{"b2", "a2"}));
}

// Both listeners share one callback object. Removing the first must leave the other's entry, so a
// single call remains; matching by callback would lose both or the wrong one.
TEST_F(BusTest, EqualCallbacksOfTwoListenersAreTwoHandlers) {
    int count = 0;
    int a = 0, b = 0;
    engine::Action<const Ping&> shared([&](const Ping&) { ++count; });
    EventAggregator::AddListener<Ping>(&a, shared);
    EventAggregator::AddListener<Ping>(&b, shared);
    EventAggregator::RemoveListener<Ping>(&a);
    EventAggregator::Invoke(Ping{});
    EXPECT_EQ(count, 1);
}

// The second handler is removed while the first runs but is still called this time, and the late
// one has to wait. A listener must therefore expect one more call after its removal if it is
// removed during a publishing.
TEST_F(BusTest, PublishingWalksTheListOfItsStart) {
    std::vector<std::string> calls;
    int first = 0, second = 0, late = 0;
    EventAggregator::AddListener<Ping>(&first, [&](const Ping&) {
        calls.push_back("first");
        EventAggregator::RemoveListener<Ping>(&second);
        EventAggregator::AddListener<Ping>(&late, [&](const Ping&) { calls.push_back("late"); });
    });
    EventAggregator::AddListener<Ping>(&second, [&](const Ping&) { calls.push_back("second"); });

    EventAggregator::Invoke(Ping{});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    // The first handler runs again and adds the late one again. That has no effect, as the
    // listener is already there, so it is called once.
    EventAggregator::Invoke(Ping{});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

// The event's template argument picks the handlers, not the object it carries. A Slipper sent as a
// Toy click reaches the Toy handler, which can cast it back, and not the Slipper one.
TEST_F(BusTest, ClosedFormsAreSeparateEvents) {
    int baseCalls = 0, slipperCalls = 0;
    int listener = 0;
    EventAggregator::AddListener<EventsContainer::OnItemClick<Toy>>(
        &listener, [&](const EventsContainer::OnItemClick<Toy>& e) {
            ++baseCalls;
            EXPECT_TRUE(e.Value.As<Slipper>().IsSet());
        });
    EventAggregator::AddListener<EventsContainer::OnItemClick<Slipper>>(
        &listener, [&](const EventsContainer::OnItemClick<Slipper>&) { ++slipperCalls; });

    EventsContainer::OnItemClick<Toy> click;
    click.Value = engine::Ref<Toy>(std::make_shared<Slipper>());
    EventAggregator::Invoke(click);
    EXPECT_EQ(baseCalls, 1);
    EXPECT_EQ(slipperCalls, 0);
}

// The bus does not catch what a handler throws: the publisher gets it, and handlers subscribed
// later miss that event.
TEST_F(BusTest, ThrowingHandlerStopsTheRestAndReachesThePublisher) {
    int a = 0, b = 0;
    bool laterCalled = false;
    EventAggregator::AddListener<Ping>(&a, [](const Ping&) { throw std::runtime_error("boom"); });
    EventAggregator::AddListener<Ping>(&b, [&](const Ping&) { laterCalled = true; });
    EXPECT_THROW(EventAggregator::Invoke(Ping{}), std::runtime_error);
    EXPECT_FALSE(laterCalled);
}

// Removing from or publishing to a type without listeners must not create a container for it. Once
// made by a subscription, it stays even when the last handler is gone.
TEST_F(BusTest, UnknownTypesAndKeysLeaveNoTrace) {
    int a = 0, stranger = 0;
    EventAggregator::RemoveListener<Pong>(&a);
    EventAggregator::Invoke(Pong{});
    EventAggregator::Invoke<EventsContainer::OnLightOff>();
    EXPECT_FALSE(EventAggregator::HasContainer<Pong>());
    EXPECT_FALSE(EventAggregator::HasContainer<EventsContainer::OnLightOff>());

    int count = 0;
    EventAggregator::AddListener<Pong>(&a, [&](const Pong&) { ++count; });
    // Removal with a listener that never subscribed leaves the other's handler alone, so the next
    // publishing counts 1 and the one after the real removal adds nothing.
    EventAggregator::RemoveListener<Pong>(&stranger);
    EventAggregator::Invoke(Pong{});
    EventAggregator::RemoveListener<Pong>(&a);
    EventAggregator::Invoke(Pong{});
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(EventAggregator::HasContainer<Pong>());  // kept, empty
}

}  // namespace
