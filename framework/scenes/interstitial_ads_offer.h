#pragma once
// The game's interstitial offer: none after leaving the menu, the map and the
// advert and rate-me scenes.
#include "framework/ads/interstitial_offer.h"

namespace Zell::SceneManagement {

class InterstitialAdsOffer : public ADS::Core::InterstitialAdsBaseOffer {
public:
    InterstitialAdsOffer();
    SceneNames ScenesList() override { return not_allowed_interstitial; }

    SceneNames not_allowed_interstitial;
};

}  // namespace Zell::SceneManagement
