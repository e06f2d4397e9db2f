/*
 * Remembers which thread counts as the main one and keeps a locked queue of work for it. Drain
 * runs the work on whichever thread calls it, so that has to be the main thread.
 */
#include "engine/base/main_thread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

struct QueueState {
    std::mutex lock;
    std::vector<std::function<void()>> work;
    // Until SetCurrent is called, the thread that first reaches State() counts as main.
    std::atomic<std::thread::id> mainId{std::this_thread::get_id()};
};

QueueState& State() {
    static QueueState state;
    return state;
}

}  // namespace

bool MainThread::IsCurrent() { return State().mainId.load() == std::this_thread::get_id(); }

void MainThread::SetCurrent() { State().mainId.store(std::this_thread::get_id()); }

void MainThread::Post(std::function<void()> work) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.work.push_back(std::move(work));
}

void MainThread::Drain() {
    auto& s = State();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard guard(s.lock);
        // The work runs with the lock released, so it can post more without deadlocking.
        batch.swap(s.work);
    }
    for (auto& fn : batch) {
        // Caught per item, so one failure does not stop the rest of the batch.
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Error("Unknown exception in main-thread work");
        }
    }
}

void MainThread::Clear() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.work.clear();
}

}  // namespace engine
