#pragma once
// The back key (Escape) where the framework's fixed-target back does not fit:
// a control whose target is decided at tap time (a dream's way home), and an
// open panel, which takes the key first so that it closes before the scene's
// own back acts.
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/input/key_code.h"

namespace Zell {
class PointerClickBase;
}

// Escape clicks m_Button as a tap would, and only while a tap would reach it.
class BackKeyClick : public engine::Behaviour {
public:
    void ProcessKey(engine::KeyCode key);

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<Zell::PointerClickBase> m_Button;
};

// Placed on an object that is active while its panel is open. While any such
// object is active, the scene's back keys (SwitchBackToScene, QuitMenu,
// BackKeyClick) rest; Escape raises m_OnBack of the panel opened last.
class PanelBackKey : public engine::Behaviour {
public:
    // True while a panel holds the back key.
    static bool AnyOpen();
    void ProcessKey(engine::KeyCode key);

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    engine::SceneEvent<> m_OnBack;
};
