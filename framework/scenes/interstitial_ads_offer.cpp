/*
 * Collects the names of four scenes into the set ScenesList returns and registers the offer with
 * the scene system.
 */
#include "framework/scenes/interstitial_ads_offer.h"

#include "framework/scenes/scenes.h"

namespace Zell::SceneManagement {

InterstitialAdsOffer::InterstitialAdsOffer() {
    for (Scenes scene : {Scenes::MainMenu, Scenes::RateMeScene, Scenes::HomeADSBox, Scenes::Map})
        not_allowed_interstitial.insert(SceneName(scene));
}

ZELL_INITIALIZE_SCENE_OFFER(InterstitialAdsOffer);

}  // namespace Zell::SceneManagement
