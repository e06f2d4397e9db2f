#pragma once
// The completion event of a request: handlers run once, in the order added,
// when the request ends; a handler added after that runs at once.
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace engine::net {

template <class Sender>
class Completion {
public:
    using Handler = std::function<void(Sender&)>;

    explicit Completion(Sender& sender) : m_Sender(sender) {}
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    // Returns an id for Remove.
    int Add(Handler handler) {
        if (!handler) return 0;
        if (m_Fired) {
            Run(handler);
            return 0;
        }
        m_Handlers.emplace_back(++m_NextId, std::move(handler));
        return m_NextId;
    }
    // request->Completed(handler), as other engine operations take handlers.
    int operator()(Handler handler) { return Add(std::move(handler)); }
    Completion& operator+=(Handler handler) {
        Add(std::move(handler));
        return *this;
    }
    void Remove(int id) {
        std::erase_if(m_Handlers, [id](const auto& entry) { return entry.first == id; });
    }

    bool Fired() const { return m_Fired; }
    // Owner only: run every handler once.
    void Fire() {
        if (m_Fired) return;
        m_Fired = true;
        auto handlers = std::move(m_Handlers);
        m_Handlers.clear();
        for (auto& entry : handlers) Run(entry.second);
    }
    // Owner only: drop handlers without running them; later ones are dropped too.
    void Close() {
        m_Fired = true;
        m_Closed = true;
        m_Handlers.clear();
    }

private:
    void Run(Handler& handler) {
        if (m_Closed) return;
        try {
            handler(m_Sender);
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Error("Unknown exception in a request completion handler");
        }
    }

    Sender& m_Sender;
    std::vector<std::pair<int, Handler>> m_Handlers;
    int m_NextId = 0;
    bool m_Fired = false;
    bool m_Closed = false;
};

}  // namespace engine::net
