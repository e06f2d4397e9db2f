/*
 * Declares panels whose show and hide paths share the wanted state, the tween routine and the
 * blocker delay. Subclasses vary them through the virtual steps, as the pause panel does with
 * `ShowPannel` and `OnBlockerClick`. `OnVisibilityChanged` is final, so calls from the ordered
 * views are handled alike in every panel.
 */
#pragma once
// Animated dialogue panels with a full-screen blocker behind them, and the
// settings and pause panels built on them.
#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/input/key_code.h"
#include "engine/routine/routine_handle.h"
#include "framework/ui/click_handlers.h"
#include "framework/ui/ordered_views.h"

namespace Zell {

class DialoguePanel : public engine::Behaviour, public IOrderedView {
public:
    void OnVisibilityChanged(bool visible) final;

    // The requested state: false from the start of a closing tween, though the objects are still
    // active until it ends.
    bool isVisible() const { return pannelVisible; }
    void TogglePannel();
    void OpenSettingsPannel();
    void CreateLink();
    void DestroyLink();
    void DeactivateView();
    void ActivateView();
    void BlockerClick(engine::ui::PointerEvent* eventData);

    virtual void OnBlockerClick();
    virtual void ShowPannel(bool param, bool use_tween = true);
    virtual void TweenAnimation(bool show, engine::Action<> complete);
    virtual void NoTweenAction(bool show);
    virtual void ActivatePanelObjects(bool param);

    void Fields(engine::FieldVisitor& v) override;

    engine::SceneEvent<bool> OnVisibleChanged;
    engine::Ref<engine::RectTransform> pannel;
    engine::Ref<engine::SceneObject> blocker;
    float anim_duration = 0.2f;
    bool contains_external_links = false;
    // Chooses whether a hide from the ordered views closes the panel or only switches it off until
    // it is shown again.
    bool disable_on_overlap_view = true;
    // 0 places the panel one above the current top view.
    int order_of_view = 0;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    bool pannelVisible = false;
    engine::Ref<PointerClickHandler> blocker_handler;
    // Unscaled time up to which blocker clicks are ignored.
    float timeAllowBlocker = 0;
    // The last tween started, kept so that `ShowPannel` can stop it.
    engine::RoutineHandle showRoutine;
};

// A dialogue panel whose shown-event is the panel's own visibility event.
class SettingsPanel : public DialoguePanel {
public:
    engine::SceneEvent<bool>& OnSettingsShown() { return OnVisibleChanged; }
};

// Mirrors the game pause: shown while paused, the back key toggles the pause.
class PausePanel : public DialoguePanel {
public:
    void OnBlockerClick() override;
    void ShowPannel(bool param, bool use_tween = true) override;
    void IgnoreApplicationPause(bool param) { ignore_application_pause = param; }
    void OnPause(bool pause);
    void ProcessKey(engine::KeyCode key);

    void Fields(engine::FieldVisitor& v) override;

    bool show_on_esc = true;
    bool ignore_application_pause = true;
    // -10 until the first `ShowPannel` reads the device's value.
    int defaultSleepTimeout = -10;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
};

}  // namespace Zell
