#pragma once
// The application's pause, focus and quit notifications as framework events.
#include "engine/events/action.h"
#include "framework/core/agent_object.h"

namespace Zell {

class ApplicationEventAgent : public AgentObject<ApplicationEventAgent> {
public:
    using Handler = engine::Action<bool>;

    // Adding creates the agent first; removing never does.
    static void AddOnPause(const Handler& handler);
    static void RemoveOnPause(const Handler& handler);
    static void AddOnFocus(const Handler& handler);
    static void RemoveOnFocus(const Handler& handler);
    static void AddOnQuit(const engine::Action<>& handler);
    static void RemoveOnQuit(const engine::Action<>& handler);

protected:
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    // The handlers run before the key-value store is saved.
    void OnApplicationQuit() override;
};

}  // namespace Zell
