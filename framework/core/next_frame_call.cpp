/*
 * Collects actions from any thread under a lock and runs them on the main thread at the agent's
 * next update. Producers append to the queue and set a pending flag; Update moves the batch to a
 * second buffer, releases the lock and then calls the actions in order. The agent is ensured on
 * the main thread only, while other threads just read a flag that tells whether one is alive.
 */
#include "framework/core/next_frame_call.h"

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/store/key_value_store.h"
#include "framework/core/catched_exception.h"

namespace Zell {
namespace {

struct Queue {
    // Re-entrant because AddOneTimeCall holds it while calling Contains, which takes it again.
    std::recursive_mutex lock;
    std::vector<engine::Action<>> queue;
    std::vector<engine::Action<>> buffer;  // touched only by the update, on the main thread
    // Lets Update leave on idle frames without taking the lock. It is written under the lock
    // together with the queue.
    std::atomic<bool> pending{false};
    // Mirrors the agent slot for other threads, which must not read the slot itself.
    std::atomic<bool> agentAlive{false};

    Queue() {
        queue.reserve(8);
        buffer.reserve(8);
    }
};

Queue& Q() {
    // Built on first use, so callers that run during static initialization still find a
    // constructed queue.
    static Queue q;
    return q;
}

ENGINE_STATIC_RESET([] {
    auto& q = Q();
    std::lock_guard guard(q.lock);
    q.queue.clear();
    q.buffer.clear();
    q.pending = false;
    q.agentAlive = false;
});

void SaveStore() {
    engine::Store().Save();
}

bool ContainsLocked(const engine::Action<>& action) {
    for (auto& a : Q().queue)
        if (a == action) return true;
    return false;
}

}  // namespace

ENGINE_COMPONENT(NextFrameCall, "Zell::NextFrameCall");
ENGINE_COMPONENT(MainThreadDispatcher, "Zell::MainThreadDispatcher");

void NextFrameCall::EnsureAgent() {
    try {
        if (!engine::MainThread::IsCurrent()) {
            // Another thread can only make do with a living agent. If there is none, the action is
            // already in the queue and waits there until an agent updates.
            if (Q().agentAlive.load()) return;
            throw engine::InvalidOperationException(
                "NextFrameCall agent can only be created on the main thread");
        }
        CheckAgent();
    } catch (const std::exception& e) {
        Utils::LogException(e, "NextFrameCall");
    }
}

void NextFrameCall::Add(const engine::Action<>& action) {
    if (!action) {
        engine::Log::Error("NextFrameCall Please remove call to empty Action");
        return;
    }
    {
        std::lock_guard guard(Q().lock);
        Q().queue.push_back(action);
        Q().pending = true;
    }
    // Called after the lock is released, so other threads are not held up while the agent is set
    // up.
    EnsureAgent();
}

void NextFrameCall::AddOneTimeCall(const engine::Action<>& action) {
    if (!action) {
        engine::Log::Error("NextFrameCall Please remove call to empty Action");
        return;
    }
    std::lock_guard guard(Q().lock);
    // The test and the append share one lock, so two threads adding equal actions cannot both find
    // the queue without it. Only waiting actions count: one already moved to the buffer can be
    // queued again.
    if (!Contains(action)) {
        Q().queue.push_back(action);
        Q().pending = true;
        EnsureAgent();
    }
}

bool NextFrameCall::Contains(const engine::Action<>& action) {
    std::lock_guard guard(Q().lock);
    return ContainsLocked(action);
}

void NextFrameCall::SavePrefs() {
    // The same function pointer is wrapped each time, so the actions compare equal and repeated
    // requests become one save.
    AddOneTimeCall(engine::Action<>(&SaveStore));
}

int NextFrameCall::PendingCount() {
    std::lock_guard guard(Q().lock);
    return static_cast<int>(Q().queue.size());
}

void NextFrameCall::OnAgentAwake() {
    Q().agentAlive = true;
}

void NextFrameCall::OnAgentDestroy() {
    if (!IsRegistered()) Q().agentAlive = false;
}

void NextFrameCall::Update() {
    auto& q = Q();
    if (!q.pending.load()) return;
    {
        std::lock_guard guard(q.lock);
        if (q.queue.empty()) return;
        // The batch is fixed here: an action that adds itself again runs at the next update, not
        // in an endless loop within this one.
        q.buffer.insert(q.buffer.end(), q.queue.begin(), q.queue.end());
        q.queue.clear();
        q.pending = false;
    }
    // Actions run without the lock, so they may queue more (for the next update).
    for (size_t i = 0; i < q.buffer.size(); ++i) {
        // Caught per action, so one that throws does not keep the rest of the batch from running.
        try {
            q.buffer[i]();
        } catch (const std::exception& e) {
            Utils::LogException(e, "NextFrameCall");
        }
    }
    q.buffer.clear();
}

}  // namespace Zell
