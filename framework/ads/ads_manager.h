#pragma once
// The facade over the advert SDK: builds its manager a few seconds after
// start, shows full-screen adverts under one set of rules, keeps the shared
// full-screen flag true exactly while one is on screen, and turns the SDK's
// callbacks into safe events on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/services/ads.h"
#include "framework/ads/ads_interop.h"
#include "framework/core/safe_event.h"

namespace Zell {

namespace ADS::Core {
class BaseBannerLifecycle;
}

class AdsManager {
public:
    using AdType = engine::ads::AdType;
    using BannerPosition = engine::ads::BannerPosition;
    using Event = SafeEvent<engine::Action<>>;
    using InitListener = engine::Action<engine::ads::InitialConfiguration&>;

    static constexpr const char* last_network_key = "LastActiveNetwork";

    // Showing. A refused interstitial still reports its close on the next frame.
    static void ShowInterstitial();
    // False when refused; the refusal arrives as a rewarded failure on the next frame.
    static bool ShowRewardedVideoAd();
    static bool ShowInternal(AdType type, const std::shared_ptr<engine::ads::Manager>& manager);

    // Queries.
    static bool IsAdReady(AdType type);
    static bool IsRewardedReady();
    static bool IsAdsEnabled(ADS::AdTypeFlags types);
    static std::string GetInfoLastActiveAd(AdType type);
    static bool GetBannerVisible();
    static BannerPosition GetAdPos();
    static engine::Vector2 GetBannerSizeInPX();

    // Banner control, through the banner lifecycle.
    static void HideSmallBanner();
    static void ShowSmallBanner();
    static void RefreshSmallBannerForCurrentScene();
    static void SetBannerPosition(BannerPosition position);
    static void SetBannerActiveInternal(bool active);

    static void ResetLastInterstitialTime();

    // A listener added after the manager exists hears a fresh completion of its own.
    static void AddOnAdNetworkInitialized(const InitListener& listener);
    static void RemoveOnAdNetworkInitialized(const InitListener& listener);

    static Event& OnBannerShown();
    static Event& OnBannerHidden();
    static Event& OnInterstitialShown();
    static Event& OnInterstitialClosed();
    static Event& OnRewardedShown();
    static Event& OnRewardedComplete();
    static Event& OnRewardedClosed();

    static std::shared_ptr<engine::ads::Manager> current();
    static std::shared_ptr<engine::ads::BannerView> bannerView();
    // Made as the default lifecycle on first use; a newer lifecycle replaces it.
    static std::shared_ptr<ADS::Core::BaseBannerLifecycle> bannerLifecycle();
    static void SetBannerLifecycle(std::shared_ptr<ADS::Core::BaseBannerLifecycle> lifecycle);
    // 0 until chosen.
    static engine::ads::BannerSize bannerSize();
    static void SetBannerSize(engine::ads::BannerSize size);

    // Start-up after the first scene: the manager is built 5 s later in game time.
    static void AwakeManager();
    static void CreateManager();

    // SDK callbacks, on the main thread.
    static void CallbackInterstitialClosed();
    static void CallbackInterstitialFail(const std::string& error);
    static void CallbackRewardCompleted();
    static void CallbackRewardFail(const std::string& error);
    static void CallbackRewardClosed();
    static void CallbackSaveImpression(AdType type, const engine::ads::Impression& impression);
    static void CallbackBannerImpression(const engine::ads::Impression& impression);
    static void CallbackBannerFail(const engine::ads::AdError& error);
    static void CallMuteSoundsChanged(bool mute);

    // "Banner", "Interstitial", "Rewarded".
    static std::string TypeName(AdType type);
};

}  // namespace Zell
