#include "framework/ads/interstitial_offer.h"

#include "framework/ads/ads_manager.h"
#include "framework/scenes/scene_loader_base.h"

namespace Zell::ADS::Core {

bool InterstitialAdsBaseOffer::CanBeShown(const std::string& currentScene) {
    if (currentScene == SceneManagement::SceneLoaderBase::zero_scene) return false;
    if (ScenesList().count(currentScene)) return false;
    return AdsManager::IsAdReady(engine::ads::AdType::Interstitial);
}

bool InterstitialAdsBaseOffer::CanBeShown(const std::string& currentScene, const std::string&) {
    return CanBeShown(currentScene);
}

OfferReply InterstitialAdsBaseOffer::TryShow(const std::string& currentScene, const std::string&) {
    // A visible advert counts as shown: the transition then waits for that one.
    if (!AdsManager::ShowInternal(engine::ads::AdType::Interstitial, AdsManager::current()))
        return OfferReply::Skipped;
    OnShow(currentScene);
    return OfferReply::ShowWithAds;
}

void InterstitialAdsBaseOffer::OnShow(const std::string&) {}

}  // namespace Zell::ADS::Core
