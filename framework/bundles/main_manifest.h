#pragma once
// The main manifest: the list of all bundles with their content hashes,
// fetched once per run (refreshed by cache version) as its own bundle.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bundles/manifest.h"
#include "framework/bundles/load_asset_bundle.h"
#include "framework/core/settings_types.h"

namespace Zell::AssetBundles {

using ManifestPtr = std::shared_ptr<engine::bundles::Manifest>;
using ManifestAction = std::function<void(ManifestPtr)>;

class LoadManifestBundle : public LoadAssetBundle {
public:
    static std::string GetMainManifestURL();
    LoadManifestBundle();
    explicit LoadManifestBundle(std::string address);

    std::shared_ptr<LoadManifestBundle> OnComplete(ManifestAction callback);
    void AddOnLoadDone(ManifestAction callback);
    void RemoveAllOnLoadDone() { manifestCallbacks.clear(); }

    void OnBundleLoadDone(BundleRef bundle);

    std::vector<ManifestAction> manifestCallbacks;

private:
    void Subscribe();
};

class MainManifest {
public:
    enum class State : uint8_t { Empty = 0, Unloaded = 1, Loaded = 2, NotFound = 3 };
    static constexpr const char* lastManifestCachePref = "MainManifestCacheVersion";
    static constexpr const char* timeCheckManifestPref = "MainManifestLastTime";
    static constexpr int cacheVersionCycle = 15;

    class CallResult {
    public:
        explicit CallResult(ManifestAction result_call_) : result_call(std::move(result_call_)) {}
        void Call() const;
        ManifestAction result_call;
    };

    // Throws ArgumentNullException naming "resul_call" for a null callback.
    static std::shared_ptr<LoadManifestBundle> GetManifest(ManifestAction resul_call,
                                                           bool force_up_version = false);
    static State GetState() { return manifest_state; }
    static void Unload();
    static bool IsEnabledManifestLogic();
    static void UpdateAvailableLanguagesList(const ManifestPtr& manifest);
    // Languages of the local storage first, then those of the manifest's bundles, each once.
    static std::vector<Languages::Language> GetAvailableInManifes(
        const ManifestPtr& manifest, std::vector<std::string>* not_localized_result);

    static ManifestPtr instance;
    static std::shared_ptr<LoadManifestBundle> loader;
    static State manifest_state;

private:
    static void BufferManifest(ManifestPtr manifest);
};

}  // namespace Zell::AssetBundles
