#pragma once
// The back key (Escape) around the framework's own: a dream's way home, which
// depends on the dreamer's rest, and an open panel, which takes the key first
// so that it closes before the scene's own back acts.
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/input/key_code.h"

namespace Zell::SceneManagement {
class SwitchBackToScene;
}

// Points the scene's back key where the dream's back button goes, as it
// stands when the dream opens: the dreamer's bedroom while it rests, else the
// map. A dream opened without a dreamer has no back key.
class DreamBackKey : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<Zell::SceneManagement::SwitchBackToScene> m_Back;
};

// Placed on an object that is active while its panel is open. While any such
// object is active, the scene's back keys (SwitchBackToScene, QuitMenu) rest;
// Escape raises m_OnBack of the panel opened last.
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
