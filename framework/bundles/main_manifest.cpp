/*
 * Fetches the main bundle manifest, keeps it in static state shared by all callers and derives the
 * offered languages from it. GetManifest answers from memory once the outcome is known, joins a
 * load under way, or starts one whose cache version depends on a small stored counter. The loader
 * extracts the manifest from its bundle and hands it to the queued callbacks. BufferManifest is
 * queued first, so the shared state is settled before a caller's callback runs.
 */
#include "framework/bundles/main_manifest.h"

#include <algorithm>
#include <cctype>

#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/net/reachability.h"
#include "engine/reflect/enum_info.h"
#include "engine/store/key_value_store.h"
#include "framework/bundles/bundle_settings.h"
#include "framework/core/development_build.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"

namespace Zell::AssetBundles {

ManifestPtr MainManifest::instance;
// Set only while a load is under way, which is how later callers find it and join.
std::shared_ptr<LoadManifestBundle> MainManifest::loader;
MainManifest::State MainManifest::manifest_state = MainManifest::State::Empty;
ENGINE_STATIC_RESET([] {
    MainManifest::instance.reset();
    MainManifest::loader.reset();
    MainManifest::manifest_state = MainManifest::State::Empty;
});

namespace {
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// A language name only: the enum parser would also take numbers.
bool TryParseLanguage(const std::string& text, Languages::Language& language) {
    // The cast is needed because isalpha is undefined for negative char values, which non-ASCII
    // names can produce.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
    return engine::EnumInfo<Languages::Language>::TryParse(text, language, true) &&
           language != Languages::Language::None;
}
}  // namespace

// The manifest is looked for under the prefix of the first configured bundle, in an entry named
// after the platform folder; without bundles the main project folder serves as prefix.
std::string LoadManifestBundle::GetMainManifestURL() {
    const auto& bundles = BundlesSettingsData::Current().bundles;
    const std::string prefix = bundles.empty() ? PathInfo::main_project_folder : bundles.front().path.prefix;
    return PathInfo(prefix, PathInfo::GetPlatformFolderName()).Path(Languages::Language::None);
}

LoadManifestBundle::LoadManifestBundle() : LoadManifestBundle(GetMainManifestURL()) {}

// Fields are set directly because the chained setters need a shared owner. With no repeats and no
// update dialogue, a missing manifest ends quickly as a null result.
LoadManifestBundle::LoadManifestBundle(std::string address) : LoadAssetBundle(std::move(address)) {
    allow_update_app_dialogue = false;
    allowed_attempts = 0;
    attempts_left = 0;
    // Not through shared_from_this: the object is still being built.
    OnLoadDone.push_back([this](BundleRef bundle) { OnBundleLoadDone(bundle); });
}

std::shared_ptr<LoadManifestBundle> LoadManifestBundle::OnComplete(ManifestAction callback) {
    AddOnLoadDone(std::move(callback));
    return std::static_pointer_cast<LoadManifestBundle>(shared_from_this());
}

void LoadManifestBundle::AddOnLoadDone(ManifestAction callback) {
    if (callback) manifestCallbacks.push_back(std::move(callback));
}

// Callbacks are also called when the bundle or its manifest is missing, with null, so that no
// caller is left waiting.
void LoadManifestBundle::OnBundleLoadDone(BundleRef bundle) {
    ManifestPtr manifest;
    if (bundle) {
        manifest = bundle->LoadAsset<engine::bundles::Manifest>("AssetBundleManifest").Shared();
        if (!manifest)
            ZellDebugExtensions::Error(ZellDebug::AssetBundles,
                                       "Main manifest bundle holds no manifest: " + identifier());
        // The manifest object outlives its bundle.
        NextFrameCall::Add(engine::Action<>([bundle] {
            if (bundle) bundle->Unload(false);
        }));
    }
    // Each callback runs once. The local list matters because BufferManifest drops the static
    // loader during this loop and a callback may subscribe anew.
    auto callbacks = std::move(manifestCallbacks);
    manifestCallbacks.clear();
    for (auto& callback : callbacks) callback(manifest);
}

void MainManifest::CallResult::Call() const {
    // Reads the buffered manifest at the time of the call, so the result is null if none is held
    // then.
    if (result_call) result_call(instance);
}

// Returns null when the answer was given at once, in which case the callback has already run;
// otherwise returns the loader in progress.
std::shared_ptr<LoadManifestBundle> MainManifest::GetManifest(ManifestAction resul_call,
                                                              bool force_up_version) {
    if (!resul_call) throw engine::ArgumentNullException("resul_call");
    // NotFound is as final as Loaded: a missing manifest is not requested again in this run unless
    // forced.
    if (!force_up_version && (manifest_state == State::Loaded || manifest_state == State::NotFound)) {
        resul_call(instance);
        return nullptr;
    }
    // A forced request also joins the running load and does not raise the version.
    if (loader) {
        loader->AddOnLoadDone(std::move(resul_call));
        return loader;
    }
    // Recorded as NotFound, so later unforced calls are answered by the first test.
    if (!IsEnabledManifestLogic()) {
        manifest_state = State::NotFound;
        resul_call(nullptr);
        return nullptr;
    }

    const auto& settings = BundlesSettingsData::Current();
    auto& store = engine::Store();
    // Kept in 1..15 and read unchanged; the wrap happens only on a raise.
    int cacheVersion = store.GetInt(lastManifestCachePref, 0);
    // A stored value outside the range counts as never raised, and the next raise makes it 1.
    if (cacheVersion < 0 || cacheVersion > cacheVersionCycle) cacheVersion = 0;
    const bool online = engine::net::Reachability() != engine::net::NetworkReachability::None;
    const bool due = settings.update_manifest_delay <= 0 ||
                     Utils::HasTimePassed(timeCheckManifestPref, settings.update_manifest_delay, true);
    // A raised version asks for a fresh copy, so it is not raised offline, where the cached copy
    // is the one that can still load. After Unload only a forced call raises it.
    if (online && (force_up_version || (manifest_state == State::Empty && due))) {
        // With a cycle of 15, 0 becomes 1, 14 becomes 15 and 15 returns to 1; 0 is not produced
        // again.
        cacheVersion = cacheVersion % cacheVersionCycle + 1;
        store.SetInt(lastManifestCachePref, cacheVersion);
        if (settings.update_manifest_delay > 0) Utils::SetCurrentTimeToPref(timeCheckManifestPref);
    }

    // On a forced reload the previous manifest stays in instance until BufferManifest replaces it.
    manifest_state = State::Empty;
    loader = std::make_shared<LoadManifestBundle>();
    loader->AddOnLoadDone(&MainManifest::BufferManifest);
    loader->AddOnLoadDone(std::move(resul_call));
    // Each counter value gives its own cache version: global version 7 with counter 2 gives 21.
    // Adding 1 keeps counter 0 from turning the product into 0.
    const uint32_t version =
        ZellSettings::settings().global_assets_version() * static_cast<uint32_t>(cacheVersion + 1);
    loader->SetVersion(version);
    loader->allow_update_app_dialogue = false;
    loader->AllowRestartAfterError(0);
    loader->allow_wait_connection = settings.wait_network_for_sounds;
    // BufferManifest resets the static pointer when the load ends, so a local copy is used for the
    // call and the return value.
    auto result = loader;
    result->LoadOnZeroScene();
    return result;
}

void MainManifest::BufferManifest(ManifestPtr manifest) {
    instance = manifest;
    manifest_state = manifest ? State::Loaded : State::NotFound;
    loader.reset();
}

// Unloaded differs from Empty in that the next GetManifest loads again without raising the cache
// version. A load already under way is not stopped and will fill instance again.
void MainManifest::Unload() {
    instance.reset();
    manifest_state = State::Unloaded;
}

bool MainManifest::IsEnabledManifestLogic() {
    return ZellSettings::AllowedAssetBundles() &&
           !BundleManifestStateExtension::HasState(BundlesSettingsData::Current().manifest_state,
                                                   ManifestLogic::Disabled);
}

void MainManifest::UpdateAvailableLanguagesList(const ManifestPtr& manifest) {
    // Without a manifest, or with the language check off, the configured list stays as it is.
    if (!manifest || !BundleManifestStateExtension::HasState(BundlesSettingsData::Current().manifest_state,
                                                             ManifestLogic::CheckLanguages))
        return;
    auto languages = GetAvailableInManifes(manifest, nullptr);
    // The settings record is shared for the run; the offered languages follow the manifest.
    const_cast<ZellSettingsData&>(ZellSettings::settings()).available_languages = std::move(languages);
}

// The result starts with the locally stored languages and adds those named in the manifest without
// repeats. Other bundle names go to the second list if one is given. A null manifest gives an
// empty list, without even the local languages.
std::vector<Languages::Language> MainManifest::GetAvailableInManifes(
    const ManifestPtr& manifest, std::vector<std::string>* not_localized_result) {
    if (!manifest) {
        if (IsDevelopmentBuild())
            ZellDebugExtensions::Warning(
                ZellDebug::AssetBundles,
                "Main Asset Bundle Manifest are not found and added available languages "
                "skipped.\nAsset Bundle with main Manifest must be placed: " +
                    LoadManifestBundle::GetMainManifestURL());
        return {};
    }
    std::vector<Languages::Language> result = ZellSettings::settings().localized_local_storage;
    const auto& bundles = BundlesSettingsData::Current().bundles;
    // Only the length of the first bundle's postfix is used; the ending itself is not compared.
    // With the postfix .lang, 5 characters are cut and english.lang becomes english. A name no
    // longer than the postfix gives an empty stem and is not taken as a language.
    const size_t cut = bundles.empty() ? 0 : bundles.front().path.postfix.size();
    for (const std::string& name : manifest->AllBundles()) {
        Languages::Language language{};
        const std::string stem = name.size() > cut ? name.substr(0, name.size() - cut) : std::string();
        if (TryParseLanguage(stem, language)) {
            if (std::find(result.begin(), result.end(), language) == result.end()) result.push_back(language);
        } else if (not_localized_result) {
            not_localized_result->push_back(name);
        }
    }
    return result;
}

}  // namespace Zell::AssetBundles
