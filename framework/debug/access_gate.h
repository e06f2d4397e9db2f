#pragma once
// The access-code window: a PIN field with "Enter" and "Cancel". A wrong code
// changes nothing and shows nothing.
#include <memory>
#include <string>

#include "engine/events/action.h"
#include "engine/ui/input_field.h"
#include "framework/core/canvas_constructor.h"
#include "framework/debug/hidden_information.h"

namespace Zell::Utility {

class AccessGateWindow : public CanvasConstructor, public std::enable_shared_from_this<AccessGateWindow> {
public:
    using SuccessHandler = engine::Action<const std::string&>;

    // Lives as long as its canvas object.
    static std::shared_ptr<AccessGateWindow> Create(const std::string& password,
                                                    const SuccessHandler& onSuccess,
                                                    const std::string& sceneOnCancel = "",
                                                    bool destroyWindowOnSuccses = true);
    AccessGateWindow(const std::string& password, const std::string& sceneOnCancel,
                     bool destroyWindowOnSuccses);

    void CheckValidPassword();
    void DestroyWindow();
    void CancelGate();
    // Retired: the same as CancelGate.
    void LoadFirstScene() { CancelGate(); }

    void AddOnSuccess(const SuccessHandler& handler) { m_OnSuccess.Add(handler); }
    void RemoveOnSuccess(const SuccessHandler& handler) { m_OnSuccess.Remove(handler); }

    engine::Ref<engine::ui::InputField> passwordInput;
    bool destroyWindowOnSuccses = true;
    std::string returnToSceneOnCancel;

protected:
    void Build();

private:
    std::string targetValue;
    engine::Event<const std::string&> m_OnSuccess;
};

}  // namespace Zell::Utility

namespace Zell {
// Retired name with the same constructor.
class HiddenInformation::AccessWindow : public Utility::AccessGateWindow {
public:
    using AccessGateWindow::AccessGateWindow;
};
}  // namespace Zell
