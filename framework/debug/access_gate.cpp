/*
 * Shows a code field with two buttons and calls the success handlers when the typed text equals
 * the expected code. Create() builds the window under shared ownership, adds the handler and
 * stores the pointer on the canvas root. Confirming destroys the window first, if so configured,
 * and then passes the return scene to the handlers; cancelling loads that scene or, without one,
 * only destroys the window.
 */
#include "framework/debug/access_gate.h"

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/layout.h"

namespace Zell::Utility {
namespace {

// Keeps the window object alive exactly as long as its canvas.
class AccessGateHolder : public engine::Component {
public:
    std::shared_ptr<AccessGateWindow> window;
};

}  // namespace

std::shared_ptr<AccessGateWindow> AccessGateWindow::Create(const std::string& password,
                                                           const SuccessHandler& onSuccess,
                                                           const std::string& sceneOnCancel,
                                                           bool destroyWindowOnSuccses) {
    auto window = std::make_shared<AccessGateWindow>(password, sceneOnCancel, destroyWindowOnSuccses);
    if (onSuccess) window->AddOnSuccess(onSuccess);
    // Callers may drop the returned pointer, and the button actions capture a bare this, so the
    // canvas itself has to own the window.
    window->baseObject->Root().AddComponent<AccessGateHolder>()->window = window;
    return window;
}

AccessGateWindow::AccessGateWindow(const std::string& password, const std::string& sceneOnCancel,
                                   bool destroyWindowOnSuccses_)
    : CanvasConstructor("AccessGate", CreateSimpleCanvas()),
      destroyWindowOnSuccses(destroyWindowOnSuccses_),
      returnToSceneOnCancel(sceneOnCancel),
      targetValue(password) {
    Build();
}

void AccessGateWindow::Build() {
    baseTran->SetAnchorMin({0.2f, 0.25f});
    baseTran->SetAnchorMax({0.8f, 0.65f});
    auto layout = baseObject->AddComponent<engine::ui::VerticalLayout>();
    layout->SetSpacing(10);
    passwordInput = AddInputField(baseTran);
    passwordInput->SetContentType(engine::ui::ContentType::Pin);
    // A longer code could not be typed in, so the expected one must fit this limit.
    passwordInput->SetCharacterLimit(4);
    AddButton(baseTran, "Enter", engine::Action<>(engine::ActionKey(this, "CheckValidPassword"), [this] {
                  CheckValidPassword();
              }));
    AddButton(baseTran, "Cancel",
              engine::Action<>(engine::ActionKey(this, "CancelGate"), [this] { CancelGate(); }));
}

void AccessGateWindow::CheckValidPassword() {
    if (m_OnSuccess.Count() == 0 || !passwordInput) return;
    // An unset code never opens the gate.
    if (targetValue.empty() || passwordInput->GetText() != targetValue) return;
    // Destroying the canvas may release the last other owner, while the handlers and the scene
    // name are still needed below. shared_from_this() works only on a window already owned by a
    // shared_ptr, as Create() arranges.
    auto keep = shared_from_this();
    if (destroyWindowOnSuccses) DestroyWindow();
    m_OnSuccess.Invoke(returnToSceneOnCancel);
}

void AccessGateWindow::DestroyWindow() {
    if (baseObject) engine::Destroy(baseObject->Root());
}

void AccessGateWindow::CancelGate() {
    if (returnToSceneOnCancel.empty()) {
        DestroyWindow();
        return;
    }
    engine::SceneManager::LoadScene(returnToSceneOnCancel, engine::LoadMode::Single);
}

}  // namespace Zell::Utility
