/*
 * Reads the bundle settings once and shares that single record, falling back to built-in entries
 * when the resource is missing. The field methods map the saved names to members for loading.
 */
#include "framework/bundles/bundle_settings.h"

#include "engine/base/static_reset.h"
#include "engine/data/field_visitor.h"
#include "engine/resources/resources.h"

namespace Zell::AssetBundles {

namespace {
// Kept inside a function so that it is built on first use, whatever the order of static
// initialisation. The static reset empties it, and the next request loads again.
std::shared_ptr<BundlesSettingsData>& Loaded() {
    static std::shared_ptr<BundlesSettingsData> loaded;
    return loaded;
}
ENGINE_STATIC_RESET([] { Loaded().reset(); });
}  // namespace

void ManagedBundleData::Fields(engine::FieldVisitor& v) {
    v("path", path);
    v("versionFolder", versionFolder);
    v("allowRestartAfterErrorAttemts", allowRestartAfterErrorAttemts);
    v("dependentScenesArray", dependentScenesArray);
    v("dependentAllScenes", dependentAllScenes);
    v("localized", localized);
    v("awakePrepare", awakePrepare);
    v("unloadOnOtherScenes", unloadOnOtherScenes);
}

// List order matters, because bundles are addressed by index: 0 is the localized entry and 1 the
// shared one.
std::vector<ManagedBundleData> BundlesSettingsData::DefaultBundles() {
    ManagedBundleData language;
    language.path = PathInfo("main", ".locale");
    language.localized = true;
    ManagedBundleData shared;
    shared.path = PathInfo("main", "nonlanguage.locale");
    return {language, shared};
}

void BundlesSettingsData::Fields(engine::FieldVisitor& v) {
    v("manifest_state", manifest_state);
    v("update_manifest_delay", update_manifest_delay);
    v("debug_mode", debug_mode);
    v("wait_network_for_sounds", wait_network_for_sounds);
    v("global_bundle_storage_alernativePath", global_bundle_storage_alernativePath);
    v("bundles", bundles);
}

BundlesSettingsData& BundlesSettingsData::Current() {
    auto& loaded = Loaded();
    if (!loaded) {
        auto resource = engine::Resources::Load<BundlesSettingsData>("AssetBundlesSettings");
        if (resource.IsSet()) {
            loaded = resource.Shared();
        } else {
            // The defaults are added only here; a resource that lists no bundles keeps its empty
            // list.
            loaded = std::make_shared<BundlesSettingsData>();
            loaded->bundles = DefaultBundles();
        }
    }
    return *loaded;
}

}  // namespace Zell::AssetBundles
