#pragma once
// Lets a scene keep the bottom banner away (a quiet scene) and lets the rides
// bring it back while they run; either holds until the scene ends.
#include "engine/core/component.h"

class SmallBannerManager : public engine::Behaviour {
public:
    static void DisableBanner();
    static void ShowBanner();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    bool HideBannerOn_iOS = true;
    bool HideBannerOn_Android = false;
    bool HideBannerOnStart = true;
};
