#include "framework/ads/banner_widgets.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/screen.h"
#include "framework/ads/ads_manager.h"
#include "framework/core/get_screen.h"

namespace Zell::ADS::Core {

namespace {
engine::Action<> Updater(BannerListener* self) {
    return engine::Action<>(self, &BannerListener::UpdateBannerPanel);
}
}  // namespace

void BannerListener::OnEnable() {
    UpdateBannerPanel();
    AdsManager::OnBannerShown() += Updater(this);
    AdsManager::OnBannerHidden() += Updater(this);
}

void BannerListener::OnDisable() {
    AdsManager::OnBannerShown() -= Updater(this);
    AdsManager::OnBannerHidden() -= Updater(this);
}

void BannerListener::UpdateBannerPanel() {
    if (AdsManager::GetBannerVisible())
        BannerUpdated(AdsManager::GetBannerSizeInPX(), GetAnchor(AdsManager::GetAdPos()));
    else
        BannerUpdated({0, 0}, {0.5f, 0});
}

engine::Vector2 BannerListener::GetAnchor(engine::ads::BannerPosition position) {
    using P = engine::ads::BannerPosition;
    switch (position) {
        case P::TopCenter:
            return {0.5f, 1};
        case P::TopLeft:
            return {0, 1};
        case P::TopRight:
            return {1, 1};
        case P::BottomCenter:
            return {0.5f, 0};
        case P::BottomLeft:
            return {0, 0};
        case P::BottomRight:
            return {1, 0};
        default:
            return {0, 0};
    }
}

void BannerPannelCollider::Fields(engine::FieldVisitor& v) {
    v("margin", margin);
    v("collider2d", collider2d);
    v("mainCamera", mainCamera);
}

void BannerPannelCollider::Awake() {
    collider2d = GetSceneObject().GetComponent<engine::physics2d::BoxCollider>();
    mainCamera = GetScreen::FindCamera();
}

void BannerPannelCollider::BannerUpdated(engine::Vector2 size, engine::Vector2 anchor) {
    if (!collider2d) return;
    float w = 0, h = 0;
    engine::Vector3 anchorWorld{0, 0, 0};
    if (mainCamera) {
        const engine::Vector3 corner = mainCamera->ScreenToWorldPoint({size.x, size.y, 0});
        const engine::Vector3 origin = mainCamera->ScreenToWorldPoint({0, 0, 0});
        w = corner.x - origin.x;
        h = corner.y - origin.y;
        anchorWorld = mainCamera->ScreenToWorldPoint(
            {anchor.x * engine::Screen::Width(), anchor.y * engine::Screen::Height(), 0});
    }
    collider2d->SetSize({w + h * margin, h + h * margin});
    collider2d->SetOffset({(1 - 2 * anchor.x) * w / 2, (1 - 2 * anchor.y) * h / 2});
    GetTransform().SetPosition({anchorWorld.x, anchorWorld.y, 0});
}

ENGINE_COMPONENT(BannerListener, "Zell::ADS::Core::BannerListener");
ENGINE_COMPONENT(BannerPannelCollider, "Zell::ADS::Core::BannerPannelCollider");

}  // namespace Zell::ADS::Core
