#include "framework/ads/banner_lifecycle.h"

#include <limits>
#include <typeinfo>

#include "engine/platform/app.h"
#include "engine/reflect/enum_info.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "framework/ads/ads_manager.h"
#include "framework/core/awake_static.h"
#include "framework/core/zell_debug.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/scenes/scenes.h"
#include "framework/scenes/service_fade.h"

namespace Zell::ADS::Core {

namespace {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

void Log(const std::string& message) {
    ZellDebugExtensions::Log(ZellDebug::ADS, message);
}

const char* PositionName(engine::ads::BannerPosition position) {
    static const char* const names[] = {"TopCenter",    "TopLeft",    "TopRight",    "BottomCenter", "BottomLeft",
                                        "BottomRight",  "MiddleCenter", "MiddleLeft", "MiddleRight",  "Undefined"};
    const int i = static_cast<int>(position);
    return i >= 0 && i <= 9 ? names[i] : "Undefined";
}

std::string ActiveSceneName() {
    const engine::Scene scene = engine::SceneManager::ActiveScene();
    return scene.IsValid() ? scene.Name() : std::string();
}

}  // namespace

void BaseBannerLifecycle::Install(const std::shared_ptr<BaseBannerLifecycle>& fresh,
                                  const std::shared_ptr<BaseBannerLifecycle>& previous) {
    if (!fresh) return;
    fresh->positionByAPI = BannerPosition::Undefined;
    if (previous) {
        ServiceFade::RemoveReceiver(previous.get());
        fresh->visibleNow = previous->visibleNow;
        fresh->shouldVisible = previous->shouldVisible;
        fresh->visibleByAPI = previous->visibleByAPI;
        fresh->positionByAPI = previous->positionByAPI;
        // The old one leaves the ordered views; the new one stands in its place.
        OrderedViewsManager::RemoveView(previous.get());
    }
    AdsManager::SetBannerLifecycle(fresh);
    ServiceFade::AddReceiver(fresh);
    if (fresh->shouldVisible && fresh->IsAllowedToShow())
        OrderedViewsManager::AddView(fresh.get(), fresh->GetVisibleOrder());
}

bool BaseBannerLifecycle::operator==(const BaseBannerLifecycle& other) const {
    return typeid(*this) == typeid(other);
}

size_t BaseBannerLifecycle::Hash() const {
    return typeid(*this).hash_code();
}

bool BaseBannerLifecycle::IsVisibleOnScene(const std::string&) {
    return true;
}

int BaseBannerLifecycle::GetVisibleOrder() {
    return std::numeric_limits<int32_t>::min();
}

BaseBannerLifecycle::BannerPosition BaseBannerLifecycle::GetPositionOnScene(const std::string&) {
    return BannerPosition::BottomCenter;
}

BaseBannerLifecycle::BannerPosition BaseBannerLifecycle::GetPositionOnScreenFade() {
    return BannerPosition::Undefined;
}

void BaseBannerLifecycle::OnPositionChanged(BannerPosition) {}

// ---- forcing ----

void BaseBannerLifecycle::Hide() {
    visibleByAPI = forcedHidden;
    Log("Force hide banner until end of scene");
    if (!screenIsFaded) HideInternal();
}

void BaseBannerLifecycle::Show() {
    visibleByAPI = forcedVisible;
    Log("Force show banner until end of scene");
    if (!screenIsFaded) ShowInternal();
}

void BaseBannerLifecycle::SetPositionInternal(BannerPosition position) {
    positionByAPI = position;
    Log(std::string("Force change banner position to ") + PositionName(position) + " until end of scene");
    if (!screenIsFaded) SetPositionNative(position);
}

void BaseBannerLifecycle::RefreshForCurrentScene() {
    visibleByAPI = byScene;
    positionByAPI = BannerPosition::Undefined;
    RestoreImpression();
}

// ---- internal steps ----

bool BaseBannerLifecycle::IsVisible(const std::string& sceneName) {
    if (visibleByAPI == forcedVisible) return true;
    if (visibleByAPI == forcedHidden) {
        Log("Banner not visible: lifecycle is overridden until end of scene.");
        return false;
    }
    if (sceneName != SceneManagement::SceneLoaderBase::zero_scene && IsVisibleOnScene(sceneName)) return true;
    Log("Banner not visible: Scene " + sceneName + " in lifecycle black list");
    return false;
}

BaseBannerLifecycle::BannerPosition BaseBannerLifecycle::GetPosition(const std::string& sceneName) {
    if (positionByAPI != BannerPosition::Undefined) return positionByAPI;
    if (sceneName.empty()) return AdsManager::GetAdPos();
    return GetPositionOnScene(sceneName);
}

void BaseBannerLifecycle::SetPositionNative(BannerPosition position) {
    if (auto view = AdsManager::bannerView()) view->SetPosition(position);
    try {
        OnPositionChanged(position);
    } catch (const std::exception& e) {
        ZellDebugExtensions::Exception(ZellDebug::ADS, "On position changed", e);
    }
}

void BaseBannerLifecycle::ShowInternal() {
    shouldVisible = true;
    if (IsAllowedToShow()) OrderedViewsManager::AddView(this, GetVisibleOrder());
}

void BaseBannerLifecycle::HideInternal() {
    visibleNow = false;
    shouldVisible = false;
    OrderedViewsManager::RemoveView(this);
    AdsManager::SetBannerActiveInternal(false);
}

bool BaseBannerLifecycle::IsAllowedToShow() {
    const auto current = AdsManager::bannerLifecycle();
    if (!current) {
        ZellDebugExtensions::Warning(ZellDebug::ADS, "Banner not visible: Banner Lifecycle not found");
        return false;
    }
    if (current.get() != this) return false;
    if (!engine::App::IsMobilePlatform() && !engine::App::IsEditor()) {
        Log("Banner not visible: current runtime platform not supported!");
        return false;
    }
    if (!AdsManager::bannerView()) {
        Log("Banner not visible: the SDK's banner view is not created yet");
        return false;
    }
    if (engine::ads::BannerComponent::Instance()) {
        Log("Banner not visible: found the SDK's own banner object on the scene");
        return false;
    }
    if (!AdsManager::IsAdsEnabled(AdTypeFlags::Small)) {
        Log("Banner not visible: the SDK manager is disabled");
        return false;
    }
    return true;
}

void BaseBannerLifecycle::RestoreImpression() {
    if (screenIsFaded) return;
    const std::string name = ActiveSceneName();
    if (!IsVisible(name)) {
        HideInternal();
        return;
    }
    const BannerPosition position = GetPosition(name);
    Log(std::string("Banner can be visible with position ") + PositionName(position));
    SetPositionNative(position);
    ShowInternal();
}

// ---- callbacks ----

void BaseBannerLifecycle::OnScreenBeganToGetDark() {
    visibleByAPI = byScene;
    screenIsFaded = true;
    positionByAPI = BannerPosition::Undefined;
    const BannerPosition during = GetPositionOnScreenFade();
    if (during == BannerPosition::Undefined) {
        Log("Banner Hidden on screen began to get dark");
        HideInternal();
        return;
    }
    if (!IsAllowedToShow()) return;
    if (auto view = AdsManager::bannerView()) view->SetPosition(during);
    AdsManager::SetBannerActiveInternal(true);
}

void BaseBannerLifecycle::OnScreenBecameFullyVisible() {
    screenIsFaded = false;
    RestoreImpression();
}

void BaseBannerLifecycle::OnVisibilityChanged(bool visible) {
    if (!shouldVisible || visible == visibleNow) return;
    if (!AdsManager::bannerView()) {
        ZellDebugExtensions::Warning(ZellDebug::ADS,
                                     "Banner requested, but the SDK's banner view is not created yet");
        return;
    }
    visibleNow = visible;
    Log(visible ? "Banner view is asked to show" : "Banner not visible: found view with higher order");
    AdsManager::SetBannerActiveInternal(visible);
}

}  // namespace Zell::ADS::Core

namespace Zell::ADS {

SmallBannerLifecycle::SmallBannerLifecycle() {
    for (Scenes scene :
         {Scenes::RateMeScene, Scenes::HomeADSBox, Scenes::DebugScene, Scenes::MotherKitchenDream, Scenes::Fairy,
          Scenes::DadGolf, Scenes::GrandPaDrawGolf, Scenes::GrandMaCollectFruits, Scenes::GrandmotherChineseLantern,
          Scenes::MomCatchingFlowers, Scenes::MotherKitchenRoomQuest, Scenes::GrandDadCosmonaut,
          Scenes::GrandDadDrawPicture, Scenes::FunRunner, Scenes::FatherLivingRoomTeaCeremony, Scenes::MotherPhoto,
          Scenes::MotherKitchenRoomCooking, Scenes::TapFireworks, Scenes::GrandMaKitchenDream, Scenes::TapBalloon,
          Scenes::GrandDadFireworks, Scenes::MainMenu, Scenes::Map, Scenes::TapFruits, Scenes::TapBathRoom,
          Scenes::TibbyAttractionsMap, Scenes::GrandMaCollectBeads, Scenes::DadBinoculars,
          Scenes::TibbyAttractions})
        not_allowed_scenes.insert(SceneName(scene));
    position_override_scenes[SceneName(Scenes::TapWash)] = BannerPosition::BottomLeft;
    position_override_scenes[SceneName(Scenes::ZinnieSurpriseBox)] = BannerPosition::BottomRight;
}

bool SmallBannerLifecycle::IsVisibleOnScene(const std::string& sceneName) {
    if (not_allowed_scenes.count(sceneName)) return false;
    return SmallBannerAdLifecycle::IsVisibleOnScene(sceneName);
}

SmallBannerLifecycle::BannerPosition SmallBannerLifecycle::GetPositionOnScene(const std::string& sceneName) {
    if (auto it = position_override_scenes.find(sceneName); it != position_override_scenes.end())
        return it->second;
    return SmallBannerAdLifecycle::GetPositionOnScene(sceneName);
}

void SmallBannerLifecycle::Init() {
    AwakeStatic::Done<SmallBannerLifecycle>();
    BaseBannerLifecycle::Install(std::make_shared<SmallBannerLifecycle>(), AdsManager::bannerLifecycle());
}

ENGINE_STARTUP(AfterFirstScene, "Zell::ADS::SmallBannerLifecycle", &SmallBannerLifecycle::Init);

}  // namespace Zell::ADS
