#pragma once
// Scene switching placed in scenes: a click control and the back key.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/input/key_code.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "framework/scenes/scenes.h"

namespace Zell::SceneManagement {

// Until the analytics facade is there, a reset of its game mode goes here; quiet by default.
std::function<void()>& resetGameModeHook();

// Switches on a click: to `safeTarget` when set, else to `target`. A
// non-interactable selectable on the same object swallows the click.
class GoToSceneButton : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    void OnPointerClick(engine::ui::PointerEvent& e) override;
    virtual void Click(engine::ui::PointerEvent* eventData = nullptr);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    std::string safeTarget;
    bool resetGameMode = false;
    Scenes target = Scenes::None;

protected:
    engine::Ref<engine::ui::Selectable> selectable;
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
