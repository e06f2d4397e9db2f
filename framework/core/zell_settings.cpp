/*
 * Loads one settings record on first use and hands out that same record until a reload or a static
 * reset. ZellSettings::settings() calls Init() when nothing is held; Init() fetches the record
 * through LoadRecord(), where the loaded version field is range-checked, and then copies one flag
 * of it into AwakeStatic. A start-up hook calls settings() before the first scene, so the flag is
 * in place early. The record works out its asset version and folder name from a single field, in
 * which two special values have their own meaning.
 */
#include "framework/core/zell_settings.h"

#include "engine/platform/app.h"
#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "framework/core/awake_static.h"

namespace Zell {
namespace {

// A static inside a function is built on the first call, so other static initialisers can use it
// whatever their order. The reference lets Init() replace the pointer and the reset clear it.
std::shared_ptr<const ZellSettingsData>& Loaded() {
    static std::shared_ptr<const ZellSettingsData> loaded;
    return loaded;
}

ENGINE_STATIC_RESET([] { Loaded().reset(); });

const char* const kResourceName = "ProjectSettings";

// A missing resource is no error, but it is said once: the defaults stand in.
std::shared_ptr<const ZellSettingsData> LoadRecord() {
    auto loaded = engine::Resources::Load<ZellSettingsData>(kResourceName);
    if (!loaded.IsSet()) {
        engine::Log::Warning(std::string("No usable \"") + kResourceName + "\" resource; the default settings are used");
        return std::make_shared<ZellSettingsData>();
    }
    // This needs the mutable record, since callers only get it as const. The default record above
    // skips the step: both of its version fields start from the same constant.
    loaded->ApplyLoadedFields();
    return loaded.Shared();
}

// All decimal digits of the text read as one number; 1 when there are none or too many.
uint32_t VersionNumberOf(const std::string& text) {
    uint64_t number = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        any = true;
        number = number * 10 + static_cast<uint64_t>(c - '0');
        // Checking after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit sum cannot overflow.
        if (number > 4294967295ull) return 1;
    }
    return any ? static_cast<uint32_t>(number) : 1;
}

std::string ApplicationVersion() {
    return engine::App::Version();
}

}  // namespace

void ZellSettingsData::Fields(engine::FieldVisitor& v) {
    v("android_policy_url", android_policy_url);
    v("ios_policy_url", ios_policy_url);
    v("android_terms_url", android_terms_url);
    v("ios_terms_url", ios_terms_url);
    v("click_btn_sound", click_btn_sound);
    v("audio_controller_debug", audio_controller_debug);
    v("audio_standard_lang", audio_standard_lang);
    v("audio_groups", audio_groups);
    v("scene_loader_debug", scene_loader_debug);
    v("transition_duration", transition_duration);
    v("first_scene_name", first_scene_name);
    v("video_player_scene_name", video_player_scene_name);
    v("splash_video_path", splash_video_path);
    v("transition_method", transition_method);
    v("available_languages", available_languages);
    v("localized_local_storage", localized_local_storage);
    v("locale_text_format", locale_text_format);
    v("localized_text_path", localized_text_path);
    v("asset_bundle_storage_enabled", asset_bundle_storage_enabled);
    v("global_bundle_storage_path", global_bundle_storage_path);
    v("custom_global_assets_version", custom_global_assets_version_data);
    v("asset_bundle_request_timeout", asset_bundle_request_timeout);
    v("asssetbundle_pathes", asssetbundle_pathes);
    v("interstitial_ad_startup_delay", interstitial_ad_startup_delay);
    v("experimental_logic", experimental_logic);
    v("portrait_orientation_only", portrait_orientation_only);
    v("static_awake_initialization", static_awake_initialization);
    v("resized_capture_hotkey", resized_capture_hotkey);
    v("locking_capture_aspects", locking_capture_aspects);
    v("hidden_menu_access_code", hidden_menu_access_code);
}

void ZellSettingsData::ApplyLoadedFields() {
    // The upper bound is itself allowed, because it is the special value for "no version folder".
    // A stored 7 becomes 7; a stored -5 leaves the version as it was and is overwritten by it, so
    // the two fields agree afterwards.
    if (custom_global_assets_version_data >= 0 &&
        custom_global_assets_version_data <= static_cast<int64_t>(PathInfo::without_version_folder))
        custom_global_assets_version = static_cast<uint32_t>(custom_global_assets_version_data);
    else
        custom_global_assets_version_data = custom_global_assets_version;
}

ENGINE_DATA_ASSET(ZellSettingsData, "Zell::ZellSettingsData");
// Settles the record, and with it the start-up gate, before any gated routine of the later wave.
ENGINE_STARTUP(BeforeFirstScene, "Zell::ZellSettings", [] { ZellSettings::settings(); });
ENGINE_DATA_ASSET(Linker::ProjectSettingsContainer, "Zell::Linker::ProjectSettingsContainer");

uint32_t ZellSettingsData::global_assets_version() const {
    if (custom_global_assets_version == PathInfo::without_version_folder) return 1;
    // Zero means the number is taken from the application version; any value other than the two
    // special ones is returned as it is.
    if (custom_global_assets_version == 0) return VersionNumberOf(ApplicationVersion());
    return custom_global_assets_version;
}

std::string ZellSettingsData::global_assets_version_folder() const {
    if (custom_global_assets_version == PathInfo::without_version_folder) return {};
    return std::to_string(ZellSettings::settings().global_assets_version());
}

const ZellSettingsData& ZellSettings::settings() {
    if (!Loaded()) Init();
    return *Loaded();
}

void ZellSettings::Init() {
    // Loaded() is still empty while LoadRecord() runs, so nothing on that path may call
    // settings(), or it would enter Init() again.
    Loaded() = LoadRecord();
    AwakeStatic::enabled = Loaded()->static_awake_initialization;
}

bool ZellSettings::AllowedAssetBundles() {
    return settings().asset_bundle_storage_enabled;
}

}  // namespace Zell
