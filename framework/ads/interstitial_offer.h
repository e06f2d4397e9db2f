#pragma once
// The scene offer that shows an interstitial while a transition has darkened
// the screen; the transition goes on once the advert has closed.
#include <string>

#include "framework/scenes/scene_offer.h"

namespace Zell::ADS::Core {

class InterstitialAdsBaseOffer : public ISceneOffer {
public:
    bool IsEmpty() override { return false; }
    bool IsValid() override { return true; }
    int32_t priority() override { return -300; }
    bool type() override { return true; }
    std::string OfferScene() override { return {}; }
    // The scenes after which no interstitial is shown.
    SceneNames ScenesList() override = 0;
    OfferReply TryShow(const std::string& currentScene, const std::string& targetScene) override;
    virtual bool CanBeShown(const std::string& currentScene);
    bool CanBeShown(const std::string& currentScene, const std::string& targetScene) override;

protected:
    virtual void OnShow(const std::string& currentScene);
};

}  // namespace Zell::ADS::Core
