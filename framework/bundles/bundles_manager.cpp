/*
 * Builds the declared bundles from the settings and drives their loading. At startup it requests
 * the main manifest, then sets up the bundles' dependent logic and waits for the first scene to
 * unload. That event starts a chain which loads the bundles needing preparation one after another,
 * each completion starting the next. Lookups initialise the shared state on demand, so they work
 * before the startup step, and a reload replaces loaded bundles by switching to the current scene
 * again.
 */
#include "engine/base/static_reset.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "framework/bundles/managed_bundle.h"
#include "framework/core/awake_static.h"
#include "framework/core/canvas_constructor.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/scenes/scene_loader_base.h"

namespace Zell::AssetBundles {

// Index of the next bundle the preparation chain will look at; it lives outside the state record,
// so the static reset clears it separately.
int BundlesManager::prepareNowIndex = 0;

namespace {
using SceneManagement::SceneLoaderBase;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

struct ManagerState {
    bool initialised = false;
    BundlesSettingsData* settings = nullptr;
    std::vector<ManagedBundle::Ptr> bundles;
};
ManagerState& State() {
    static ManagerState state;
    return state;
}
ENGINE_STATIC_RESET([] {
    State() = ManagerState{};
    BundlesManager::prepareNowIndex = 0;
});

void Init() {
    auto& state = State();
    // Set before the early return, so disabled storage is not checked again on each lookup;
    // settings then stay null and the bundle list empty.
    state.initialised = true;
    if (!ZellSettings::settings().asset_bundle_storage_enabled) return;
    state.settings = &BundlesSettingsData::Current();
    // Bundles keep the order of the settings list, which makes a position there the index used by
    // the lookups.
    for (const auto& data : state.settings->bundles)
        state.bundles.push_back(std::make_shared<ManagedBundle>(data));
    ZellDebugExtensions::SetEnabled(ZellDebug::AssetBundles, state.settings->debug_mode);
}

// One shared action serves both adding and removing, so the removal matches what was registered.
const engine::Action<engine::Scene>& ZeroSceneAction() {
    static const engine::Action<engine::Scene> action(&BundlesManager::ZeroSceneUnload);
    return action;
}
}  // namespace

// Callers must expect null, which is the result when bundle storage is disabled.
BundlesSettingsData* BundlesManager::settings() {
    if (!State().initialised) Init();
    return State().settings;
}

ManagedBundle::Ptr BundlesManager::GetBundle(int index) {
    // Called for its side effect of filling the list on first use. With two bundles, indices 0 and
    // 1 are valid, while -1 and 2 log an error and give null.
    settings();
    auto& bundles = State().bundles;
    if (index < 0 || index >= static_cast<int>(bundles.size())) {
        ZellDebugExtensions::Error(ZellDebug::AssetBundles,
                                   "Bundle index " + std::to_string(index) + " is outside the " +
                                       std::to_string(bundles.size()) + " declared bundles");
        return nullptr;
    }
    return bundles[static_cast<size_t>(index)];
}

// The first bundle with this postfix wins; having no match is a quiet null, unlike a bad index.
ManagedBundle::Ptr BundlesManager::GetBundle(const std::string& postfix) {
    settings();
    for (auto& bundle : State().bundles)
        if (bundle->path.postfix == postfix) return bundle;
    return nullptr;
}

int BundlesManager::CountBundles() {
    settings();
    return static_cast<int>(State().bundles.size());
}

void BundlesManager::LoadForNextScene(int bundleIndex, BundleAction completed) {
    // The callback is attached before the load is requested, so a load that finishes at once still
    // reaches it. With an invalid index it is dropped without being called.
    if (auto bundle = GetBundle(bundleIndex)) bundle->OnNextLoad(std::move(completed))->LoadForNextScene();
}

void BundlesManager::LoadAsync(int bundleIndex, BundleAction completed) {
    if (auto bundle = GetBundle(bundleIndex)) bundle->OnNextLoad(std::move(completed))->LoadAsync();
}

void BundlesManager::StaticAwake() {
    AwakeStatic::Done<BundlesManager>();
    if (!ZellSettings::AllowedAssetBundles()) return;
    MainManifest::GetManifest(&BundlesManager::PrepareLoaders);
}

// The manifest itself is not used; its arrival is just the signal to go on.
void BundlesManager::PrepareLoaders(ManifestPtr) {
    settings();
    for (auto& bundle : State().bundles) bundle->InitDependentLogic();
    engine::SceneManager::SceneUnloaded().Add(ZeroSceneAction());
}

void BundlesManager::ZeroSceneUnload(engine::Scene scene) {
    if (scene.BuildIndex() != 0) return;
    // Unsubscribing first makes this a one-time start, even if scene 0 is loaded and unloaded
    // again later.
    engine::SceneManager::SceneUnloaded().Remove(ZeroSceneAction());
    PrepareNext();
}

void BundlesManager::PrepareNext(BundleRef) {
    auto& bundles = State().bundles;
    while (prepareNowIndex < static_cast<int>(bundles.size())) {
        // The index moves on before the load starts, so the completion callback resumes at the
        // following entry. If of three bundles only the last two need preparing, the first call
        // skips 0, loads 1 and leaves the index at 2; its completion then loads 2.
        auto bundle = bundles[static_cast<size_t>(prepareNowIndex++)];
        if (!bundle->IsNeedPrepareLoad()) continue;
        // The next entry is looked at once this one has loaded.
        bundle->OnNextLoad(&BundlesManager::PrepareNext)->LoadAsync();
        return;
    }
}

void BundlesManager::UpdateAndReloadAllBundles() {
    MainManifest::GetManifest(&MainManifest::UpdateAvailableLanguagesList, true);
    // The lambda selects the overload that takes a manifest. A null manifest ends the update
    // there, leaving bundles and scene untouched.
    MainManifest::GetManifest([](ManifestPtr manifest) { ReloadAllBundlesAndScene(manifest); });
}

// Bundles that are not loaded are skipped. For the others the old handle is released and cleared
// before the new load is requested, and the switch to the current scene's own name provides the
// next scene those loads are meant for.
void BundlesManager::ReloadAllBundlesAndScene() {
    for (auto& bundle : State().bundles) {
        if (!bundle->isLoaded()) continue;
        // A reload is no misuse of an all-scenes bundle.
        bundle->bundle->Unload(false);
        bundle->bundle = {};
        bundle->LoadForNextScene();
    }
    SceneLoaderBase::SwitchToScene(SceneLoaderBase::GetCurrentSceneName(),
                                   SceneLoaderBase::transition_duration());
}

void BundlesManager::ReloadAllBundlesAndScene(ManifestPtr manifest) {
    if (manifest) ReloadAllBundlesAndScene();
}

void BundlesManager::AddReloadBundlesToHiddenMenu(const engine::Ref<engine::RectTransform>& parent) {
    CanvasConstructor::AddButton(parent, "Update bundles",
                                 engine::Action<>(&BundlesManager::UpdateAndReloadAllBundles));
}

ENGINE_STARTUP(AfterFirstScene, "Zell::AssetBundles::BundlesManager", &BundlesManager::StaticAwake);

}  // namespace Zell::AssetBundles
