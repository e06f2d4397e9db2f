#pragma once
// Small components over the declared bundles: progress of a download, a
// sprite taken from a bundle, the button that reloads all bundles, and the
// language button's download widget. Each removes itself when bundles are off.
#include <string>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"
#include "framework/bundles/managed_bundle.h"
#include "framework/localization/languages.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace Zell::Localization {
class LangButton;
}

namespace Zell::AssetBundles {

class BundleBehaviour : public engine::Behaviour {
public:
    void Awake() override;
    virtual void Init() {}

protected:
    // Set once the component has asked for its removal.
    bool removed = false;
    // The declared bundle of that index; none (and the component gone) outside them.
    ManagedBundle::Ptr TakeBundle(int index);
};

class BundleLoadingProgress : public BundleBehaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Init() override;
    void Update() override;
    virtual void OnDone() {}

    int bundle = 0;
    engine::Ref<engine::ui::Image> progress;
    engine::Ref<engine::ui::Text> percent;
    ManagedBundle::Ptr managedBundle;
    float lastValue = 0;

    // The percent text of a progress value.
    static std::string PercentText(float value);
};

class ImageFromBundle : public BundleBehaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Refresh();

    std::string sprite_name;
    int bundle = 0;

private:
    void OnLanguageLoaded(Languages::Language);
    bool m_Subscribed = false;
};

class UpdateAssetBundlesButton : public BundleBehaviour, public engine::ui::IPointerClick {
public:
    void Init() override { valid = true; }
    void OnPointerClick(engine::ui::PointerEvent& e) override;

    bool valid = false;
};

class LanguageBundleProgress : public BundleLoadingProgress {
public:
    void Init() override;
    void Start() override;
    void OnDestroy() override;
    void OnDone() override;
    void OnTargetChanged(Languages::Language target);

    engine::Ref<Localization::LangButton> langButton;

private:
    bool m_Subscribed = false;
};

}  // namespace Zell::AssetBundles
