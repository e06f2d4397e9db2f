#pragma once
// Voice clips from content bundles: the language bundle (entry 0) and the
// bundle all languages share (entry 1), chosen once the main manifest is known.
#include <memory>
#include <string>

#include "framework/bundles/managed_bundle.h"
#include "framework/core/safe_event.h"
#include "framework/localization/localization_storage.h"

namespace Zell::AssetBundles {

class LocalizationBundles : public Localization::LocalizationStorage,
                            public std::enable_shared_from_this<LocalizationBundles> {
public:
    // Asks for the main manifest; call Start once the object is shared.
    LocalizationBundles() = default;
    void Start();

    void InitLanguage() override {}
    void InitLanguage(Languages::Language required_lang) override;
    Languages::Language GetLoadedLang() const override;
    bool IsLanguageReady() const override;

    void LanguageBundleFreeMemory();
    [[deprecated("use the language bundle's GetURL")]] static std::string GetLangBundlePath(
        Languages::Language language);

    void InitMainManifest(ManifestPtr manifest);
    void InitLanguage(BundleRef loaded_bundle);
    void InitNonLanguage(BundleRef loaded_bundle);

    Languages::Language target_lang = Languages::Language::None;
    SafeEvent<engine::Action<Languages::Language>> OnTargetChanged;

private:
    void LoadAudioAsync(BundleRef bundle, bool localized);
    void BufferClips(const std::vector<engine::Ref<engine::audio::Clip>>& clips, bool localized);
    void RaiseTargetChanged(Languages::Language language);
};

class LocalizationBundlesStorage {
public:
    static void Init();
};

}  // namespace Zell::AssetBundles
