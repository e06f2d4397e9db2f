#pragma once
// Waiting for an allowed network before downloads: a routine step that shows
// a waiting panel or a Wi-Fi recommendation meanwhile, and a scene object that
// shows a placeholder while the device is offline.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/ui/event_system.h"

namespace Zell {

class WarningPanel;

class WaitAllowInternet : public engine::IEnumerator {
public:
    using Predicate = std::function<bool()>;

    explicit WaitAllowInternet(Predicate IsStillWaitReachable = nullptr, Predicate isDisplayDialog = nullptr);
    ~WaitAllowInternet() override;

    // True to wait one more frame.
    bool MoveNext() override;
    engine::Yield Current() const override { return {}; }
    void Reset() override {}

    static std::string LangTextWaitNetworcConnection();

    bool dialogVisible() const { return m_DialogVisible; }

    // Shared by every step for the rest of the run; not stored.
    static bool isUseWiFiOnly;

private:
    void HidePanel();
    void ShowPanel(int reachability);

    Predicate IsStillWaitReachable;
    Predicate isDisplayDialog;
    int currentReachability = 255;
    engine::Ref<WarningPanel> panel;
    bool m_DialogVisible = false;
};

// Retired facade that makes wait steps.
class NetworkReachabilityHandler {
public:
    static bool isUseWiFiOnly() { return WaitAllowInternet::isUseWiFiOnly; }
    static void set_isUseWiFiOnly(bool value) { WaitAllowInternet::isUseWiFiOnly = value; }
    static std::string LangTextWaitNetworcConnection() { return WaitAllowInternet::LangTextWaitNetworcConnection(); }
    static std::shared_ptr<WaitAllowInternet> WaitAllowLoading() { return std::make_shared<WaitAllowInternet>(); }
    static std::shared_ptr<WaitAllowInternet> WaitAllowLoading(WaitAllowInternet::Predicate IsStillWaitReachable,
                                                               WaitAllowInternet::Predicate isDisplayDialog) {
        return std::make_shared<WaitAllowInternet>(std::move(IsStillWaitReachable), std::move(isDisplayDialog));
    }
};

namespace Utility {

// Shows `plug` while the device is offline, checked every second of game time.
class NoInternetPlug : public engine::Behaviour, public engine::ui::IPointerDown {
public:
    void Refresh();
    void OnPointerDown(engine::ui::PointerEvent& e) override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> plug;
    bool forAssetBundlesOnly = false;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::RoutineHandle action;
};

}  // namespace Utility
}  // namespace Zell
