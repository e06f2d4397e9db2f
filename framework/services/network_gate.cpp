/*
 * Holds a routine until the device has a network the player permits, and separately shows a
 * placeholder object while it is offline. Each MoveNext reads the reachability afresh, ends the
 * wait when the network suits or the caller's predicate gives up, and otherwise settles whether a
 * panel should be up. The Wi-Fi-only choice is static, so an answer given in one wait governs
 * later ones. The placeholder component polls through a repeating delayed call that lives from
 * enable to disable.
 */
#include "framework/services/network_gate.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/net/reachability.h"
#include "engine/ui/event_system.h"
#include "framework/core/delayed_call_handler.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "framework/ui/warning_panel.h"

namespace Zell {

bool WaitAllowInternet::isUseWiFiOnly = false;
ENGINE_STATIC_RESET([] { WaitAllowInternet::isUseWiFiOnly = false; });

namespace {

constexpr int kCarrier = static_cast<int>(engine::net::NetworkReachability::Carrier);
constexpr int kLocalArea = static_cast<int>(engine::net::NetworkReachability::LocalArea);

bool IsRussian() {
    return Languages::GetLanguage() == Languages::Language::Russian;
}

}  // namespace

WaitAllowInternet::WaitAllowInternet(Predicate IsStillWaitReachable_, Predicate isDisplayDialog_)
    : IsStillWaitReachable(std::move(IsStillWaitReachable_)), isDisplayDialog(std::move(isDisplayDialog_)) {}

// A routine stopped while waiting leaves no panel behind.
WaitAllowInternet::~WaitAllowInternet() {
    HidePanel();
}

std::string WaitAllowInternet::LangTextWaitNetworcConnection() {
    return IsRussian() ? "Ожидание сетевого подключения" : "Waiting for network connection";
}

bool WaitAllowInternet::MoveNext() {
    const int r = static_cast<int>(engine::net::Reachability());
    if (r == kLocalArea || (r == kCarrier && !isUseWiFiOnly)) {
        HidePanel();
        return false;
    }
    // An empty predicate means keep waiting. A false answer ends the wait without an allowed
    // network, and the return value does not tell the two endings apart.
    if (IsStillWaitReachable && !IsStillWaitReachable()) {
        HidePanel();
        return false;
    }
    // A changed reading costs one poll without a panel: if carrier turns to none, this poll hides
    // the Wi-Fi advice and the next one shows the waiting panel.
    if (r != currentReachability) {
        currentReachability = r;
        HidePanel();
        return true;
    }
    if (isDisplayDialog && !isDisplayDialog()) {
        HidePanel();
        return true;
    }
    // Tests the flag and not the panel, so a panel that closed by itself is not reopened on the
    // next poll.
    if (m_DialogVisible) return true;
    ShowPanel(r);
    return true;
}

void WaitAllowInternet::ShowPanel(int reachability) {
    const bool ru = IsRussian();
    WarningPanel* shown = nullptr;
    if (reachability == kCarrier) {
        auto& p = WarningPanel::Show(ru ? "Рекомендуется использовать только сеть WiFi" : "Recommended to use WiFi only",
                                     true, true);
        p.SetToggle(ru ? "Использовать WiFi сеть" : "Using WiFi only", nullptr, true);
        engine::Ref<WarningPanel> self(&p);
        // The panel may be gone when the action runs, hence the tested ref. Cancelling clears the
        // restriction, so the next poll on a carrier network ends the wait.
        p.OnAccept(engine::Action<>([self] {
              bool value = true;
              if (self && self->TryGetToggleValue(value)) isUseWiFiOnly = value;
          }),
                   true)
            .OnCancel(engine::Action<>([] { isUseWiFiOnly = false; }), true);
        shown = &p;
    } else {
        shown = &WarningPanel::Show(LangTextWaitNetworcConnection(), true, true).SetEndlessProgress(true);
    }
    panel = engine::Ref<WarningPanel>(shown);
    m_DialogVisible = true;
}

void WaitAllowInternet::HidePanel() {
    if (!m_DialogVisible) return;
    if (panel) panel->HideMessage();
    panel.Reset();
    m_DialogVisible = false;
}

namespace Utility {

void NoInternetPlug::Fields(engine::FieldVisitor& v) {
    v("plug", plug);
    v("forAssetBundlesOnly", forAssetBundlesOnly);
}

void NoInternetPlug::OnEnable() {
    // Returning here leaves the handle empty, which also makes OnPointerDown and OnDisable do
    // nothing.
    if (forAssetBundlesOnly && !ZellSettings::settings().asset_bundle_storage_enabled) return;
    Refresh();
    action = DelayedCallHandler::InvokeRepeating(engine::Action<>(this, &NoInternetPlug::Refresh), 1.0f, false,
                                                 false);
}

void NoInternetPlug::OnDisable() {
    if (!action.IsNone()) DelayedCallHandler::StopDelayedCall(action);
    action = {};
}

void NoInternetPlug::Refresh() {
    if (plug) plug->SetActive(engine::net::Reachability() == engine::net::NetworkReachability::None);
}

void NoInternetPlug::OnPointerDown(engine::ui::PointerEvent&) {
    if (action.IsNone() || !action.IsRunning()) return;
    // Read again because the plug's state can lag behind the network between two refreshes.
    if (engine::net::Reachability() != engine::net::NetworkReachability::None) return;
    if (auto es = engine::ui::EventSystem::Current()) es->SetSelected(&GetSceneObject());
}

ENGINE_COMPONENT(NoInternetPlug, "Zell::Utility::NoInternetPlug");

}  // namespace Utility
}  // namespace Zell
