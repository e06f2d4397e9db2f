/*
 * Counts taps and, when a series is long enough, swaps the active scene for a new one with a
 * camera and either the debug menu or the code window. Pointer clicks and collider presses both
 * feed OnTap(), whose coroutine ends a series after a fixed time. The name of the scene that was
 * left travels through the code window to ShowWindow(), so the menu knows where to go back to. The
 * opened flag and the GUI event are static, shared by all instances.
 */
#include "framework/debug/hidden_information.h"

#include "engine/audio/source.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "framework/core/canvas_constructor.h"
#include "framework/core/utils.h"
#include "framework/core/zell_settings.h"
#include "framework/debug/access_gate.h"
#include "framework/debug/hidden_window.h"

namespace Zell {
namespace {

constexpr float kSeriesSeconds = 8;

bool s_Opened = false;
engine::Event<const engine::Ref<engine::RectTransform>&> s_OnCreateGUI;

ENGINE_STATIC_RESET([] {
    s_Opened = false;
    s_OnCreateGUI.Clear();
});

}  // namespace

void HiddenInformation::Fields(engine::FieldVisitor& v) {
    v("active", active);
}

void HiddenInformation::OnPointerClick(engine::ui::PointerEvent&) {
    OnTap();
}

void HiddenInformation::OnColliderPointerDown() {
    OnTap();
}

void HiddenInformation::OnTap() {
    if (!active) return;
    if (clicksInRow == 0) {
        clicksInRow = 1;
        // The object is passed as a parameter because a coroutine copies its parameters into its
        // frame; a capture would live in the temporary lambda, which is gone when the routine
        // resumes. Later taps do not restart the timer.
        m_Clear = StartCoroutine([](HiddenInformation* self) -> engine::Routine {
            co_yield engine::WaitForSeconds{kSeriesSeconds};
            self->ClearCountClicks();
        }(this));
        return;
    }
    ++clicksInRow;
    if (clicksInRow > (Utils::isEditor() ? 3 : 5)) {
        // A timer left running would cut short the next series by clearing its count.
        StopCoroutine(m_Clear);
        clicksInRow = 0;
        ShowAccessWindow();
    }
}

void HiddenInformation::ClearCountClicks() {
    clicksInRow = 0;
}

std::string HiddenInformation::passValue() {
    return ZellSettings::settings().hidden_menu_access_code;
}

void HiddenInformation::ShowAccessWindow() {
    // Both are read before the new scene becomes active, as ActiveScene() would then answer with
    // the menu.
    const auto left = engine::SceneManager::ActiveScene();
    const std::string noted = left.Name();
    auto menuScene = engine::SceneManager::CreateScene("HiddenMenu");
    engine::SceneManager::SetActiveScene(menuScene);
    // The gate needs input while the left scene, with its event system, unloads.
    if (auto events = engine::ui::EventSystem::Current();
        events && events->GetSceneObject().GetScene() == left)
        events->SetEnabled(false);
    CanvasConstructor::CreateEventSystemIfNotExist();
    // Unloading goes by name: an unnamed scene cannot be addressed, and "HiddenMenu" would also
    // match the scene just created.
    if (!noted.empty() && noted != "HiddenMenu") engine::SceneManager::UnloadSceneAsync(noted);

    auto camera = engine::SceneObject::Create("Camera");
    camera->AddComponent<engine::audio::Listener>();
    auto cam = camera->AddComponent<engine::Camera>();
    cam->SetClearMode(engine::CameraClearMode::Color);
    cam->SetBackgroundColor(engine::Color(140 / 255.0f, 57 / 255.0f, 57 / 255.0f, 1));

    if (Utils::isEditor()) {
        ShowWindow(noted);
        return;
    }
    Utility::AccessGateWindow::Create(
        passValue(), engine::Action<const std::string&>(&HiddenInformation::ShowWindow), noted, true);
}

void HiddenInformation::ShowWindow(const std::string& backToSceneName) {
    HiddenWindow::Create(backToSceneName);
}

bool HiddenInformation::isOpened() {
    return s_Opened;
}

void HiddenInformation::AddOnCreateGUI(const GuiHandler& handler) {
    s_OnCreateGUI.Add(handler);
}

void HiddenInformation::RemoveOnCreateGUI(const GuiHandler& handler) {
    s_OnCreateGUI.Remove(handler);
}

engine::Event<const engine::Ref<engine::RectTransform>&>& HiddenInformation::onCreateGUI() {
    return s_OnCreateGUI;
}

namespace detail {
// Only the static reset lowers the flag again, so isOpened() tells that this has run since then,
// not that the menu is still on screen.
void MarkHiddenMenuOpened() {
    s_Opened = true;
}
}  // namespace detail

ENGINE_COMPONENT(HiddenInformation, "Zell::HiddenInformation");

}  // namespace Zell
