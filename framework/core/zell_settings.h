#pragma once
// The framework's settings record, loaded once from the resource "ProjectSettings".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/assets.h"
#include "framework/core/settings_types.h"

namespace Zell {

struct ZellSettingsData : engine::DataAsset {
    std::string android_policy_url = "https://zell.example/privacy-policy";
    std::string ios_policy_url = "https://zell.example/ios/privacy-policy";
    std::string android_terms_url = "https://zell.example/terms-of-use";
    std::string ios_terms_url = "https://zell.example/ios/terms-of-use";
    std::string click_btn_sound = "Button - Click";
    bool audio_controller_debug = false;
    Languages::Language audio_standard_lang = Languages::Language::Russian;
    std::vector<Audio::AudioGroupSettings> audio_groups = {
        {false, false, 0.8f},
        {false, false, 1.0f},
        {true, true, 0.3f},
    };
    bool scene_loader_debug = false;
    float transition_duration = 0.5f;
    std::string first_scene_name = "MainMenu";
    std::string video_player_scene_name = "VideoPlayer";
    std::string splash_video_path;
    SceneManagement::TransitionMethod transition_method = SceneManagement::TransitionMethod::Tween;
    std::vector<Languages::Language> available_languages = {Languages::Language::English,
                                                            Languages::Language::Russian};
    std::vector<Languages::Language> localized_local_storage;
    TextFormat locale_text_format = TextFormat::none;
    PathInfo localized_text_path{"LanguageText/Text", ""};
    bool asset_bundle_storage_enabled = false;
    std::string global_bundle_storage_path;
    uint32_t custom_global_assets_version = PathInfo::without_version_folder;
    int asset_bundle_request_timeout = 30;
    std::vector<PathInfo> asssetbundle_pathes;
    bool interstitial_ad_startup_delay = true;
    bool experimental_logic = false;
    bool portrait_orientation_only = false;
    bool static_awake_initialization = true;
    int resized_capture_hotkey = 293;  // engine key code of F12
    bool locking_capture_aspects = false;
    // Four digits that open the hidden debug menu; never logged.
    std::string hidden_menu_access_code = "9483";

    // Data fields carry no unsigned kind: custom_global_assets_version travels
    // through this wider field and is range-checked when the record is loaded.
    int64_t custom_global_assets_version_data = PathInfo::without_version_folder;

    void Fields(engine::FieldVisitor& v) override;
    // Takes the version over from its data field; out of range keeps the default.
    void ApplyLoadedFields();

    uint32_t global_assets_version() const;
    std::string global_assets_version_folder() const;
};

namespace Linker {
struct ProjectSettingsContainer : ZellSettingsData {};
}  // namespace Linker

class ZellSettings {
public:
    // The loaded record; loads it on first use.
    static const ZellSettingsData& settings();
    // (Re)loads the record and sets the start-up gate from it.
    static void Init();
    static bool AllowedAssetBundles();
};

}  // namespace Zell
