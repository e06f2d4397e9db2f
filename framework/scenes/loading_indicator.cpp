/*
 * Shows the scene loader's progress in three ways. In each component Awake finds the element on
 * its own scene object, OnEnable empties it and subscribes to the loader's progress event, and
 * OnDisable unsubscribes. Updates therefore arrive only while the component is enabled, and a
 * missing element is skipped.
 */
#include "framework/scenes/loading_indicator.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/formats/text.h"
#include "framework/scenes/scene_loader_base.h"

namespace Zell::SceneManagement {

// ---- image fill ----

void LoadingIndicator::Awake() {
    indicator = GetSceneObject().GetComponent<engine::ui::Image>();
}

void LoadingIndicator::OnEnable() {
    // Cleared before subscribing, so the fill left by an earlier transition does not show.
    if (indicator) indicator->SetFillAmount(0);
    SceneLoaderBase::AddOnLoadProgressChange(engine::Action<float>(this, &LoadingIndicator::UpdateIndicator));
}

void LoadingIndicator::OnDisable() {
    // The action is built anew from the same object and method as in OnEnable, which identifies
    // the handler to remove.
    SceneLoaderBase::RemoveOnLoadProgressChange(
        engine::Action<float>(this, &LoadingIndicator::UpdateIndicator));
}

void LoadingIndicator::UpdateIndicator(float progress) {
    if (indicator) indicator->SetFillAmount(progress);
}

// ---- percent text ----

void LoadingPercent::Awake() {
    percent_field = GetSceneObject().GetComponent<engine::ui::Text>();
}

void LoadingPercent::OnEnable() {
    if (percent_field) percent_field->SetText("");
    SceneLoaderBase::AddOnLoadProgressChange(engine::Action<float>(this, &LoadingPercent::UpdatePercent));
}

void LoadingPercent::OnDisable() {
    SceneLoaderBase::RemoveOnLoadProgressChange(engine::Action<float>(this, &LoadingPercent::UpdatePercent));
}

void LoadingPercent::UpdatePercent(float percent) {
    // The percent format multiplies by 100 itself, so the raw fraction is passed: 0.256 reads as
    // 25.6%.
    if (percent_field) percent_field->SetText(engine::text::ToString(percent, "P1"));
}

// ---- progress rectangle ----

void LoadingProgressRect::Awake() {
    transform = engine::Ref<engine::RectTransform>(GetSceneObject().GetRectTransform());
}

void LoadingProgressRect::OnEnable() {
    if (transform) transform->SetAnchorMax({0, 1});
    SceneLoaderBase::AddOnLoadProgressChange(
        engine::Action<float>(this, &LoadingProgressRect::OnLoadProgressChange));
}

void LoadingProgressRect::OnDisable() {
    SceneLoaderBase::RemoveOnLoadProgressChange(
        engine::Action<float>(this, &LoadingProgressRect::OnLoadProgressChange));
}

void LoadingProgressRect::OnLoadProgressChange(float percent) {
    // The anchor is a fraction of the parent's width: 0.25 places the right anchor a quarter of
    // the way across, at full height.
    if (transform) transform->SetAnchorMax({percent, 1});
}

ENGINE_COMPONENT(LoadingIndicator, "Zell::SceneManagement::LoadingIndicator");
ENGINE_COMPONENT(LoadingPercent, "Zell::SceneManagement::LoadingPercent");
ENGINE_COMPONENT(LoadingProgressRect, "Zell::SceneManagement::LoadingProgressRect");

}  // namespace Zell::SceneManagement
