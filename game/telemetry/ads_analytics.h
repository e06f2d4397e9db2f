/*
 * Declares a component that keeps one load count and one loaded flag for each of banner,
 * interstitial and rewarded adverts. The handlers are private and are reached only through the
 * subscriptions that Attach makes and undoes.
 */
#pragma once
// Counts how adverts load, show and close in this start and reports the
// revenue of each impression; the SDK's events are handled on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/services/ads.h"

namespace Game::Scripts::Metrics {

class AdsAnalytics : public engine::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;

    // These counts rise by one per successful load and are not reset when the component is
    // disabled, so numbering goes on after it is enabled again.
    int _bannerNumber = 0;
    int _rewardNumber = 0;
    int _interNumber = 0;
    // Whether the current banner load has already been reported as shown; each new load clears it.
    bool _isShowBanner = false;
    bool _isLoadedBanner = false;
    bool _isLoadedReward = false;
    bool _isLoadedInter = false;
    // Empty until the ad network has reported in; kept through disabling, which lets OnEnable skip
    // the wait.
    std::shared_ptr<engine::ads::Manager> _manager;
    std::shared_ptr<engine::ads::BannerView> _adView;

private:
    void OnAdsInitialized(engine::ads::InitialConfiguration& config);
    void OnRemoteLoadingDone();
    void Attach(bool on);
    static void Report(const std::string& key, const std::string& value);

    void OnBannerFailed(const engine::ads::AdError& error);
    void OnBannerLoaded();
    void OnBannerShown();
    void OnInterstitialFailed(const engine::ads::AdError& error);
    void OnInterstitialLoaded();
    void OnInterstitialShown();
    void OnInterstitialClosed();
    void OnRewardedFailed(const engine::ads::AdError& error);
    void OnRewardedLoaded();
    void OnRewardedShown();
    void OnRewardedClosed();
    void OnBannerImpression(const engine::ads::Impression& impression);
    void OnIterstitialImpression(const engine::ads::Impression& impression);
    void OnRewardImpression(const engine::ads::Impression& impression);

    // Tells Attach whether the handlers are in place, so they are neither added nor removed twice.
    bool m_Attached = false;
};

}  // namespace Game::Scripts::Metrics
