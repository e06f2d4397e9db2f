/*
 * Declares a content bundle that is its own settings data and a scene offer at once, plus the
 * static manager that hands such bundles out by index or postfix. Many setup calls return the
 * bundle itself, so they can be chained ahead of a load call, and they act on a loader that
 * PrepareLoader makes on demand. The held bundle is the result of the last successful load, and
 * isLoaded and TryLoadAsset look only at it, not at a load in progress.
 */
#pragma once
// The declared content bundles: each loads for the scenes that need it and is
// released on others; the manager registers them and preloads the rest.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "framework/bundles/bundle_settings.h"
#include "framework/bundles/load_asset_bundle.h"
#include "framework/bundles/main_manifest.h"
#include "framework/scenes/scene_offer.h"

namespace engine {
class RectTransform;
class Scene;
}  // namespace engine

namespace Zell::AssetBundles {

// An instance must be owned by a shared_ptr before its chained or loading methods are called: they
// use shared_from_this, which throws std::bad_weak_ptr for an object on the stack.
class ManagedBundle : public ManagedBundleData,
                      public ISceneOffer,
                      public std::enable_shared_from_this<ManagedBundle> {
public:
    using Ptr = std::shared_ptr<ManagedBundle>;

    explicit ManagedBundle(ManagedBundleData data = {}) : ManagedBundleData(std::move(data)) {}

    bool isLoaded() const { return static_cast<bool>(bundle); }
    BundleRef loadedBundle() const { return bundle; }
    float progress();
    bool isAllowedRestartAfterError() const { return allowRestartAfterErrorAttemts != 0; }
    bool isInfinityAttemptsRestartAfterError() const {
        return allowRestartAfterErrorAttemts == infinityAttempts;
    }
    std::string name();
    std::string GetURL(Languages::Language language) const;
    std::string ToString() const;

    // Returns the current loader, creating it if needed. An empty url means the bundle's own
    // address for a new loader and no change for an existing one; a given url redirects an
    // existing loader and has its hash or version set again.
    std::shared_ptr<LoadAssetBundle> PrepareLoader(const std::string& url = {});
    std::shared_ptr<LoadAssetBundle> GetLoader() { return PrepareLoader(); }
    void InitHash();

    Ptr OnNextLoad(BundleAction callback);
    Ptr OnComplete(BundleAction callback) { return OnNextLoad(std::move(callback)); }
    Ptr OnEachLoad(BundleAction callback);
    Ptr WaitNetworkReachable(bool wait_connection);
    Ptr AllowUpdateApp(bool allow);
    Ptr AllowRestartAfterError(bool allow);
    Ptr AllowRestartAfterError(int attempts);
    Ptr SetTargetLang(Languages::Language target);
    engine::bundles::Hash128 GetHash();
    Ptr SetHash(engine::bundles::Hash128 hash);
    Ptr SetHash(const ManifestPtr& manifest);
    bool IsCached();

    Ptr LoadForNextScene();
    Ptr LoadAsync();
    Ptr LoadOnZeroScene();
    void Unload(bool unloadAllLoadedObjects);
    void AbortLoad();
    void Dispose();

    // Without a held bundle the result is left untouched; with one it is overwritten even when the
    // asset is missing, so read it only after a true return.
    template <class T>
    bool TryLoadAsset(const std::string& asset, engine::Ref<T>& result) {
        if (!bundle) return false;
        result = bundle->LoadAsset<T>(asset);
        return static_cast<bool>(result);
    }

    // As a scene offer.
    bool IsEmpty() override { return dependentAllScenes || dependentScenesArray.empty(); }
    bool IsValid() override { return true; }
    int32_t priority() override { return 500; }
    OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
    bool CanBeShown(const std::string&, const std::string&) override { return false; }
    SceneNames ScenesList() override { return {dependentScenesArray.begin(), dependentScenesArray.end()}; }
    std::string OfferScene() override { return name(); }
    bool type() override { return false; }

    void InitDependentLogic();
    bool IsNeedPrepareLoad();

    // May be set together with the loader, for example while the bundle of another language is
    // loading; the old one stays usable until the new one arrives.
    BundleRef bundle;
    std::shared_ptr<LoadAssetBundle> loader;
    std::vector<BundleAction> eachLoad;

private:
    bool InScenes(const std::string& scene) const;
    // True when a held bundle answered the load.
    bool PrepareLoadAction();
    void OnBundleLoaded(BundleRef loaded);
    // Tells whether the current loader already reports to OnBundleLoaded. It must be cleared
    // whenever the loader is replaced or dropped, or the next loader's result would never reach
    // this bundle.
    bool subscribed = false;
};

class BundlesManager {
public:
    static constexpr int localizedBundle = 0;
    static constexpr int nonLocalizedBundle = 1;

    // Null when bundles are off.
    static BundlesSettingsData* settings();
    // Null, with a logged error, for an index outside the declared bundles.
    static ManagedBundle::Ptr GetBundle(int index);
    static ManagedBundle::Ptr GetBundle(const std::string& postfix);
    static int CountBundles();
    static void LoadForNextScene(int bundleIndex, BundleAction completed);
    static void LoadAsync(int bundleIndex, BundleAction completed);

    static void StaticAwake();
    static void PrepareLoaders(ManifestPtr manifest);
    static void PrepareNext(BundleRef loaded = {});
    static void UpdateAndReloadAllBundles();
    static void ReloadAllBundlesAndScene();
    static void ReloadAllBundlesAndScene(ManifestPtr manifest);
    static void AddReloadBundlesToHiddenMenu(const engine::Ref<engine::RectTransform>& parent);

    static void ZeroSceneUnload(engine::Scene scene);

    static int prepareNowIndex;
};

}  // namespace Zell::AssetBundles
