/*
 * Polls watched keys and the screen's orientation once per frame and raises shared events from two
 * agents. Handlers and keys live in file-level state rather than in the agents, so they can be
 * registered before an agent exists. Adding and removing them also switches the agents on and off,
 * so that no frame is spent polling for nobody. Each agent checks for handlers when it awakes and
 * disables itself if there are none.
 */
#include "framework/core/key_listener.h"

#include <algorithm>
#include <iterator>

#include "engine/base/static_reset.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "framework/core/safe_event.h"
#include "framework/scenes/scene_loader_base.h"

namespace Zell {

namespace {

SafeEventPtr<engine::KeyCode> s_OnKeyPressed;
std::list<engine::KeyCode> s_KeysToCheck{engine::KeyCode::Escape};
SafeEventPtr<> s_OrientationChanged;

// Puts the state back to its starting values, with Escape as the one watched key.
ENGINE_STATIC_RESET([] {
    s_OnKeyPressed.reset();
    s_KeysToCheck = {engine::KeyCode::Escape};
    s_OrientationChanged.reset();
});

template <class T>
void SetAgentEnabled(bool enabled) {
    if (auto agent = AgentObject<T>::Instance()) agent->SetEnabled(enabled);
}

}  // namespace

void KeyListener::AddOnKeyPressed(const Handler& handler) {
    CheckAgent();
    // The handler is stored after CheckAgent, so an agent awaking in that call finds no handlers
    // and disables itself. The explicit enable that follows is therefore needed.
    s_OnKeyPressed = s_OnKeyPressed + handler;
    SetAgentEnabled<KeyListener>(true);
}

void KeyListener::RemoveOnKeyPressed(const Handler& handler) {
    s_OnKeyPressed = s_OnKeyPressed - handler;
    if (!HasHandlers(s_OnKeyPressed)) SetAgentEnabled<KeyListener>(false);
}

void KeyListener::AddKey(engine::KeyCode key, const Handler& on_pressed) {
    // Removing the last key switched the agent off although handlers may have stayed registered.
    // The first key added to an empty list has to wake it again, even when no new handler comes
    // with it.
    if (s_KeysToCheck.empty() && Instance() && (on_pressed || HasHandlers(s_OnKeyPressed)))
        SetAgentEnabled<KeyListener>(true);
    // A key is listed once, so one press raises the event once per frame however often the key was
    // added.
    if (std::find(s_KeysToCheck.begin(), s_KeysToCheck.end(), key) == s_KeysToCheck.end())
        s_KeysToCheck.push_back(key);
    if (on_pressed) AddOnKeyPressed(on_pressed);
}

void KeyListener::RemoveKey(engine::KeyCode key) {
    s_KeysToCheck.remove(key);
    if (s_KeysToCheck.empty()) SetAgentEnabled<KeyListener>(false);
}

const std::list<engine::KeyCode>& KeyListener::keys_to_check() {
    return s_KeysToCheck;
}

void KeyListener::OnAgentAwake() {
    if (!HasHandlers(s_OnKeyPressed)) SetEnabled(false);
}

void KeyListener::Update() {
    // Key presses during a level load are skipped, not kept for later.
    if (SceneManagement::SceneLoaderBase::IsLoadingLevel()) return;
    for (auto it = s_KeysToCheck.begin(); it != s_KeysToCheck.end();) {
        // A handler may remove the key it was called for.
        auto next = std::next(it);
        // The key is copied because a handler may erase this node while the event still has other
        // handlers to call.
        engine::KeyCode key = *it;
        if (engine::Input::GetKeyDown(key)) {
            // The local pointer keeps the event alive for the whole raise, even if the shared one
            // is reset meanwhile.
            if (auto ev = s_OnKeyPressed) ev->Invoke(key);
        }
        it = next;
    }
}

void OrientationMonitor::AddOnOrientationChanged(const engine::Action<>& handler) {
    using engine::Screen;
    using engine::ScreenOrientation;
    // One allowed direction of each kind is enough: landscape left with portrait can turn, but
    // landscape left with landscape right cannot.
    bool canLandscape = Screen::AllowsOrientation(ScreenOrientation::LandscapeLeft) ||
                        Screen::AllowsOrientation(ScreenOrientation::LandscapeRight);
    bool canPortrait = Screen::AllowsOrientation(ScreenOrientation::Portrait) ||
                       Screen::AllowsOrientation(ScreenOrientation::PortraitUpsideDown);
    if (!canLandscape || !canPortrait) return;
    CheckAgent();
    SetAgentEnabled<OrientationMonitor>(true);
    s_OrientationChanged = s_OrientationChanged + handler;
}

void OrientationMonitor::RemoveOnOrientationChanged(const engine::Action<>& handler) {
    if (!s_OrientationChanged) return;
    s_OrientationChanged = s_OrientationChanged - handler;
    if (!HasHandlers(s_OrientationChanged)) SetAgentEnabled<OrientationMonitor>(false);
}

bool OrientationMonitor::IsLandscape() {
    CheckAgent();
    auto agent = Instance();
    // Without an agent there is no stored value, so the screen is asked directly.
    return agent ? agent->landscape : CheckLandscapeOrientation();
}

bool OrientationMonitor::CheckLandscapeOrientation() {
    auto o = engine::Screen::Orientation();
    return o == engine::ScreenOrientation::LandscapeLeft || o == engine::ScreenOrientation::LandscapeRight;
}

void OrientationMonitor::OnAgentAwake() {
    landscape = CheckLandscapeOrientation();
    if (!HasHandlers(s_OrientationChanged)) SetEnabled(false);
}

void OrientationMonitor::Update() {
    if (!HasHandlers(s_OrientationChanged)) return;
    bool now = CheckLandscapeOrientation();
    if (now == landscape) return;
    // Stored before the raise, so a handler that calls IsLandscape gets the new orientation. A
    // turn from one landscape side to the other leaves the value equal and raises nothing.
    landscape = now;
    if (auto ev = s_OrientationChanged) ev->Invoke();
}

}  // namespace Zell
