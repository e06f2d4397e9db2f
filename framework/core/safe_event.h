#pragma once
// An event whose handlers cannot break the raiser: a handler that throws is
// logged and removed, empty handlers are dropped and a handler is never
// registered twice. Events are shared by reference (std::shared_ptr); the
// operators return the event they were given, or a new one when given none.
#include <list>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/events/action.h"
#include "framework/core/catched_exception.h"

namespace Zell {

template <class T>
class SafeEvent {
    static_assert(!std::is_same_v<T, T>, "Supported Delegate types only.");
};

template <class... Args>
class SafeEvent<engine::Action<Args...>> {
public:
    using Handler = engine::Action<Args...>;
    using Ptr = std::shared_ptr<SafeEvent>;

    SafeEvent() = default;
    SafeEvent(Handler call) {
        if (call) m_List.push_back(std::move(call));
    }

    void Invoke(Args... args) {
        ++m_Raising;
        for (auto it = m_List.begin(); it != m_List.end();) {
            auto next = std::next(it);  // fixed before the call: the handler may remove itself
            if (*it) {
                if (!Call(*it, args...)) Drop(*it);
            }
            it = next;
        }
        if (--m_Raising == 0) Sweep();
    }

    // Calls every handler once and forgets them; handlers added meanwhile stay for the next raise.
    void InvokeAndClear(Args... args) {
        if (Count() == 0) return;
        std::list<Handler> detached;
        if (m_Raising > 0) {
            // An outer raise is walking the list: leave its nodes in place.
            detached = CopyToList();
            Clear();
        } else {
            detached.swap(m_List);
            m_Dropped = 0;
        }
        for (auto it = detached.begin(); it != detached.end();) {
            auto next = std::next(it);
            if (*it) Call(*it, args...);
            it = next;
        }
    }

    void Clear() {
        if (m_Raising > 0) {
            for (auto& h : m_List) Drop(h);
        } else {
            m_List.clear();
            m_Dropped = 0;
        }
    }

    int Count() const { return static_cast<int>(m_List.size()) - m_Dropped; }

    [[deprecated("handlers are added with operator+")]] void Add(const Handler&) {}
    [[deprecated("handlers are removed with operator-")]] void Remove(const Handler&) {}

    std::list<Handler> CopyToList() const {
        std::list<Handler> copy;
        for (auto& h : m_List)
            if (h) copy.push_back(h);
        return copy;
    }
    std::vector<Handler> GetInvocationList() const {
        std::vector<Handler> copy;
        for (auto& h : m_List)
            if (h) copy.push_back(h);
        return copy;
    }

    // Appends unless an equal handler (same function and target) is registered.
    void Append(const Handler& call) {
        if (!call) return;
        for (auto& h : m_List)
            if (h && h == call) return;
        m_List.push_back(call);
    }
    // Removes the first equal handler.
    void RemoveFirst(const Handler& call) {
        if (!call) return;
        for (auto& h : m_List) {
            if (h && h == call) {
                Drop(h);
                if (m_Raising == 0) Sweep();
                return;
            }
        }
    }

    SafeEvent& operator+=(const Handler& call) {
        Append(call);
        return *this;
    }
    SafeEvent& operator-=(const Handler& call) {
        RemoveFirst(call);
        return *this;
    }

    explicit operator bool() const { return Count() > 0; }

private:
    static bool Call(const Handler& h, Args&... args) {
        try {
            h(args...);
            return true;
        } catch (const std::exception& e) {
            Utils::LogException(e, "SafeEvent");
        } catch (...) {
            Utils::LogException(engine::Exception("unknown exception"), "SafeEvent");
        }
        return false;
    }
    // During a raise nodes are only emptied, so the walk's fixed successor stays valid.
    void Drop(Handler& h) {
        if (!h) return;
        h = nullptr;
        ++m_Dropped;
    }
    void Sweep() {
        m_List.remove_if([](const Handler& h) { return !h; });
        m_Dropped = 0;
    }

    std::list<Handler> m_List;
    int m_Dropped = 0;  // emptied nodes still in the list
    int m_Raising = 0;
};

template <class... Args>
using SafeEventPtr = std::shared_ptr<SafeEvent<engine::Action<Args...>>>;

// A null handler returns the event unchanged; a null event becomes a new one.
template <class... Args>
SafeEventPtr<Args...> operator+(SafeEventPtr<Args...> event,
                                const std::type_identity_t<engine::Action<Args...>>& call) {
    if (!call) return event;
    if (!event) event = std::make_shared<SafeEvent<engine::Action<Args...>>>();
    event->Append(call);
    return event;
}

// A null event stays null; the same event comes back, also when now empty.
template <class... Args>
SafeEventPtr<Args...> operator-(SafeEventPtr<Args...> event,
                                const std::type_identity_t<engine::Action<Args...>>& call) {
    if (!event) return event;
    event->RemoveFirst(call);
    return event;
}

// The event's bool conversion: set and holding at least one handler.
template <class... Args>
bool HasHandlers(const SafeEventPtr<Args...>& event) {
    return event && event->Count() > 0;
}

}  // namespace Zell
