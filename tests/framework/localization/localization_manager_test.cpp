/*
 * Runs the static LocalizationManager through look-ups before loading, sounds by language, the
 * text table that arrives with the first scene transition, and the fallbacks for a missing or
 * malformed table. Tests put settings, table files and in-memory clips in place first, then start
 * the run and let frames pass, so that loading finds them. They check the returned text or clip
 * together with the log, since different failures can return the same placeholder and differ just
 * in what is reported.
 */
#include "framework/localization/localization_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/core/awake_static.h"
#include "framework/localization/languages.h"
#include "framework/localization/localization_storage.h"
#include "framework/localization/localization_text.h"
#include "tests/framework/localization/localization_fixture.h"

namespace {

using engine::LogType;
using engine::SystemLanguage;
using Languages::Language;
using Zell::LocalizationManager;

class ManagerTest : public zelltest::LocalizationTest {
protected:
    // The language is used in the file name as given: "english" makes
    // Resources/LanguageText/Textenglish.json. The temporary stream closes at the end of its
    // statement, so the content is written out before a later load looks for it.
    void Table(const std::string& language, const std::string& content) {
        std::filesystem::create_directories(root / "Resources" / "LanguageText");
        std::ofstream(root / "Resources" / "LanguageText" / ("Text" + language + ".json")) << content;
    }
    // Pastes the text in unescaped, so a quote or backslash in it would break the JSON.
    static std::string Json(const std::string& text) {
        return R"({"data":[{"key":"play_btn","text":")" + text + R"("}]})";
    }
    // Folder and name are joined as they stand, so the folder must end in a slash.
    void Clip(const std::string& folder, const std::string& name) {
        engine::Resources::AddInMemory(folder + name, engine::audio::Clip::Silent(name, 1.0f));
    }
    // Starts with JSON tables and runs the first transition (which loads the first table).
    void StartThroughFirstTransition() {
        WriteSettings(R"({"locale_text_format": 1, "first_scene_name": "Next"})");
        Start();
        // A failed ASSERT in a helper leaves the helper and not the test, so the caller's checks
        // would still run.
        ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "Next"; }, 10.0f));
        // A fixed time, not a wait for the table: the test without any table would never see one
        // arrive.
        RunFor(2.0f);
    }
};

TEST_F(ManagerTest, LookUpsBeforeAnythingIsLoaded) {
    EXPECT_EQ(LocalizationManager::GetString("play_btn", "Scene text"), "Scene text");
    EXPECT_EQ(log().Count(LogType::Error), 0);  // no text format configured
    EXPECT_FALSE(LocalizationManager::GetSound("Hello"));
    EXPECT_TRUE(
        log().Contains(LogType::Error,
                       "You try to get the AudioClip [Hello] early. Resources are still being analyzed. "
                       "Everything should be ready during the transition from the initialization scene."));
    LocalizationManager::AddSound(engine::audio::Clip::Silent("Hello", 1), true);
    EXPECT_TRUE(log().Contains(LogType::Error, "You try to add the AudioClip [Hello] early."));

    // The silent look-up above ran with no text format. Once one is set, asking before the table
    // is there is logged as early, and without a scene text the answer is the placeholder.
    Settings(R"({"locale_text_format": 4})");
    EXPECT_EQ(LocalizationManager::GetString("play_btn"), "####");
    EXPECT_TRUE(log().Contains(LogType::Error, "You try to get the string [play_btn] early."));
}

TEST_F(ManagerTest, SoundsByLowerCaseNameLanguageFirst) {
    // Set before Start() so that the run picks Russian and loads that folder's clips.
    SetDevice(SystemLanguage::Russian);
    Clip("Sounds/MultiLanguage/Russian/", "Hello");
    Clip("Sounds/MultiLanguage/English/", "Hello");
    Clip("Sounds/MultiLanguage/English/", "OnlyEnglish");
    Clip("Sounds/NonLanguage/", "Click");
    Start();
    ASSERT_TRUE(LocalizationManager::storage());
    // This reference is used again after the switch to English, so SetLanguage has to refill the
    // same storage object and not replace it.
    auto& storage = *LocalizationManager::storage();

    auto hello = LocalizationManager::GetSound("HELLO");
    ASSERT_TRUE(hello);
    // Storage keys are lower case and the requested name is lowered too: "HELLO" finds the clip
    // registered as "Hello" under "hello".
    EXPECT_EQ(hello, storage.language_sounds.at("hello"));
    EXPECT_TRUE(LocalizationManager::GetSound("click"));
    log().Clear();
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(LocalizationManager::GetSound("OnlyEnglish"));
    EXPECT_TRUE(log().Contains(LogType::Error, "Sound [OnlyEnglish] not found!"));
    EXPECT_EQ(log().Count(LogType::Error), 1) << "a name asked for every frame is reported once";

    // A second clip of the same name is refused; the first stays.
    LocalizationManager::AddSound(engine::audio::Clip::Silent("hello", 2), true);
    EXPECT_TRUE(log().Contains(LogType::Exception, "Can't add sound [hello]"));
    EXPECT_EQ(LocalizationManager::GetSound("Hello"), hello);
    LocalizationManager::AddSound(nullptr, false);
    EXPECT_TRUE(log().Contains(LogType::Error, "You try to add the NULL AudioClip"));

    LocalizationManager::SetLanguage(Language::English);
    EXPECT_TRUE(LocalizationManager::GetSound("onlyenglish"));
    // Both languages have a "Hello" clip, so the same name now has to give the English one.
    EXPECT_NE(LocalizationManager::GetSound("hello"), hello);

    // Without shared clips a name the language lacks is silently none.
    storage.nonlanguage_sounds.clear();
    log().Clear();
    EXPECT_FALSE(LocalizationManager::GetSound("nothing"));
    EXPECT_EQ(log().Count(LogType::Error), 0);
}

TEST_F(ManagerTest, FirstTransitionLoadsTheTableAndChangesFollow) {
    Table("english", Json("Play"));
    Table("russian", Json("Играть"));
    WriteSettings(R"({"locale_text_format": 1, "first_scene_name": "Next"})");
    Start();
    // On the start-up scene the table only waits for the first transition.
    EXPECT_EQ(LocalizationManager::GetString("play_btn", "Scene"), "Scene");
    // Waits for the table itself, since the new scene can be active before the table has loaded.
    ASSERT_TRUE(RunUntil([] { return LocalizationManager::localization_text() != nullptr; }, 10.0f));
    EXPECT_EQ(LocalizationManager::loaded_text_lang(), Language::English);
    EXPECT_EQ(LocalizationManager::GetString("play_btn"), "Play");

    log().Clear();
    // Three answers for a key the table lacks: no scene text gives the placeholder silently, an
    // empty one gives the placeholder and an error, and a non-empty one comes back unchanged.
    EXPECT_EQ(LocalizationManager::GetString("missing"), "####");
    EXPECT_EQ(log().Count(LogType::Error), 0);
    EXPECT_EQ(LocalizationManager::GetString("missing", ""), "####");
    EXPECT_TRUE(log().Contains(LogType::Error, "Text with key 'missing'  does not exist ."));
    // Text keys are case-sensitive, unlike sound names, so "Play_btn" does not find "play_btn".
    EXPECT_EQ(LocalizationManager::GetString("Play_btn", "Scene"), "Scene");

    // Outside the start-up scene a change loads at once; the old table serves meanwhile.
    Languages::SetLanguage(Language::Russian);
    ASSERT_TRUE(RunUntil([] { return LocalizationManager::loaded_text_lang() == Language::Russian; }, 5.0f));
    EXPECT_EQ(LocalizationManager::GetString("play_btn"), "Играть");
}

// The device asks for Russian but just the English table exists: the load warns about Russian,
// then takes English, and loaded_text_lang() names the table really in use.
TEST_F(ManagerTest, MissingTableFallsBackToTheMainLanguageOnce) {
    SetDevice(SystemLanguage::Russian);
    Table("english", Json("Play"));
    StartThroughFirstTransition();
    EXPECT_TRUE(log().Contains(LogType::Warning, "Text file for Russian not found !"));
    EXPECT_EQ(LocalizationManager::loaded_text_lang(), Language::English);
    EXPECT_EQ(LocalizationManager::GetString("play_btn"), "Play");
}

TEST_F(ManagerTest, MalformedTableIsRefusedAndThePreviousOneStays) {
    Table("english", Json("Play"));
    // The closing bracket of the list and the brace of the root are left off, so the file is found
    // but cannot be parsed.
    Table("russian", R"({"data":[{"key":"play_btn","text":"Играть"})");
    StartThroughFirstTransition();
    ASSERT_EQ(LocalizationManager::GetString("play_btn"), "Play");

    Languages::SetLanguage(Language::Russian);
    // A refused table leaves loaded_text_lang() as it was, so there is no change to wait for and
    // the test lets a fixed time pass.
    RunFor(1.0f);
    EXPECT_TRUE(log().Contains(LogType::Error, "Text table is not valid JSON"));
    EXPECT_TRUE(log().Contains(LogType::Error, "russian' cannot be read")) << log().Dump();
    EXPECT_FALSE(log().Contains(LogType::Warning, "Text file for Russian not found")) << "the table was found";
    // The chosen language and the language of the loaded table may differ after a failure: the
    // choice stays Russian while the texts stay English.
    EXPECT_EQ(Languages::GetLanguage(), Language::Russian);
    EXPECT_EQ(LocalizationManager::loaded_text_lang(), Language::English);
    EXPECT_EQ(LocalizationManager::GetString("play_btn"), "Play");
}

// English is already the language to fall back to, so a second attempt would ask for the same
// file. One warning shows that the load stops after the first.
TEST_F(ManagerTest, MainLanguageTableMissingIsNotRetried) {
    StartThroughFirstTransition();
    int warnings = 0;
    for (const auto& line : Messages(LogType::Warning))
        warnings += line.find("Text file for") != std::string::npos;
    EXPECT_EQ(warnings, 1) << log().Dump();
    EXPECT_EQ(LocalizationManager::localization_text(), nullptr);
    EXPECT_EQ(LocalizationManager::GetString("play_btn", "Scene"), "Scene");
}

// Both settings leave storage() null, but by different ways: bundle storage lets Init() return
// normally, while the closed gate leaves it by throwing SkipAwakeStatic. The settings must be
// reloaded before Init() reads them.
TEST_F(ManagerTest, GateClosedOrBundleStorageLeavesNoStorage) {
    Settings(R"({"asset_bundle_storage_enabled": true})");
    Zell::Localization::InitLocalization::Init();
    EXPECT_EQ(LocalizationManager::storage(), nullptr);
    Settings(R"({"static_awake_initialization": false})");
    EXPECT_THROW(Zell::Localization::InitLocalization::Init(), Zell::AwakeStatic::SkipAwakeStatic);
    EXPECT_EQ(LocalizationManager::storage(), nullptr);
}

}  // namespace
