/*
 * Connects scene objects to downloadable bundles by showing load progress, placing bundle sprites
 * and offering a reload button. The shared base checks on awake whether bundles are allowed, and
 * then either runs the derived setup or destroys the component. Progress is polled every update
 * and finishes through a virtual hook one frame after it reaches 1. The sprite and language
 * widgets also follow localization events, so each keeps a subscribed flag that pairs adding with
 * removing.
 */
#include "framework/bundles/bundle_components.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/bundles/localization_bundles.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/localized_lang.h"

namespace Zell::AssetBundles {

void BundleBehaviour::Awake() {
    if (!ZellSettings::AllowedAssetBundles()) {
        // Destruction is requested, but other callbacks may still arrive, so the flag lets them
        // leave early; the sprite component checks it on enable.
        removed = true;
        engine::Destroy(*this);
        return;
    }
    Init();
}

ManagedBundle::Ptr BundleBehaviour::TakeBundle(int index) {
    auto managed = BundlesManager::GetBundle(index);
    // The flag keeps a second failed lookup from asking for destruction again. Callers must still
    // handle the null result.
    if (!managed && !removed) {
        removed = true;
        engine::Destroy(*this);
    }
    return managed;
}

void BundleLoadingProgress::Fields(engine::FieldVisitor& v) {
    v("bundle", bundle);
    v("progress", progress);
    v("percent", percent);
}

void BundleLoadingProgress::Init() {
    managedBundle = TakeBundle(bundle);
}

// Rounds down, so 0.756 gives "75%" and 0.999 gives "99%", never an early "100%". From 1 upwards
// the text is a single space, which blanks the label.
std::string BundleLoadingProgress::PercentText(float value) {
    if (value >= 1.0f) return " ";
    return std::to_string(static_cast<int>(std::floor(value * 100.0f))) + "%";
}

void BundleLoadingProgress::Update() {
    if (!managedBundle) return;
    const float value = managedBundle->progress();
    // Only changes are handled, so a bundle resting at 1 does not queue the finish again. As the
    // last value starts at 0, a progress of 0 writes nothing at first.
    if (value == lastValue) return;
    if (progress) progress->SetFillAmount(value);
    if (percent) percent->SetText(PercentText(value));
    // The pointer names the base method, but the call is virtual and reaches the language widget's
    // override.
    if (value >= 1.0f) NextFrameCall::Add(engine::Action<>(this, &BundleLoadingProgress::OnDone));
    lastValue = value;
}

void ImageFromBundle::Fields(engine::FieldVisitor& v) {
    v("sprite_name", sprite_name);
    v("bundle", bundle);
}

void ImageFromBundle::OnEnable() {
    if (removed) return;
    auto managed = TakeBundle(bundle);
    if (!managed) return;
    Refresh();
    // Sprites of a localized bundle can differ by language, so they are fetched again after each
    // language load. The flag prevents a double subscription, and disabling undoes it.
    if (managed->localized && !m_Subscribed) {
        LocalizationManager::AddOnLanguageLoaded({this, &ImageFromBundle::OnLanguageLoaded});
        m_Subscribed = true;
    }
}

void ImageFromBundle::OnDisable() {
    if (!m_Subscribed) return;
    LocalizationManager::RemoveOnLanguageLoaded({this, &ImageFromBundle::OnLanguageLoaded});
    m_Subscribed = false;
}

void ImageFromBundle::OnLanguageLoaded(Languages::Language) {
    Refresh();
}

// Looks the bundle up anew each time. If the bundle, the image or the asset is missing, the sprite
// shown before stays.
void ImageFromBundle::Refresh() {
    auto managed = BundlesManager::GetBundle(bundle);
    auto image = GetSceneObject().GetComponent<engine::ui::Image>();
    engine::Ref<engine::Sprite> sprite;
    if (managed && image && managed->TryLoadAsset(sprite_name, sprite)) image->SetSprite(sprite);
}

void UpdateAssetBundlesButton::OnPointerClick(engine::ui::PointerEvent&) {
    // Accepts one click per setup: only Init sets the flag, so further clicks do nothing, and
    // neither does a button whose bundles are off.
    if (!valid) return;
    valid = false;
    BundlesManager::UpdateAndReloadAllBundles();
}

void LanguageBundleProgress::Init() {
    BundleLoadingProgress::Init();
    if (!managedBundle) return;
    auto& object = GetSceneObject();
    langButton = object.GetComponent<Localization::LangButton>();
    // The button's own image is not the progress image.
    if (!progress) {
        for (auto& image : object.GetComponentsInChildren<engine::ui::Image>(true)) {
            if (&image->GetSceneObject() == &object) continue;
            progress = image;
            // An image found by this search starts hidden and is shown when a language becomes the
            // target; one assigned in the fields is left as it is.
            progress->GetSceneObject().SetActive(false);
            break;
        }
    }
    if (!percent) {
        for (auto& text : object.GetComponentsInChildren<engine::ui::Text>(true)) {
            if (&text->GetSceneObject() == &object) continue;
            percent = text;
            break;
        }
    }
}

void LanguageBundleProgress::Start() {
    // The target event exists only on the bundle-backed storage; with another storage the cast
    // gives null and the widget never subscribes.
    auto storage = std::dynamic_pointer_cast<LocalizationBundles>(LocalizationManager::storage());
    if (!storage) return;
    storage->OnTargetChanged += {this, &LanguageBundleProgress::OnTargetChanged};
    m_Subscribed = true;
}

void LanguageBundleProgress::OnDestroy() {
    if (!m_Subscribed) return;
    if (auto storage = std::dynamic_pointer_cast<LocalizationBundles>(LocalizationManager::storage()))
        storage->OnTargetChanged -= {this, &LanguageBundleProgress::OnTargetChanged};
    m_Subscribed = false;
}

// Greys out the button's own image, shows the progress image with the target language's sprite,
// and enables the component so that its polling runs.
void LanguageBundleProgress::OnTargetChanged(Languages::Language target) {
    if (langButton) {
        if (auto image = langButton->GetButtonImage()) image->SetColor({0.5f, 0.5f, 0.5f, 1.0f});
    }
    if (progress) {
        progress->GetSceneObject().SetActive(true);
        if (langButton) progress->SetSprite(langButton->GetLangSprite(target));
    }
    SetEnabled(true);
}

// Undoes the target change: the button returns to full white and the progress image loses its
// sprite and is hidden.
void LanguageBundleProgress::OnDone() {
    if (langButton) {
        if (auto image = langButton->GetButtonImage()) image->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    }
    if (progress) {
        progress->SetSprite({});
        progress->GetSceneObject().SetActive(false);
    }
}

ENGINE_COMPONENT(BundleLoadingProgress, "Zell::AssetBundles::BundleLoadingProgress");
ENGINE_COMPONENT(ImageFromBundle, "Zell::AssetBundles::ImageFromBundle");
ENGINE_COMPONENT(UpdateAssetBundlesButton, "Zell::AssetBundles::UpdateAssetBundlesButton");
ENGINE_COMPONENT(LanguageBundleProgress, "Zell::AssetBundles::LanguageBundleProgress");

}  // namespace Zell::AssetBundles
