// The providers of the hidden menu, registered with the program.
#include "framework/audio/audio_controller_base.h"
#include "framework/bundles/managed_bundle.h"
#include "framework/core/canvas_constructor.h"
#include "framework/core/zell_debug.h"
#include "framework/debug/hidden_menu_extension.h"
#include "framework/services/native_notifications.h"
#include "framework/services/rate_me.h"

namespace Zell::Utility {
namespace {

using Kind = HiddenMenuExtension;

// "Debug Zell" forces every log category on, or returns all to their defaults.
void AddDebugToggleToHiddenMenu(const engine::Ref<engine::RectTransform>& parent) {
    // The handler captures nothing, so it holds no reference to the menu window. The starting
    // state is read once, when the row is built.
    CanvasConstructor::AddToggle(
        parent, "Debug Zell", ZellDebugExtensions::ToggleShownOn(),
        CanvasConstructor::ChangeToggle::Handler(engine::ActionKey(nullptr, "Zell.DebugZell"),
                                                 [](CanvasConstructor::ChangeToggle&, bool on) {
                                                     ZellDebugExtensions::OnDebugToggleChanged(on);
                                                 }));
}

// "Test Push": the notification service's test request.
void AddTestButtonToHiddenMenu(const engine::Ref<engine::RectTransform>& parent) {
    CanvasConstructor::AddButton(parent, "Test Push", engine::Action<>(&NativeNotifications::SendTestPush));
}

// Initialising this array performs the registrations; the numbers themselves are not read. The
// window sorts stably by descending priority, so the debug toggle (100) comes before the three
// Utility entries of priority 0, which keep the order written here: mute music, reload bundles,
// test push. The same holds for the two BuildInfo entries, whose text appears in this order. The
// class and method strings are labels for the log line written when a provider throws. They are
// not used to find the function, so they need not match it: AddDebugToggleToHiddenMenu lives in
// this namespace but is listed under ZellDebugExtensions.
[[maybe_unused]] const int s_Registered[] = {
    HiddenMenuExtensions::RegisterRect({Kind::Utility, 100}, "Zell::Utility::ZellDebugExtensions",
                                       "AddDebugToggleToHiddenMenu", &AddDebugToggleToHiddenMenu),
    HiddenMenuExtensions::RegisterRect({Kind::Utility, 0}, "Zell::Audio::AudioControllerBase",
                                       "AddMuteMusicToHiddenMenu",
                                       &Audio::AudioControllerBase::AddMuteMusicToHiddenMenu),
    HiddenMenuExtensions::RegisterRect({Kind::Utility, 0}, "Zell::AssetBundles::BundlesManager",
                                       "AddReloadBundlesToHiddenMenu",
                                       &AssetBundles::BundlesManager::AddReloadBundlesToHiddenMenu),
    HiddenMenuExtensions::RegisterRect({Kind::Utility, 0}, "Zell::NativeNotifications",
                                       "AddTestButtonToHiddenMenu", &AddTestButtonToHiddenMenu),
    HiddenMenuExtensions::RegisterBuildInfo({Kind::BuildInfo, 0}, "Zell::NativeNotifications",
                                            "AddActiveNotificationInfoToHiddenMenu",
                                            &NativeNotifications::AddActiveNotificationInfoToHiddenMenu),
    HiddenMenuExtensions::RegisterBuildInfo({Kind::BuildInfo, 0}, "RateMePlugin::RataMeBaseOffer",
                                            "AddRateMeInfoToHiddenMenu",
                                            &RateMePlugin::RataMeBaseOffer::AddRateMeInfoToHiddenMenu),
};

}  // namespace
}  // namespace Zell::Utility
