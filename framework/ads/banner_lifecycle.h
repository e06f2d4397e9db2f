#pragma once
// Where and when the small banner shows: the scene's rules, requests that
// force it until the scene ends, hidden while the screen fades for a scene
// change, and under every other ordered view (lowest order).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/services/ads.h"
#include "framework/scenes/fade_callback_receiver.h"
#include "framework/ui/ordered_views.h"

namespace Zell::ADS::Core {

class BaseBannerLifecycle : public IFadeCallbackReceiver,
                            public IOrderedView,
                            public std::enable_shared_from_this<BaseBannerLifecycle> {
public:
    using BannerPosition = engine::ads::BannerPosition;

    static constexpr uint8_t byScene = 0;
    static constexpr uint8_t forcedVisible = 1;
    static constexpr uint8_t forcedHidden = 2;

    // Makes `fresh` the advert manager's lifecycle, taking over the state of `previous`.
    static void Install(const std::shared_ptr<BaseBannerLifecycle>& fresh,
                        const std::shared_ptr<BaseBannerLifecycle>& previous);

    void OnScreenBeganToGetDark() override;
    void OnScreenBecameFullyVisible() override;
    void OnVisibilityChanged(bool visible) override;
    virtual bool IsVisibleOnScene(const std::string& sceneName);
    virtual int GetVisibleOrder();
    virtual BannerPosition GetPositionOnScene(const std::string& sceneName);
    // Undefined: hidden during the fade.
    virtual BannerPosition GetPositionOnScreenFade();
    virtual void OnPositionChanged(BannerPosition position);

    void Hide();
    void Show();
    void SetPositionInternal(BannerPosition position);
    void RefreshForCurrentScene();
    bool IsVisible() const { return visibleNow; }
    void RestoreImpression();

    bool IsVisible(const std::string& sceneName);
    BannerPosition GetPosition(const std::string& sceneName);
    bool IsAllowedToShow();

    // Lifecycles of one class count as one.
    bool operator==(const BaseBannerLifecycle& other) const;
    size_t Hash() const;

    uint8_t visibleByAPI = byScene;
    BannerPosition positionByAPI = BannerPosition::Undefined;
    bool visibleNow = false;
    bool shouldVisible = false;
    bool screenIsFaded = false;

protected:
    void SetPositionNative(BannerPosition position);
    void ShowInternal();
    void HideInternal();
};

// The framework's default: every scene but the start-up one, bottom centre.
class SmallBannerAdLifecycle : public BaseBannerLifecycle {};

}  // namespace Zell::ADS::Core

namespace Zell::ADS {

// The game's rules: no banner on a list of scenes, another corner on two.
class SmallBannerLifecycle : public Core::SmallBannerAdLifecycle {
public:
    SmallBannerLifecycle();
    bool IsVisibleOnScene(const std::string& sceneName) override;
    BannerPosition GetPositionOnScene(const std::string& sceneName) override;
    // Start-up after the first scene: replaces the default lifecycle.
    static void Init();

    std::set<std::string> not_allowed_scenes;
    std::map<std::string, BannerPosition> position_override_scenes;
};

}  // namespace Zell::ADS
