#include "engine/base/workers.h"

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"

namespace engine {
namespace {

struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
};

struct WorkerState {
    std::mutex lock;
    std::list<Worker> workers;
    bool stopping = false;  // teardown is joining: work started now would outlive it
};

WorkerState& State() {
    static WorkerState state;
    return state;
}

void ReapFinished(WorkerState& s) {
    for (auto it = s.workers.begin(); it != s.workers.end();) {
        if (it->done.load()) {
            it->thread.join();
            it = s.workers.erase(it);
        } else {
            ++it;
        }
    }
}

// Joins in rounds until none is left: a worker may start the next one (a chain of SDK steps).
void JoinRounds(WorkerState& s) {
    for (;;) {
        std::list<Worker> all;
        {
            std::lock_guard guard(s.lock);
            all.splice(all.end(), s.workers);
            if (all.empty()) return;
        }
        for (auto& w : all) w.thread.join();
    }
}

// At teardown work started meanwhile is refused, so no late callback lands in the next runtime.
ENGINE_STATIC_RESET([] {
    auto& s = State();
    {
        std::lock_guard guard(s.lock);
        s.stopping = true;
    }
    JoinRounds(s);
    std::lock_guard guard(s.lock);
    s.stopping = false;
});

}  // namespace

void Workers::Run(std::function<void()> work, float delaySeconds) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    if (s.stopping) {
        Log::Warning("Workers are shutting down; new work refused");
        return;
    }
    ReapFinished(s);
    auto& w = s.workers.emplace_back();
    w.thread = std::thread([&w, work = std::move(work), delaySeconds] {
        if (delaySeconds > 0) std::this_thread::sleep_for(std::chrono::duration<float>(delaySeconds));
        try {
            work();
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Error("Unknown exception in a worker");
        }
        w.done.store(true);
    });
}

void Workers::JoinAll() {
    JoinRounds(State());
}

int Workers::Running() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    ReapFinished(s);
    return static_cast<int>(s.workers.size());
}

}  // namespace engine
