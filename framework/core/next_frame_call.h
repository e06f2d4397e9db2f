#pragma once
// Actions run once at the next update of the agent. The one framework entry
// that other threads may call: the queue is guarded by a re-entrant lock.
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/events/action.h"
#include "framework/core/agent_object.h"

namespace Zell {

class NextFrameCall : public AgentObject<NextFrameCall> {
public:
    static void Add(const engine::Action<>& action);
    // Queues the action unless an equal one (same target and function) is waiting.
    static void AddOneTimeCall(const engine::Action<>& action);
    static bool Contains(const engine::Action<>& action);
    // One store save at the next update, however often it is asked for.
    static void SavePrefs();

    // Number of actions waiting (for diagnostics).
    static int PendingCount();

protected:
    void Update() override;
    void OnAgentAwake() override;
    void OnAgentDestroy() override;

private:
    static void EnsureAgent();
};

// Forwards to NextFrameCall::Add.
class MainThreadDispatcher : public NextFrameCall {
public:
    static void Enqueue(const engine::Action<>& action) { Add(action); }
};

}  // namespace Zell
