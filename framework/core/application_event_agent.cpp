/*
 * Passes the engine's pause, focus and quit callbacks on to handlers kept in static events. The
 * events live outside the agent, so subscriptions do not depend on one instance, and the static
 * reset clears them.
 */
#include "framework/core/application_event_agent.h"

#include "engine/base/static_reset.h"
#include "engine/store/key_value_store.h"
#include "framework/core/safe_event.h"

namespace Zell {

namespace {

SafeEventPtr<bool> s_ApplicationPause;
SafeEventPtr<bool> s_ApplicationFocus;
SafeEventPtr<> s_ApplicationQuit;

ENGINE_STATIC_RESET([] {
    s_ApplicationPause.reset();
    s_ApplicationFocus.reset();
    s_ApplicationQuit.reset();
});

}  // namespace

void ApplicationEventAgent::AddOnPause(const Handler& handler) {
    // The agent receives the engine's callbacks, so without one in the scene the handler would
    // never be called.
    CheckAgent();
    s_ApplicationPause = s_ApplicationPause + handler;
}

void ApplicationEventAgent::RemoveOnPause(const Handler& handler) {
    s_ApplicationPause = s_ApplicationPause - handler;
}

void ApplicationEventAgent::AddOnFocus(const Handler& handler) {
    CheckAgent();
    s_ApplicationFocus = s_ApplicationFocus + handler;
}

void ApplicationEventAgent::RemoveOnFocus(const Handler& handler) {
    s_ApplicationFocus = s_ApplicationFocus - handler;
}

void ApplicationEventAgent::AddOnQuit(const engine::Action<>& handler) {
    CheckAgent();
    s_ApplicationQuit = s_ApplicationQuit + handler;
}

void ApplicationEventAgent::RemoveOnQuit(const engine::Action<>& handler) {
    s_ApplicationQuit = s_ApplicationQuit - handler;
}

void ApplicationEventAgent::OnApplicationPause(bool paused) {
    // The local copy keeps the event alive if a handler clears or replaces the static pointer
    // during Invoke.
    if (auto ev = s_ApplicationPause) ev->Invoke(paused);
}

void ApplicationEventAgent::OnApplicationFocus(bool focused) {
    if (auto ev = s_ApplicationFocus) ev->Invoke(focused);
}

void ApplicationEventAgent::OnApplicationQuit() {
    if (auto ev = s_ApplicationQuit) ev->Invoke();
    // Saving last lets values that quit handlers write to the store be saved too.
    engine::Store().Save();
}

}  // namespace Zell
