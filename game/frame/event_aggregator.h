#pragma once
// The game's own publish-and-subscribe bus: one static table keyed by the
// record type, one handler per listener key and type. It lives for the whole
// run, catches nothing and never notices dead listeners: listeners subscribe
// in OnEnable and unsubscribe in OnDisable with themselves as the key.
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/events/action.h"

namespace event_aggregator_detail {
struct ContainerBase {
    virtual ~ContainerBase() = default;
};
using TableType = std::unordered_map<std::type_index, std::unique_ptr<ContainerBase>>;
TableType& Table();
}  // namespace event_aggregator_detail

class EventAggregator {
public:
    template <class T>
    using EventHandler = engine::Action<const T&>;

    // Per record type: the handlers by listener key, and the call list in
    // subscription order. Publishing walks the list as it was when the
    // publication began.
    template <class T>
    struct EventContainer;

    // A second subscription of the same key and type is dropped.
    template <class T>
    static void AddListener(const void* listener, EventHandler<T> action);
    template <class T>
    static void RemoveListener(const void* listener);
    // A handler's exception stops the publication and reaches the caller.
    template <class T>
    static void Invoke(const T& data);
    template <class T>
    static void Invoke() {
        Invoke(T{});
    }

    // True once T has had a subscriber (the container is never removed).
    template <class T>
    static bool HasContainer() {
        return event_aggregator_detail::Table().count(typeid(T)) != 0;
    }

private:
    template <class T>
    static EventContainer<T>* Find() {
        auto& table = event_aggregator_detail::Table();
        auto it = table.find(typeid(T));
        return it == table.end() ? nullptr : static_cast<EventContainer<T>*>(it->second.get());
    }
};

template <class T>
struct EventAggregator::EventContainer : event_aggregator_detail::ContainerBase {
    std::unordered_map<const void*, EventHandler<T>> m_ActiveListenersOfThisType;
    engine::Event<const T&> m_EventKeeper;
};

template <class T>
void EventAggregator::AddListener(const void* listener, EventHandler<T> action) {
    // A fresh wrapper per subscription, so equal callbacks of two listeners
    // stay two handlers.
    EventHandler<T> handler([action](const T& data) {
        if (action) action(data);
    });
    auto* container = Find<T>();
    if (!container) {
        auto made = std::make_unique<EventContainer<T>>();
        container = made.get();
        event_aggregator_detail::Table().emplace(typeid(T), std::move(made));
    }
    if (container->m_ActiveListenersOfThisType.count(listener)) return;
    container->m_ActiveListenersOfThisType.emplace(listener, handler);
    container->m_EventKeeper.Add(std::move(handler));
}

template <class T>
void EventAggregator::RemoveListener(const void* listener) {
    auto* container = Find<T>();
    if (!container) return;
    auto it = container->m_ActiveListenersOfThisType.find(listener);
    if (it == container->m_ActiveListenersOfThisType.end()) return;
    container->m_EventKeeper.Remove(it->second);
    container->m_ActiveListenersOfThisType.erase(it);
}

template <class T>
void EventAggregator::Invoke(const T& data) {
    auto* container = Find<T>();
    if (!container) return;
    container->m_EventKeeper.Invoke(data);
}
