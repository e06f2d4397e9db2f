/*
 * Hides the small ad banner when the component is enabled, provided its start flag and the flag
 * for the running platform both ask for it; the two static calls let other code show or hide it
 * without an instance.
 */
#include "game/telemetry/small_banner_manager.h"

#include "engine/app/app.h"
#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "framework/ads/ads_manager.h"

ENGINE_COMPONENT(SmallBannerManager, "SmallBannerManager");

void SmallBannerManager::DisableBanner() {
    Zell::AdsManager::HideSmallBanner();
}

void SmallBannerManager::ShowBanner() {
    Zell::AdsManager::ShowSmallBanner();
}

void SmallBannerManager::Fields(engine::FieldVisitor& v) {
    v("HideBannerOn_iOS", HideBannerOn_iOS);
    v("HideBannerOn_Android", HideBannerOn_Android);
    v("HideBannerOnStart", HideBannerOnStart);
}

void SmallBannerManager::OnEnable() {
    // With the default flags an iPhone hides the banner, while other platforms leave its state
    // untouched.
    if (!HideBannerOnStart) return;
    // The iOS switch belongs to iOS builds only; every other platform follows the Android one.
    const bool hide = engine::App::Platform() == engine::RuntimePlatform::IPhone ? HideBannerOn_iOS
                                                                                  : HideBannerOn_Android;
    if (hide) DisableBanner();
}
