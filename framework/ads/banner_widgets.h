#pragma once
// Scene components that follow the small banner: a listener told its size
// and anchor, and a 2D box collider kept over the banner's area.
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "engine/services/ads.h"

namespace Zell::ADS::Core {

class BannerListener : public engine::Behaviour {
public:
    // Size in screen pixels; the anchor in screen fractions.
    virtual void BannerUpdated(engine::Vector2 size, engine::Vector2 anchor) {
        (void)size;
        (void)anchor;
    }
    void OnEnable() override;
    void OnDisable() override;

    void UpdateBannerPanel();
    static engine::Vector2 GetAnchor(engine::ads::BannerPosition position);
};

class BannerPannelCollider : public BannerListener {
public:
    void Awake() override;
    void BannerUpdated(engine::Vector2 size, engine::Vector2 anchor) override;
    void Fields(engine::FieldVisitor& v) override;

    // A share of the banner's height added around it.
    float margin = 0.2f;
    engine::Ref<engine::physics2d::BoxCollider> collider2d;
    engine::Ref<engine::Camera> mainCamera;
};

}  // namespace Zell::ADS::Core
