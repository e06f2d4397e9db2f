#pragma once
// Per-frame key events (the Android back key arrives as Escape) and the
// landscape/portrait turn of the screen. Both agents sleep while nobody listens.
#include <list>

#include "engine/events/action.h"
#include "engine/input/key_code.h"
#include "framework/core/agent_object.h"

namespace Zell {

class KeyListener : public AgentObject<KeyListener> {
public:
    using Handler = engine::Action<engine::KeyCode>;

    static void AddOnKeyPressed(const Handler& handler);
    static void RemoveOnKeyPressed(const Handler& handler);

    // Watches `key` too; `on_pressed`, when given, is added as a handler.
    static void AddKey(engine::KeyCode key, const Handler& on_pressed = nullptr);
    static void RemoveKey(engine::KeyCode key);

    // The watched keys in the order they are checked (Escape at start).
    static const std::list<engine::KeyCode>& keys_to_check();

protected:
    void OnAgentAwake() override;
    void Update() override;
};

class OrientationMonitor : public AgentObject<OrientationMonitor> {
public:
    // Registers nothing on a screen that cannot turn between landscape and portrait.
    static void AddOnOrientationChanged(const engine::Action<>& handler);
    static void RemoveOnOrientationChanged(const engine::Action<>& handler);

    // The stored orientation, which follows the screen only while handlers are registered.
    static bool IsLandscape();
    // The screen's orientation now.
    static bool CheckLandscapeOrientation();

    bool landscape = false;

protected:
    void OnAgentAwake() override;
    void Update() override;
};

}  // namespace Zell
