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

ENGINE_STATIC_RESET([] { Workers::JoinAll(); });

}  // namespace

void Workers::Run(std::function<void()> work, float delaySeconds) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    ReapFinished(s);
    auto& w = s.workers.emplace_back();
    w.thread = std::thread([&w, work = std::move(work), delaySeconds] {
        if (delaySeconds > 0) std::this_thread::sleep_for(std::chrono::duration<float>(delaySeconds));
        try {
            work();
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
        w.done.store(true);
    });
}

void Workers::JoinAll() {
    auto& s = State();
    // A worker may start the next one (a chain of SDK steps): join until none is left.
    for (;;) {
        std::list<Worker> all;
        {
            std::lock_guard guard(s.lock);
            if (s.workers.empty()) return;
            all.splice(all.end(), s.workers);
        }
        for (auto& w : all) w.thread.join();
    }
}

int Workers::Running() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    ReapFinished(s);
    return static_cast<int>(s.workers.size());
}

}  // namespace engine
