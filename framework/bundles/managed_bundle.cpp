/*
 * Carries one content bundle from request to release. The loading calls go through
 * PrepareLoadAction, which either answers with the bundle already held or makes sure that a loader
 * exists and reports to OnBundleLoaded. That callback swaps the new bundle in, runs the eachLoad
 * callbacks and drops the loader, so the next load starts with a fresh one. InitDependentLogic and
 * TryShow drive the same path from scene changes, loading for listed scenes and unloading
 * elsewhere when unloadOnOtherScenes is set.
 */
#include "framework/bundles/managed_bundle.h"

#include <algorithm>

#include "engine/platform/app.h"
#include "engine/formats/text.h"
#include "engine/base/static_reset.h"
#include "engine/bundles/cache.h"
#include "engine/scene/scene.h"
#include "framework/core/awake_static.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/services/const_settings.h"

namespace Zell::AssetBundles {

namespace {
using SceneManagement::SceneLoaderBase;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

void Log(const std::string& message) {
    ZellDebugExtensions::Log(ZellDebug::AssetBundles, message);
}
void Error(const std::string& message) {
    ZellDebugExtensions::Error(ZellDebug::AssetBundles, message);
}
std::string Describe(const BundleRef& bundle) {
    return bundle ? bundle->Name() : std::string("null");
}
// The language a localized bundle is for: a device language the enum does
// not name (or none) gives the main language's bundle.
Languages::Language BundleLanguage() {
    const Languages::Language language = Languages::GetLanguage();
    if (language == Languages::Language::None || !engine::EnumInfo<Languages::Language>::IsDefined(language))
        return Languages::GetMainLanguage();
    return language;
}
}  // namespace

float ManagedBundle::progress() {
    if (loader) return loader->progress();
    return isLoaded() ? 1.0f : 0.0f;
}

// The loader's identifier comes first, so the name follows the address actually being loaded, such
// as one set by SetTargetLang. Without a loader it is built from the current language or the
// path's postfix.
std::string ManagedBundle::name() {
    if (loader) return engine::bundles::Cache::NameOf(loader->identifier());
    if (localized) return Languages::Name(BundleLanguage()) + path.postfix;
    const auto slash = path.postfix.rfind('/');
    return slash == std::string::npos ? path.postfix : path.postfix.substr(slash);
}

std::string ManagedBundle::GetURL(Languages::Language language) const {
    const std::string version = versionFolder == globalVersionFolder
                                    ? ZellSettings::settings().global_assets_version_folder()
                                    : versionFolder;
    return path.Path(language, engine::App::StreamingAssetsPath(), PathInfo::GetPlatformFolderName(), version,
                     true, true);
}

std::string ManagedBundle::ToString() const {
    return GetURL(localized ? BundleLanguage() : Languages::Language::None);
}

std::shared_ptr<LoadAssetBundle> ManagedBundle::PrepareLoader(const std::string& url) {
    if (!loader) {
        // The loader must be stored before InitHash runs: InitHash returns at once without one,
        // and its manifest callback comes back through SetHash into PrepareLoader, which must find
        // this loader instead of building another.
        loader = std::make_shared<LoadAssetBundle>(url.empty() ? ToString() : url);
        subscribed = false;
        InitHash();
    } else if (!url.empty()) {
        loader->SetURL(url);
        InitHash();
    }
    loader->AllowRestartAfterError(allowRestartAfterErrorAttemts);
    return loader;
}

void ManagedBundle::InitHash() {
    if (!loader) return;
    if (BundleManifestStateExtension::HasState(BundlesSettingsData::Current().manifest_state,
                                               ManifestLogic::CheckHashVersion)) {
        // The manifest may arrive after this bundle is gone, so the callback holds it weakly and
        // then does nothing.
        std::weak_ptr<ManagedBundle> weak = weak_from_this();
        MainManifest::GetManifest([weak](ManifestPtr manifest) {
            if (auto self = weak.lock()) self->SetHash(manifest);
        });
    } else if (versionFolder == globalVersionFolder) {
        loader->SetGlobalVersion();
    } else {
        loader->SetVersion(ConstSettings::GetVersionNumber(versionFolder));
    }
}

// The callback belongs to the current loader and goes away with it; OnEachLoad keeps its callbacks
// on the bundle, across loads.
ManagedBundle::Ptr ManagedBundle::OnNextLoad(BundleAction callback) {
    PrepareLoader()->OnComplete(std::move(callback));
    return shared_from_this();
}

ManagedBundle::Ptr ManagedBundle::OnEachLoad(BundleAction callback) {
    if (callback) eachLoad.push_back(std::move(callback));
    return shared_from_this();
}

ManagedBundle::Ptr ManagedBundle::WaitNetworkReachable(bool wait_connection) {
    PrepareLoader()->SetWaitNetworkReachable(wait_connection);
    return shared_from_this();
}

ManagedBundle::Ptr ManagedBundle::AllowUpdateApp(bool allow) {
    PrepareLoader()->AllowUpdateApp(allow);
    return shared_from_this();
}

ManagedBundle::Ptr ManagedBundle::AllowRestartAfterError(bool allow) {
    PrepareLoader()->AllowRestartAfterError(allow);
    return shared_from_this();
}

ManagedBundle::Ptr ManagedBundle::AllowRestartAfterError(int attempts) {
    PrepareLoader()->AllowRestartAfterError(attempts);
    return shared_from_this();
}

ManagedBundle::Ptr ManagedBundle::SetTargetLang(Languages::Language target) {
    PrepareLoader(GetURL(target));
    return shared_from_this();
}

engine::bundles::Hash128 ManagedBundle::GetHash() {
    return PrepareLoader()->bundle_hash;
}

ManagedBundle::Ptr ManagedBundle::SetHash(engine::bundles::Hash128 hash) {
    PrepareLoader()->SetHash(hash);
    return shared_from_this();
}

ManagedBundle::Ptr ManagedBundle::SetHash(const ManifestPtr& manifest) {
    if (manifest) PrepareLoader()->SetHash(manifest->GetBundleHash(name()));
    return shared_from_this();
}

bool ManagedBundle::IsCached() {
    const bool cached = PrepareLoader()->IsCached();
    Log(std::string("Cached ") + (cached ? "True" : "False"));
    return cached;
}

bool ManagedBundle::PrepareLoadAction() {
    // Bundle files are named in lower case; the name here keeps the language's own.
    if (bundle && engine::text::EqualsIgnoreCase(bundle->Name(), name())) {
        if (loader) loader->CallLoadDoneEvent(bundle);
        Log("Already loaded bundle: " + name());
        return true;
    }
    auto l = PrepareLoader();
    // One subscription per loader keeps repeated load calls from running OnBundleLoaded twice for
    // the same result. After a false return the loader is set, which is why the callers use it
    // without a check.
    if (!subscribed) {
        subscribed = true;
        std::weak_ptr<ManagedBundle> weak = weak_from_this();
        l->OnComplete([weak](BundleRef loaded) {
            if (auto self = weak.lock()) self->OnBundleLoaded(loaded);
        });
    }
    return false;
}

ManagedBundle::Ptr ManagedBundle::LoadForNextScene() {
    // A finished loader with no bundle held is left from a load that gave nothing. It is disposed
    // here so that PrepareLoadAction builds a new one and the load is tried again.
    if (!bundle && loader && loader->isDone()) AbortLoad();
    Log(std::string("State: ") + (loader && loader->isDone() ? "True" : "False"));
    if (PrepareLoadAction()) return shared_from_this();
    Log("Init load for next scene bundle: " + name());
    loader->LoadForNextScene();
    return shared_from_this();
}

ManagedBundle::Ptr ManagedBundle::LoadAsync() {
    if (PrepareLoadAction()) return shared_from_this();
    Log("Init Async load bundle: " + name());
    loader->LoadAsync();
    return shared_from_this();
}

ManagedBundle::Ptr ManagedBundle::LoadOnZeroScene() {
    if (PrepareLoadAction()) return shared_from_this();
    Log("Init Zero scene load bundle: " + name());
    loader->LoadOnZeroScene();
    return shared_from_this();
}

void ManagedBundle::OnBundleLoaded(BundleRef loaded) {
    // A failed load keeps the loader and its subscription, and a bundle held from before stays in
    // use.
    if (!loaded) {
        Log("OnBundleLoaded is Null");
        return;
    }
    // A different bundle replaces the held one, for example after a language change, and the old
    // one goes together with the objects loaded from it. The identity check keeps a bundle that is
    // delivered again from being unloaded just as it is stored.
    if (bundle && bundle.Get() != loaded.Get()) bundle->Unload(true);
    bundle = loaded;
    // The list is copied because a callback may call OnEachLoad, and growing the vector would
    // invalidate the loop. The loader is dropped only afterwards, so a callback that asks for it
    // still gets the finished one.
    auto callbacks = eachLoad;
    for (auto& callback : callbacks) callback(bundle);
    loader.reset();
    subscribed = false;
    Log("Loaded in memory " + Describe(bundle));
}

void ManagedBundle::Unload(bool unloadAllLoadedObjects) {
    if (!bundle) return;
    Log("Unload from memory " + Describe(bundle));
    if (dependentAllScenes)
        Error(Describe(bundle) +
              " is dependent all scenes but you call unload Bundle. You must Load again for use Assets from "
              "Bundle");
    bundle->Unload(unloadAllLoadedObjects);
    bundle = {};
}

void ManagedBundle::AbortLoad() {
    if (loader) loader->Dispose();
    loader.reset();
    subscribed = false;
}

void ManagedBundle::Dispose() {
    AbortLoad();
    Unload(false);
}

bool ManagedBundle::InScenes(const std::string& scene) const {
    return std::find(dependentScenesArray.begin(), dependentScenesArray.end(), scene) !=
           dependentScenesArray.end();
}

// Works by side effect and returns Skipped on each path, so it never claims the transition. With
// Shop as the only listed scene, going from Menu to Shop starts a load if no bundle is held; going
// back to Menu unloads it if unloadOnOtherScenes is set, passing false so that objects taken from
// it are kept.
OfferReply ManagedBundle::TryShow(const std::string& current_scene, const std::string& target_scene) {
    Log("Check '" + name() + "'bundle dependencies for scene " + target_scene);
    if (current_scene == target_scene) return OfferReply::Skipped;
    if (bundle) {
        if (unloadOnOtherScenes && !InScenes(target_scene)) Unload(false);
    } else if (InScenes(target_scene)) {
        LoadForNextScene();
    }
    return OfferReply::Skipped;
}

void ManagedBundle::InitDependentLogic() {
    if (dependentAllScenes) {
        LoadForNextScene();
        return;
    }
    if (dependentScenesArray.empty()) return;
    SceneLoaderBase::AddOffer(shared_from_this());
    // While a level is loading, its target counts instead of the scene being left, so a bundle
    // needed there starts loading now without waiting for a TryShow call.
    const std::string target = SceneLoaderBase::IsLoadingLevel() ? SceneLoaderBase::GetTargetSceneName()
                                                                 : SceneLoaderBase::GetCurrentSceneName();
    if (InScenes(target)) LoadForNextScene();
}

// Bundles that stay in memory across scenes, or list no scenes, are worth loading ahead whenever
// they are not held. One that is unloaded on other scenes is loaded ahead only to fill the cache:
// with Shop listed, it gives true while uncached and false once cached. That last check creates a
// loader if there is none.
bool ManagedBundle::IsNeedPrepareLoad() {
    if (dependentAllScenes || !awakePrepare || isLoaded()) return false;
    if (!unloadOnOtherScenes || dependentScenesArray.empty()) return true;
    return !IsCached();
}

}  // namespace Zell::AssetBundles
