/*
 * Provides two ways to leave a scene from within it, a click and the Escape key, both ending in
 * the loader's SwitchToScene. Each prefers a scene given as text and falls back to its enum value.
 * The key handler is registered in OnEnable and removed in OnDisable, so the two must stay paired.
 */
#include "framework/scenes/scene_switch.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/core/key_listener.h"
#include "framework/scenes/scene_loader.h"

namespace Zell::SceneManagement {

// ---- click control ----

void GoToSceneButton::Fields(engine::FieldVisitor& v) {
    v("safeTarget", safeTarget);
    v("resetGameMode", resetGameMode);
    v("target", target);
}

void GoToSceneButton::Click(engine::ui::PointerEvent*) {
    // Reset before the switch, so code run by the switch already sees mode 0.
    if (resetGameMode) AnalyticsManager::game_mode = 0;
    SceneLoaderBase::SwitchToScene(safeTarget.empty() ? SceneName(target) : safeTarget, -1);
}

// ---- back key ----

void SwitchBackToScene::Fields(engine::FieldVisitor& v) {
    v("sceneName", sceneName);
    v("target_scene", target_scene);
}

void SwitchBackToScene::OnEnable() {
    // OnDisable builds its handler from the same object and method; change both together or the
    // removal won't match.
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
