/*
 * Checks how the project settings are read from a JSON resource and which defaults apply when the
 * resource is missing, malformed or has fields of the wrong kind. It also covers the effects on
 * other parts: the gate for static initialization, the audio debug switch and the version of the
 * global assets. Tests write a settings file into their own data folder, reset the resource cache,
 * run Init again and then compare both the record and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/app.h"
#include "engine/resources/resources.h"
#include "framework/core/awake_static.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "tests/framework/core/runtime_fixture.h"
#include "engine/runtime/runtime.h"

using Zell::ZellSettings;
using Zell::ZellSettingsData;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, which hands it to the runtime options. The version
        // test below derives 123 from it.
        appVersion = "1.2.3";
        RuntimeTest::SetUp();
        Start();
        log().Clear();
    }
    // A changed resource file is read again only by a fresh resource cache.
    void Reload(const std::string& json) {
        // The order matters: the file has to be there before the cache is emptied, and Init must
        // come last to read it through the fresh cache.
        WriteSettings(json);
        engine::Resources::Reset();
        ZellSettings::Init();
    }
};

// Used for the missing, the malformed and the shipped resource alike, so a changed default has to
// be changed here and in the shipped file together.
void ExpectDefaults(const ZellSettingsData& s) {
    EXPECT_EQ(s.first_scene_name, "MainMenu");
    EXPECT_FLOAT_EQ(s.transition_duration, 0.5f);
    EXPECT_EQ(s.transition_method, Zell::SceneManagement::TransitionMethod::Tween);
    EXPECT_EQ(s.available_languages,
              (std::vector<Languages::Language>{Languages::Language::English, Languages::Language::Russian}));
    EXPECT_FALSE(s.asset_bundle_storage_enabled);
    EXPECT_TRUE(s.static_awake_initialization);
    EXPECT_TRUE(s.interstitial_ad_startup_delay);
    EXPECT_EQ(s.audio_groups, (std::vector<Zell::Audio::AudioGroupSettings>{
                                  {false, false, 0.8f}, {false, false, 1.0f}, {true, true, 0.3f}}));
    EXPECT_EQ(s.localized_text_path, (Zell::PathInfo{"LanguageText/Text", ""}));
    // This is the largest 32-bit value and marks that no custom version is set; the version then
    // comes out as 1 with an empty folder name.
    EXPECT_EQ(s.custom_global_assets_version, 4294967295u);
    EXPECT_EQ(s.resized_capture_hotkey, 293);
}

TEST_F(SettingsTest, MissingResourceGivesTheDefaultRecordWithOneWarning) {
    // SetUp cleared the log after start-up, so the single warning counted below comes from this
    // call.
    ZellSettings::Init();
    ExpectDefaults(ZellSettings::settings());
    EXPECT_TRUE(Zell::AwakeStatic::enabled);
    ASSERT_EQ(log().Entries().size(), 1u) << log().Dump();
    EXPECT_EQ(log().Entries()[0].type, engine::LogType::Warning);
    EXPECT_NE(log().Entries()[0].message.find("\"ProjectSettings\""), std::string::npos);
}

TEST_F(SettingsTest, FieldsOfTheWrongKindAreNamedInOneWarningAndKeepTheirDefaults) {
    // Two fields have the wrong kind and one is right. The bad ones must not stop the good one
    // from being read, and both have to be named in the same warning.
    Reload(R"({"first_scene_name": 5, "transition_duration": "slow", "static_awake_initialization": false})");
    const auto& s = ZellSettings::settings();
    EXPECT_EQ(s.first_scene_name, "MainMenu");
    EXPECT_FLOAT_EQ(s.transition_duration, 0.5f);
    EXPECT_FALSE(s.static_awake_initialization) << "the well-typed field is read";
    const auto warnings = Messages(engine::LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u) << log().Dump();
    EXPECT_NE(warnings[0].find("first_scene_name"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("transition_duration"), std::string::npos) << warnings[0];
    // Separates this case from a malformed resource, which is logged as an error.
    EXPECT_EQ(Messages(engine::LogType::Error).size(), 0u);
}

TEST_F(SettingsTest, MalformedResourceIsLoggedAndDefaultsAreUsed) {
    // An object that breaks off, valid JSON that is not an object, and text that is no JSON at
    // all. Each has to end in the full default record and one error.
    for (const char* text : {"{\"first_scene_name\": ", "[1, 2]", "not json"}) {
        // Clears the previous round's error, as the count below is per text.
        log().Clear();
        Reload(text);
        ExpectDefaults(ZellSettings::settings());
        EXPECT_EQ(Messages(engine::LogType::Error).size(), 1u) << text;
    }
}

TEST_F(SettingsTest, ResourceValuesAndTheGate) {
    // Languages are given as numbers, here 30 for Russian, and the unknown key does not keep the
    // others from being read.
    Reload(R"({"first_scene_name": "Map", "static_awake_initialization": false,
               "audio_controller_debug": true, "custom_global_assets_version": 12,
               "available_languages": [30], "unknown": 1})");
    const auto& s = ZellSettings::settings();
    EXPECT_EQ(s.first_scene_name, "Map");
    EXPECT_EQ(s.available_languages, std::vector<Languages::Language>{Languages::Language::Russian});
    EXPECT_FALSE(Zell::AwakeStatic::enabled);
    // With the gate closed, Done throws to leave the static initialization early instead of
    // marking it as finished.
    EXPECT_THROW(Zell::AwakeStatic::Done<SettingsTest>(), Zell::AwakeStatic::SkipAwakeStatic);
    // Set by "audio_controller_debug"; this run is not a development build, where plain audio
    // lines would be off.
    EXPECT_TRUE(Zell::Utility::ZellDebugExtensions::IsEnabled(Zell::Utility::ZellDebug::Audio));
    EXPECT_EQ(s.global_assets_version(), 12u);
    EXPECT_EQ(s.global_assets_version_folder(), "12");
}

TEST_F(SettingsTest, GlobalAssetsVersion) {
    struct Case {
        const char* text;
        uint32_t version;
        const char* folder;
    };
    // Zero takes the digits of the application version, other values in range are used as they
    // are, and the folder carries the same number. Only the default gives version 1 without a
    // folder.
    const Case table[] = {
        {R"({"custom_global_assets_version": 4294967295})", 1, ""},
        {R"({"custom_global_assets_version": 0})", 123, "123"},  // the application's version 1.2.3
        {R"({"custom_global_assets_version": 12})", 12, "12"},
        {R"({"custom_global_assets_version": -5})", 1, ""},  // out of range: the default
    };
    for (auto& c : table) {
        Reload(c.text);
        EXPECT_EQ(ZellSettings::settings().global_assets_version(), c.version) << c.text;
        EXPECT_EQ(ZellSettings::settings().global_assets_version_folder(), c.folder) << c.text;
    }
}

TEST_F(SettingsTest, ShippedRecordReads) {
    // By default copy_file fails if the target exists, so no settings may have been written in
    // this test before.
    fs::copy_file(engine::DefaultDataRoot() / "Resources" / "ProjectSettings.json",
                  root / "Resources" / "ProjectSettings.json");
    engine::Resources::Reset();
    ZellSettings::Init();
    // A missing or faulty file would also end in the defaults, but with a warning or an error. The
    // empty log proves that the values were really read.
    EXPECT_TRUE(log().Entries().empty());
    ExpectDefaults(ZellSettings::settings());
}

}  // namespace
