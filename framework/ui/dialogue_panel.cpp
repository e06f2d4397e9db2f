/*
 * Opens and closes a panel with its blocker by scaling the panel between 0 and 1, and ties the
 * pause panel to the game's pause state. `ShowPannel` records the wanted state, stops a running
 * tween, then applies the end state at once or starts a new tween. `ActivatePanelObjects` switches
 * the objects and reports the change, so listeners hear of an animated opening before its tween
 * and of a closing after it. Panels with `contains_external_links` also join the ordered views,
 * which may call back into `ShowPannel` while it is still running.
 */
#include "framework/ui/dialogue_panel.h"

#include <memory>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/screen.h"
#include "framework/ads/ads_interop.h"
#include "framework/core/do_smooth_instruction.h"
#include "framework/core/key_listener.h"
#include "framework/core/pause_manager.h"

namespace Zell {

// ---- dialogue panel ----

void DialoguePanel::Fields(engine::FieldVisitor& v) {
    v("OnVisibleChanged", OnVisibleChanged);
    v("pannel", pannel);
    v("blocker", blocker);
    v("anim_duration", anim_duration);
    v("contains_external_links", contains_external_links);
    v("disable_on_overlap_view", disable_on_overlap_view);
    v("order_of_view", order_of_view);
}

// Reuses the click handler on the blocker or adds one. Without a blocker the handler stays empty,
// and `OnEnable` and `OnDisable` skip the listener.
void DialoguePanel::Awake() {
    if (!blocker) return;
    blocker_handler = blocker->GetComponent<PointerClickHandler>();
    if (!blocker_handler) blocker_handler = blocker->AddComponent<PointerClickHandler>();
}

void DialoguePanel::OnEnable() {
    if (blocker_handler)
        blocker_handler->click.AddListener(
            PointerClickHandler::ClickEvent::Listener(this, &DialoguePanel::BlockerClick));
}

void DialoguePanel::OnDisable() {
    if (blocker_handler)
        blocker_handler->click.RemoveListener(
            PointerClickHandler::ClickEvent::Listener(this, &DialoguePanel::BlockerClick));
    // A disabled panel must leave the view list, or it would go on holding lower views hidden.
    DestroyLink();
}

void DialoguePanel::Start() {
    ShowPannel(false, false);
}

void DialoguePanel::TogglePannel() {
    ShowPannel(!pannelVisible, true);
}

void DialoguePanel::OpenSettingsPannel() {
    ShowPannel(!pannelVisible, true);
}

void DialoguePanel::CreateLink() {
    if (contains_external_links) OrderedViewsManager::AddView(this, order_of_view);
}

void DialoguePanel::DestroyLink() {
    if (contains_external_links) OrderedViewsManager::RemoveView(this);
}

// Completes the closing tween; until it runs, the panel keeps its place among the ordered views.
void DialoguePanel::DeactivateView() {
    DestroyLink();
    ActivatePanelObjects(false);
}

void DialoguePanel::ActivateView() {
    CreateLink();
    ActivatePanelObjects(true);
}

void DialoguePanel::BlockerClick(engine::ui::PointerEvent*) {
    if (timeAllowBlocker < engine::Time::UnscaledElapsed()) OnBlockerClick();
}

void DialoguePanel::OnBlockerClick() {
    ShowPannel(false, true);
}

void DialoguePanel::ShowPannel(bool param, bool use_tween) {
    pannelVisible = param;
    // At 10 s, with a 0.2 s tween and a 0.02 s frame, blocker clicks count only after 10.22 s.
    // Closing sets the same delay.
    timeAllowBlocker = engine::Time::UnscaledElapsed() + anim_duration + engine::Time::UnscaledDelta();
    if (IsDestroyed()) return;
    // Two tweens would fight over the scale, and an old closing one could deactivate a panel that
    // has since been reopened.
    if (!showRoutine.IsNone()) {
        StopCoroutine(showRoutine);
        showRoutine = {};
    }
    if (!use_tween) {
        NoTweenAction(param);
        return;
    }
    if (param) {
        // Linked after activating, so a higher view's hide is the last word.
        ActivatePanelObjects(true);
        // `AddView` can hide this view before it returns, which re-enters `ShowPannel(false,
        // true)` when `disable_on_overlap_view` is set.
        CreateLink();
        if (!pannelVisible) return;  // closed by that hide
        TweenAnimation(true, nullptr);
    } else {
        TweenAnimation(false, engine::Action<>(this, &DialoguePanel::DeactivateView));
    }
}

void DialoguePanel::TweenAnimation(bool show, engine::Action<> complete) {
    if (IsDestroyed()) {
        if (complete) complete();
        return;
    }
    // With no body to animate, completion still runs, so a closing panel is unlinked and its
    // blocker switched off at once.
    if (!pannel) {
        if (complete) complete();
        return;
    }
    engine::Vector3 target = show ? engine::Vector3{1, 1, 1} : engine::Vector3{0, 0, 0};
    // The step callback keeps its own reference and tests it each time, as the body may be gone
    // before the tween ends.
    engine::Ref<engine::RectTransform> body = pannel;
    // Starts from the current scale: a tween cut off at 0.6 continues from 0.6 instead of jumping.
    auto step = std::make_shared<DoSmoothInstruction>(
        pannel->LocalScale(), target, anim_duration,
        engine::Action<engine::Vector3>([body](engine::Vector3 s) {
            if (body) body->SetLocalScale(s);
        }));
    // Unscaled time lets the panel animate while the game's time scale is zero.
    step->SetUnscaleTime(true);
    if (complete) step->OnComplete(complete);
    showRoutine = StartCoroutine(step);
}

void DialoguePanel::NoTweenAction(bool show) {
    if (IsDestroyed()) return;
    if (show) {
        if (pannel) pannel->SetLocalScale({1, 1, 1});
        ActivatePanelObjects(true);
        CreateLink();
    } else {
        if (pannel) pannel->SetLocalScale({0, 0, 0});
        DestroyLink();
        ActivatePanelObjects(false);
    }
}

void DialoguePanel::ActivatePanelObjects(bool param) {
    if (pannel) pannel->GetSceneObject().SetActive(param);
    if (blocker) blocker->SetActive(param);
    OnVisibleChanged.Invoke(param);
}

// With `disable_on_overlap_view`, a hide closes the panel and a show does nothing. Without it only
// the objects switch: the link and `pannelVisible` stay, so the manager can bring the panel back.
void DialoguePanel::OnVisibilityChanged(bool visible) {
    if (!disable_on_overlap_view) {
        ActivatePanelObjects(visible);
        return;
    }
    if (!visible) ShowPannel(false, true);
}

// ---- pause panel ----

void PausePanel::Fields(engine::FieldVisitor& v) {
    DialoguePanel::Fields(v);
    v("show_on_esc", show_on_esc);
    v("ignore_application_pause", ignore_application_pause);
}

void PausePanel::OnEnable() {
    DialoguePanel::OnEnable();
    // Picks up a pause that began while the panel was disabled.
    OnPause(PauseManager::IsPaused());
    PauseManager::AddOnPause(PauseManager::Handler(this, &PausePanel::OnPause));
    if (show_on_esc)
        KeyListener::AddKey(engine::KeyCode::Escape, KeyListener::Handler(this, &PausePanel::ProcessKey));
}

void PausePanel::OnDisable() {
    DialoguePanel::OnDisable();
    // Unsubscribed before the pause is lifted, so `SetPause(false)` does not call back into the
    // panel being disabled.
    PauseManager::RemoveOnPause(PauseManager::Handler(this, &PausePanel::OnPause));
    if (PauseManager::IsPaused()) PauseManager::SetPause(false);
    if (show_on_esc) KeyListener::RemoveOnKeyPressed(KeyListener::Handler(this, &PausePanel::ProcessKey));
}

void PausePanel::OnPause(bool pause) {
    if (!ADS::Core::AdsInterop::isFullscreenAdVisible()) ShowPannel(pause, true);
}

void PausePanel::ProcessKey(engine::KeyCode key) {
    if (key == engine::KeyCode::Escape) PauseManager::TogglePause();
}

// Lifts the pause instead of closing the panel directly, so the two stay in step; `OnPause` does
// the hiding.
void PausePanel::OnBlockerClick() {
    PauseManager::SetPause(false);
}

void PausePanel::ShowPannel(bool param, bool use_tween) {
    DialoguePanel::ShowPannel(param, use_tween);
    // -10 marks a timeout not read yet. If the device reports 30, the first call stores 30,
    // showing sets -1 and hiding puts 30 back.
    if (defaultSleepTimeout == -10) defaultSleepTimeout = engine::Screen::SleepTimeout();
    // A device already set never to sleep is left alone.
    if (defaultSleepTimeout != -1) engine::Screen::SetSleepTimeout(param ? -1 : defaultSleepTimeout);
}

// Coming back to the application does not lift the pause.
void PausePanel::OnApplicationPause(bool paused) {
    if (paused && !ignore_application_pause) PauseManager::SetPause(true);
}

ENGINE_COMPONENT(DialoguePanel, "Zell::DialoguePanel");
ENGINE_COMPONENT(SettingsPanel, "Zell::SettingsPanel");
ENGINE_COMPONENT(PausePanel, "Zell::PausePanel");
ENGINE_METHOD(Zell::DialoguePanel, TogglePannel);
ENGINE_METHOD(Zell::DialoguePanel, OpenSettingsPannel);
ENGINE_METHOD(Zell::DialoguePanel, ActivateView);
ENGINE_METHOD(Zell::DialoguePanel, DeactivateView);
ENGINE_METHOD(Zell::PausePanel, IgnoreApplicationPause);

}  // namespace Zell
