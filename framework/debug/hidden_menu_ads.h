#pragma once
// The hidden menu's advert block: SDK facts, show buttons, banner controls and
// live status per advert type. While it is open interstitials have no interval.
#include <array>
#include <memory>
#include <string>

#include "engine/services/ads.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/canvas_constructor.h"

namespace Zell::ADS {

class HiddenMenuAdsExtension : public CanvasConstructor,
                               public std::enable_shared_from_this<HiddenMenuAdsExtension> {
public:
    using AdType = engine::ads::AdType;

    struct AdFormat {
        AdType type = AdType::Banner;
        bool completeCalled = false;
        engine::Ref<engine::ui::Text> adReadyInfo;
        engine::Ref<engine::ui::Text> adStatus;
        engine::Ref<engine::ui::InputField> lastAdNetwork;

        void OnLoaded();
        void OnLoadFailed(const engine::ads::AdError& error);
        void OnShown();
        void OnBannerImpression(const engine::ads::Impression& impression);
        void OnShowFailed(const std::string& error);
        void OnClick();
        void OnCompleted();
        void OnClosed();
        void UpdateLastNetwork(const std::string& network);
    };

    // Providers of the hidden menu.
    static void AddAdsInfo(std::string& info);
    static void AddDebugModeToggle(const engine::Ref<engine::RectTransform>& parent);
    static float OnCreateMenu(const engine::Ref<engine::RectTransform>& parent, float contentHeight);
    static void OnClosedMenu();

    static std::shared_ptr<HiddenMenuAdsExtension> instance;

    explicit HiddenMenuAdsExtension(const engine::Ref<engine::RectTransform>& parent);

    float OnCreateMenuInstance(const engine::Ref<engine::RectTransform>& parent, float y);
    void OnClosedInstance();

    void OnShowInterstitial();
    void OnFullScreenAdClosed();
    void OnShowRewarded();
    void OnToggledBanner(bool on);
    void ChangeBannerSide(bool toBotSide);
    void MoveBannerLeft();
    void MoveBannerCenter();
    void MoveBannerRight();
    void RefreshParentViewForBannerPosition(bool onBot);
    void OpenMediationDebugger(int index);
    void UpdateLastInfo(AdType type);

    engine::Ref<engine::RectTransform> contentRect;
    std::shared_ptr<engine::ads::Manager> adManager;
    engine::Ref<engine::ui::Toggle> bannerDownToggle;
    std::array<AdFormat, 3> adFormats;
    // Seconds; kept whole so a fractional interval comes back unchanged.
    float interstiitalInterval = 0;

private:
    void CreateFormatScope(AdType type, const engine::Ref<engine::RectTransform>& parent, float& y);
    void Subscribe();
    void Unsubscribe();
    // The menu window's own root: hidden under a full-screen advert, moved above the banner.
    engine::Ref<engine::RectTransform> MenuRoot() const;
    void ShowRoot(bool shown);

    engine::Ref<engine::RectTransform> m_MenuRoot;
    bool m_Subscribed = false;
};

}  // namespace Zell::ADS
