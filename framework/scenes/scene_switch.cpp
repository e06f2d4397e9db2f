#include "framework/scenes/scene_switch.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "framework/core/key_listener.h"
#include "framework/scenes/scene_loader.h"

namespace Zell::SceneManagement {

std::function<void()>& resetGameModeHook() {
    static std::function<void()> hook;
    return hook;
}

ENGINE_STATIC_RESET([] { resetGameModeHook() = nullptr; });

// ---- click control ----

void GoToSceneButton::Fields(engine::FieldVisitor& v) {
    v("safeTarget", safeTarget);
    v("resetGameMode", resetGameMode);
    v("target", target);
}

void GoToSceneButton::Awake() {
    selectable = GetSceneObject().GetComponent<engine::ui::Selectable>();
}

void GoToSceneButton::OnPointerClick(engine::ui::PointerEvent& e) {
    if (selectable && !selectable->IsInteractable()) return;
    Click(&e);
}

void GoToSceneButton::Click(engine::ui::PointerEvent*) {
    if (resetGameMode) {
        if (auto& hook = resetGameModeHook()) hook();
    }
    SceneLoaderBase::SwitchToScene(safeTarget.empty() ? SceneName(target) : safeTarget, -1);
}

// ---- back key ----

void SwitchBackToScene::Fields(engine::FieldVisitor& v) {
    v("sceneName", sceneName);
    v("target_scene", target_scene);
}

void SwitchBackToScene::OnEnable() {
    KeyListener::AddKey(engine::KeyCode::Escape, KeyListener::Handler(this, &SwitchBackToScene::ProcessKey));
}

void SwitchBackToScene::OnDisable() {
    // The key stays watched; only this handler goes.
    KeyListener::RemoveOnKeyPressed(KeyListener::Handler(this, &SwitchBackToScene::ProcessKey));
}

void SwitchBackToScene::ProcessKey(engine::KeyCode key) {
    if (key == engine::KeyCode::Escape) Action();
}

void SwitchBackToScene::Action() {
    if (!sceneName.empty())
        SceneLoaderBase::SwitchToScene(sceneName, -1);
    else
        SceneLoader::SwitchToScene(target_scene, -1);
}

ENGINE_COMPONENT(GoToSceneButton, "Zell::SceneManagement::GoToSceneButton");
ENGINE_COMPONENT(SwitchBackToScene, "Zell::SceneManagement::SwitchBackToScene");

}  // namespace Zell::SceneManagement
