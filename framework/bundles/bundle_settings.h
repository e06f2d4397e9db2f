#pragma once
// The bundle settings record, loaded once from the resource "AssetBundlesSettings".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/enum_info.h"
#include "engine/resources/assets.h"
#include "framework/core/settings_types.h"

namespace Zell::AssetBundles {

ENGINE_FLAGS(ManifestLogic, (Disabled, 1), (CheckLanguages, 2), (CheckHashVersion, 4), (CheckAll, 6))

class BundleManifestStateExtension {
public:
    static bool HasState(ManifestLogic current, ManifestLogic wanted) {
        return (static_cast<int>(current) & static_cast<int>(wanted)) == static_cast<int>(wanted);
    }
};

// The saved part of a managed bundle.
struct ManagedBundleData {
    static constexpr const char* globalVersionFolder = "gvf";
    static constexpr int infinityAttempts = 2147483647;

    PathInfo path;
    std::string versionFolder = globalVersionFolder;
    int allowRestartAfterErrorAttemts = 3;
    std::vector<std::string> dependentScenesArray;
    bool dependentAllScenes = false;
    bool localized = false;
    bool awakePrepare = false;
    bool unloadOnOtherScenes = false;

    void Fields(engine::FieldVisitor& v);
};

struct BundlesSettingsData : engine::DataAsset {
    ManifestLogic manifest_state = ManifestLogic::Disabled;
    int update_manifest_delay = 7;
    bool debug_mode = false;
    bool wait_network_for_sounds = false;
    std::string global_bundle_storage_alernativePath;
    // Empty here so that a listed array is read as written, not over the defaults;
    // a missing resource gets DefaultBundles().
    std::vector<ManagedBundleData> bundles;

    static std::vector<ManagedBundleData> DefaultBundles();
    void Fields(engine::FieldVisitor& v) override;

    // The record for this run: the resource, or the defaults when it is missing.
    static BundlesSettingsData& Current();
};

}  // namespace Zell::AssetBundles
