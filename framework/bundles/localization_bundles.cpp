/*
 * Fills two sets of audio clips, one for the chosen language and one shared by all languages, from
 * two managed bundles. Start asks for the main manifest, whose arrival starts the shared bundle
 * and picks a language; each loaded bundle then has its clips read asynchronously and buffered.
 * target_lang is the language wanted and loaded_lang the one last made ready, so they differ while
 * a load runs. A failed language load returns to the loaded language or, without one, tries the
 * main language. Pending callbacks hold weak pointers and do not keep the storage alive.
 */
#include "framework/bundles/localization_bundles.h"

#include "engine/audio/clip.h"
#include "engine/runtime/runtime.h"
#include "framework/core/awake_static.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "framework/localization/localization_manager.h"
#include "framework/scenes/loadable.h"

namespace Zell::AssetBundles {

namespace {
using Languages::Language;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

ManagedBundle::Ptr LanguageBundle() {
    return BundlesManager::GetBundle(BundlesManager::localizedBundle);
}
ManagedBundle::Ptr SharedBundle() {
    return BundlesManager::GetBundle(BundlesManager::nonLocalizedBundle);
}
bool WaitNetwork() {
    auto* settings = BundlesManager::settings();
    return settings && settings->wait_network_for_sounds;
}
}  // namespace

// Kept apart from construction because weak_from_this is empty until a shared_ptr owns the object.
// The callback may run before this returns if the manifest outcome is already known, and the
// manifest may be null.
void LocalizationBundles::Start() {
    std::weak_ptr<LocalizationBundles> weak = weak_from_this();
    MainManifest::GetManifest([weak](ManifestPtr manifest) {
        if (auto self = weak.lock()) self->InitMainManifest(manifest);
    });
}

void LocalizationBundles::RaiseTargetChanged(Language language) {
    OnTargetChanged.Invoke(language);
}

void LocalizationBundles::InitMainManifest(ManifestPtr manifest) {
    std::weak_ptr<LocalizationBundles> weak = weak_from_this();
    if (auto shared = SharedBundle()) {
        shared
            ->OnEachLoad([weak](BundleRef b) {
                if (auto self = weak.lock()) self->InitNonLanguage(b);
            })
            ->WaitNetworkReachable(WaitNetwork())
            ->LoadOnZeroScene();
    }
    // Must come before the language is chosen, because InitLanguage tests whether the language is
    // available.
    MainManifest::UpdateAvailableLanguagesList(manifest);
    InitLanguage(Languages::GetOverrideLanguage(Languages::DetectLanguage(false)));
}

// Availability is judged only with a loaded manifest; without one the requested language is simply
// tried. Suppose English is loaded, French is on its way and German is requested but not
// available: the French load is aborted and the target returns to English.
void LocalizationBundles::InitLanguage(Language required_lang) {
    if (required_lang == target_lang) return;
    auto bundle = LanguageBundle();
    if (!bundle) return;
    if (target_lang != Language::None) bundle->AbortLoad();
    const Language main = Languages::GetMainLanguage();
    const bool manifestLoaded = MainManifest::GetState() == MainManifest::State::Loaded;
    if (manifestLoaded && !Languages::IsAvailable(required_lang)) {
        if (loaded_lang != Language::None) {
            target_lang = loaded_lang;
            RaiseTargetChanged(loaded_lang);
            return;
        }
        if (required_lang == main) {
            ZellDebugExtensions::Error(ZellDebug::Localization,
                                       "Initialization language are skipped because " +
                                           Languages::Name(required_lang) + " bundles not found.");
            return;
        }
        // With nothing loaded to fall back on, the main language replaces the unavailable one.
        required_lang = main;
    }
    target_lang = required_lang;
    RaiseTargetChanged(target_lang);
    // Going back to the loaded language while another is on its way needs no new request.
    if (target_lang == loaded_lang) return;
    // Without a manifest, a language other than the main one may not exist on the server. Its
    // absence should then lead to the fallback, not to the update dialogue.
    const bool allow = manifestLoaded || target_lang == main;
    std::weak_ptr<LocalizationBundles> weak = weak_from_this();
    bundle->SetTargetLang(target_lang)
        ->OnNextLoad([weak](BundleRef b) {
            if (auto self = weak.lock()) self->InitLanguage(b);
        })
        ->AllowUpdateApp(allow)
        ->WaitNetworkReachable(WaitNetwork())
        ->LoadOnZeroScene();
}

// A null bundle means the load failed. If French fails with nothing loaded and English is the main
// language, English is requested next; if that fails too, the chain ends here.
void LocalizationBundles::InitLanguage(BundleRef loaded_bundle) {
    if (loaded_bundle) {
        // The clips of the bundle about to be released must not be served meanwhile.
        language_sounds.clear();
        LoadAudioAsync(loaded_bundle, true);
        return;
    }
    auto* settings = BundlesManager::settings();
    if (settings && settings->debug_mode)
        ZellDebugExtensions::Warning(ZellDebug::Localization, "InitLanguage failure - AssetBundle is null!");
    const Language main = Languages::GetMainLanguage();
    if (loaded_lang != Language::None) {
        // The old clips stay in use, and the language in use is the one reported.
        target_lang = loaded_lang;
        RaiseTargetChanged(loaded_lang);
        return;
    }
    if (target_lang == main) {
        // Nothing is left to try, so the main language is reported with false, where BufferClips
        // passes true after storing clips.
        SetReadyLanguage(main, false);
        return;
    }
    // With the target cleared, the call below skips AbortLoad on the bundle that has just reported
    // its failure.
    target_lang = Language::None;
    InitLanguage(main);
}

// There is no fallback for the shared bundle; a failure leaves the clips already buffered in
// place.
void LocalizationBundles::InitNonLanguage(BundleRef loaded_bundle) {
    if (!loaded_bundle) {
        ZellDebugExtensions::Error(ZellDebug::Localization, "InitNonLanguage failure - AssetBundle is null!");
        return;
    }
    LoadAudioAsync(loaded_bundle, false);
}

void LocalizationBundles::LoadAudioAsync(BundleRef bundle, bool localized) {
    auto request = bundle->LoadAllAssetsAsync<engine::audio::Clip>();
    std::weak_ptr<LocalizationBundles> weak = weak_from_this();
    // The callback is stored in the request itself, so a strong reference to it would form a cycle
    // and keep it alive.
    std::weak_ptr<engine::bundles::AssetsRequest<engine::audio::Clip>> weakRequest = request;
    request->Completed +=
        [weak, weakRequest, localized](engine::bundles::AssetsRequest<engine::audio::Clip>&) {
            auto self = weak.lock();
            auto r = weakRequest.lock();
            if (self && r) self->BufferClips(r->AllAssets(), localized);
        };
    LoadableAsyncOperation::Over(request)->LoadForNextScene();
}

void LocalizationBundles::BufferClips(const std::vector<engine::Ref<engine::audio::Clip>>& clips,
                                      bool localized) {
    // An empty result changes neither the stored clips nor the ready language.
    if (clips.empty()) {
        ZellDebugExtensions::Error(ZellDebug::Localization,
                                   localized ? "Localized AssetBundle have no AudioClips"
                                             : "Non-Localized AssetBundle have no AudioClips");
        return;
    }
    SoundMap& target = localized ? language_sounds : nonlanguage_sounds;
    target.clear();
    for (const auto& clip : clips) AddSound(clip, target);
    if (localized) SetReadyLanguage(target_lang, true);
}

// Returns the wanted language even while its clips are still loading; IsLanguageReady tells
// whether they have arrived.
Language LocalizationBundles::GetLoadedLang() const {
    return target_lang != Language::None ? target_lang : Languages::DetectLanguage(true);
}

bool LocalizationBundles::IsLanguageReady() const {
    // Without the first test, two None values would compare equal before anything was loaded.
    return loaded_lang != Language::None && loaded_lang == target_lang;
}

void LocalizationBundles::LanguageBundleFreeMemory() {
    // The clips go first, so that none is served from a bundle being unloaded. target_lang is
    // kept, and IsLanguageReady answers false from here on.
    language_sounds.clear();
    if (auto bundle = LanguageBundle()) bundle->Unload(true);
    loaded_lang = Language::None;
}

std::string LocalizationBundles::GetLangBundlePath(Language language) {
    if (language == Language::None) return {};
    auto bundle = LanguageBundle();
    return bundle ? bundle->path.Path(language) : std::string();
}

void LocalizationBundlesStorage::Init() {
    // Marked done even when bundle storage is switched off and nothing else happens here.
    AwakeStatic::Done<LocalizationBundlesStorage>();
    if (!ZellSettings::settings().asset_bundle_storage_enabled) return;
    auto storage = std::make_shared<LocalizationBundles>();
    // Registered before Start, which may call back at once. Start takes only weak references, so
    // the storage outlives this function only if another owner holds it.
    LocalizationManager::Initialize(storage, Language::None);
    storage->Start();
}

ENGINE_STARTUP(AfterFirstScene, "Zell::AssetBundles::LocalizationBundlesStorage",
               &LocalizationBundlesStorage::Init);

}  // namespace Zell::AssetBundles
