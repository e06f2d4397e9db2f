#pragma once
// Offers that only keep the screen awake during some scenes.
#include "framework/scenes/scene_offer.h"

namespace Zell::SceneManagement {

class SleeplessSceneBaseOffer : public ISceneOffer {
public:
    // Never-sleep offers switch the screen's sleep off here and are never registered.
    bool IsEmpty() override;
    bool IsValid() override;
    int32_t priority() override { return 80; }
    OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
    bool CanBeShown(const std::string&, const std::string&) override { return false; }
    std::string OfferScene() override { return {}; }
    bool type() override { return false; }

    virtual bool IsNeverSleepScreen() { return false; }
    virtual bool IsNotSleep(const std::string& target_scene);

    // Never sleep for true, 60 seconds for false.
    static void SetNeverSleep(bool never);
    static void SetSleepTimeout(bool never);
};

// The game's offer: the screen never dims by itself while the game runs.
class SleeplessSceneOffer : public SleeplessSceneBaseOffer {
public:
    SceneNames ScenesList() override { return slepless_scenes; }
    bool IsNeverSleepScreen() override { return true; }

    SceneNames slepless_scenes;
};

}  // namespace Zell::SceneManagement
