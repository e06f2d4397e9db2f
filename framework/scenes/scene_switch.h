#pragma once
// Scene switching placed in scenes: a click control and the back key.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/input/key_code.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "framework/scenes/scenes.h"
#include "framework/ui/click_handlers.h"

namespace Zell::SceneManagement {

// Switches on a click: to `safeTarget` when set, else to `target`.
class GoToSceneButton : public PointerClickBase {
public:
    void Click(engine::ui::PointerEvent* eventData = nullptr) override;
    void Fields(engine::FieldVisitor& v) override;

    std::string safeTarget;
    bool resetGameMode = false;
    Scenes target = Scenes::None;
};

// Switches on the back key (Escape) while enabled: to `sceneName` when set, else to `target_scene`.
class SwitchBackToScene : public engine::Behaviour {
public:
    void ProcessKey(engine::KeyCode key);
    void Action();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    std::string sceneName;
    Scenes target_scene = Scenes::None;
};

}  // namespace Zell::SceneManagement
