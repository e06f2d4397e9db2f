#pragma once
// Advert state shared between the advert manager and the rest of the framework
// (audio, scene loader, ordered views, pause), so they need not know the manager.
#include "engine/events/action.h"
#include "engine/reflect/enum_info.h"
#include "framework/core/safe_event.h"

namespace Zell::ADS {

ENGINE_FLAGS(AdTypeFlags, (None, 0), (Small, 1), (Interstitial, 2), (Rewarded, 4), (AppOpen, 8),
             (Everything, 15))

namespace Core {

class AdsInterop {
public:
    using Handler = engine::Action<bool>;

    // Stores the supported set; the enabled set follows it. Returns the enabled set.
    static AdTypeFlags InitAndGetAd(AdTypeFlags supportedAds);

    static AdTypeFlags supportedAds();
    static AdTypeFlags enabledAds();

    static bool muteSounds();
    // Raises OnMuteSoundsChanged only when the value changes.
    static void SetMuteSounds(bool value);

    static bool isFullscreenAdVisible();
    // Raises OnFullscreenAdVisibilityChanged on every write, also an unchanged one.
    static void SetIsFullscreenAdVisible(bool value);

    static bool isChildrenAudience();
    static void SetIsChildrenAudience(bool value);

    static void AddOnMuteSoundsChanged(const Handler& handler);
    static void RemoveOnMuteSoundsChanged(const Handler& handler);
    static void AddOnFullscreenAdVisibilityChanged(const Handler& handler);
    static void RemoveOnFullscreenAdVisibilityChanged(const Handler& handler);
};

}  // namespace Core
}  // namespace Zell::ADS
