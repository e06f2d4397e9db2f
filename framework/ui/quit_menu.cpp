/*
 * Runs the quit dialogue opened by the Escape key and broadcasts the state and clicks of canvas
 * blockers. `QuitMenu` listens for the key only while enabled and keeps a reference to its warning
 * panel, which decides whether the next press opens or hides it. `CanvasBlocker` reports through
 * static events shared by all its instances.
 */
#include "framework/ui/quit_menu.h"

#include "engine/platform/app.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "framework/core/key_listener.h"
#include "framework/localization/localization_manager.h"
#include "framework/ui/warning_panel.h"

namespace Zell {

// ---- quit menu ----

void QuitMenu::Fields(engine::FieldVisitor& v) {
    v("localizationKey", localizationKey);
    v("defaultMessage", defaultMessage);
}

void QuitMenu::OnEnable() {
    KeyListener::AddKey(engine::KeyCode::Escape, KeyListener::Handler(this, &QuitMenu::ProcessKey));
}

void QuitMenu::OnDisable() {
    KeyListener::RemoveOnKeyPressed(KeyListener::Handler(this, &QuitMenu::ProcessKey));
}

void QuitMenu::ProcessKey(engine::KeyCode key) {
    if (key == engine::KeyCode::Escape) ShowQuitDialogue();
}

// Works as a toggle: while a panel is referenced, a second call hides it instead of opening
// another.
void QuitMenu::ShowQuitDialogue() {
    if (panel) {
        panel->HideMessage();
        return;
    }
    auto& shown = WarningPanel::Show(LocalizationManager::GetString(localizationKey, defaultMessage), false, true);
    shown.OnAccept([] { engine::App::Quit(); }, false).OnCancel(nullptr, true).OnFadeClick(nullptr, true);
    panel = engine::Ref<WarningPanel>(&shown);
}

void QuitMenu::HideDialogue() {
    if (panel && !panel->IsDisposed()) panel->HideMessage();
    // Dropped even if the panel was already disposed, so the next call opens a new dialogue.
    panel.Reset();
}

// ---- canvas blocker ----

engine::Event<bool>& CanvasBlocker::OnCanvasLocked() {
    // Created on first use, so other static objects can subscribe whatever the initialization
    // order.
    static engine::Event<bool> event;
    return event;
}

engine::Event<>& CanvasBlocker::OnClick() {
    static engine::Event<> event;
    return event;
}

// The events outlive every blocker, so their listeners have to be cleared explicitly.
ENGINE_STATIC_RESET([] {
    CanvasBlocker::OnCanvasLocked().Clear();
    CanvasBlocker::OnClick().Clear();
});

void CanvasBlocker::OnEnable() {
    OnCanvasLocked().Invoke(true);
}

void CanvasBlocker::OnDisable() {
    OnCanvasLocked().Invoke(false);
}

void CanvasBlocker::OnPointerClick(engine::ui::PointerEvent&) {
    OnClick().Invoke();
}

ENGINE_COMPONENT(QuitMenu, "Zell::QuitMenu");
ENGINE_COMPONENT(CanvasBlocker, "Zell::CanvasBlocker");
ENGINE_METHOD(Zell::QuitMenu, ShowQuitDialogue);
ENGINE_METHOD(Zell::QuitMenu, HideDialogue);

}  // namespace Zell
