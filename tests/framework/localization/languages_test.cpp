/*
 * Checks how the language is chosen from three sources: the saved choice, the device language and
 * the languages offered in the settings. Tests set the device language and the settings JSON, then
 * ask Languages for a result. The choice is saved as a number under "CurrentLanguage", and the
 * offered list uses the same numbers: 10 is English, 30 Russian, 15 German, 34 Spanish and 6
 * Chinese. Start() stores a language too, so detection tests delete or overwrite that key after
 * it.
 */
#include "framework/localization/languages.h"

#include <gtest/gtest.h>

#include "engine/android/java_registry.h"
#include "engine/store/key_value_store.h"
#include "framework/localization/localization_manager.h"
#include "tests/framework/localization/localization_fixture.h"
#include "tests/support/fake_java.h"

namespace {

using engine::SystemLanguage;
using Languages::Language;

class LanguagesTest : public zelltest::LocalizationTest {};

TEST_F(LanguagesTest, DetectionFromTheDeviceLanguage) {
    struct Case {
        const char* available;
        SystemLanguage device;
        Language checked;    // DetectLanguage(true)
        Language unchecked;  // DetectLanguage(false)
    };
    // With the check on, a device language that is not offered is replaced. Ukrainian, Belarusian,
    // Latvian and Lithuanian turn into Russian if it is offered; otherwise English is taken if
    // offered, then the first entry of the list. An empty list gives English. With the check off,
    // the device language comes back even when it is not offered.
    const std::vector<Case> cases = {
        {"[10, 30]", SystemLanguage::Russian, Language::Russian, Language::Russian},
        {"[10, 30]", SystemLanguage::Ukrainian, Language::Russian, Language::Ukrainian},
        {"[10, 30]", SystemLanguage::Belarusian, Language::Russian, Language::Belarusian},
        {"[10, 30]", SystemLanguage::Latvian, Language::Russian, Language::Latvian},
        {"[10, 30]", SystemLanguage::Lithuanian, Language::Russian, Language::Lithuanian},
        {"[10, 30]", SystemLanguage::French, Language::English, Language::French},
        {"[30, 15]", SystemLanguage::French, Language::Russian, Language::French},
        {"[15]", SystemLanguage::Ukrainian, Language::German, Language::Ukrainian},
        {"[]", SystemLanguage::German, Language::English, Language::German},
        {"[10, 34]", SystemLanguage::Catalan, Language::Spanish, Language::Spanish},
        {"[10, 6]", SystemLanguage::ChineseTraditional, Language::Chinese, Language::Chinese},
        {"[10, 6]", SystemLanguage::ChineseSimplified, Language::Chinese, Language::Chinese},
        // Numbers of the engine list that name no language of ours.
        {"[30, 10]", SystemLanguage::Afrikaans, Language::English, Language::None},
        {"[30, 15]", SystemLanguage::Unknown, Language::Russian, static_cast<Language>(43)},
        {"[30, 15]", SystemLanguage::Hindi, Language::Russian, static_cast<Language>(42)},
    };
    Start();
    store->DeleteKey("CurrentLanguage");  // the first language got stored at start-up
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.available) + " device " + engine::SystemLanguageName(c.device));
        Settings(std::string(R"({"available_languages": )") + c.available + "}");
        SetDevice(c.device);
        EXPECT_EQ(Languages::DetectLanguage(true), c.checked);
        EXPECT_EQ(Languages::DetectLanguage(false), c.unchecked);
    }
}

TEST_F(LanguagesTest, SavedChoiceWinsWhileOfferedAndIsKeptWhenNot) {
    SetDevice(SystemLanguage::French);
    WriteSettings(R"({"available_languages": [10, 30, 15]})");
    Start();
    // The saved German wins over the French device, with and without the check.
    store->SetInt("CurrentLanguage", 15);
    EXPECT_EQ(Languages::DetectLanguage(true), Language::German);
    EXPECT_EQ(Languages::DetectLanguage(false), Language::German);

    // German is no longer offered, so the saved 15 is passed over even by the unchecked call,
    // which goes back to the device's French. The stored number is not erased, so the choice
    // counts again once German returns to the list.
    Settings(R"({"available_languages": [10, 30]})");
    EXPECT_EQ(Languages::DetectLanguage(true), Language::English);
    EXPECT_EQ(Languages::DetectLanguage(false), Language::French);
    EXPECT_EQ(store->GetInt("CurrentLanguage"), 15);
}

TEST_F(LanguagesTest, ChosenLanguageIsSavedForTheNextRun) {
    SetDevice(SystemLanguage::English);
    Start();
    ASSERT_EQ(Languages::GetLanguage(), Language::English);
    std::vector<Language> raised;
    Languages::AddOnLangChange(Languages::LanguageHandler([&](Language l) { raised.push_back(l); }));

    Languages::SetLanguageByName("russian");  // names match exactly
    EXPECT_TRUE(raised.empty());
    Languages::SetLanguageByName("Russian");
    // The handler runs inside the call: the event is already recorded here, before any frame has
    // been stepped.
    EXPECT_EQ(raised, std::vector<Language>{Language::Russian});
    EXPECT_EQ(Languages::GetLanguage(), Language::Russian);
    Step();
    // What a restart reads back.
    ASSERT_TRUE(store->Saved().contains("CurrentLanguage"));
    EXPECT_EQ(store->Saved().at("CurrentLanguage").i, 30);
    EXPECT_EQ(Languages::DetectLanguage(true), Language::Russian);

    // The language already loaded: nothing changes, no event.
    Languages::SetLanguage(Language::Russian);
    EXPECT_EQ(raised.size(), 1u);
    // Not offered: an error, and the loaded language is announced again.
    Languages::SetLanguage(Language::German);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Language are not available for project German"));
    // The second entry comes from the refused German. Choosing the loaded Russian again added
    // none.
    EXPECT_EQ(raised, (std::vector<Language>{Language::Russian, Language::Russian}));
    EXPECT_EQ(Languages::GetLanguage(), Language::Russian);
}

TEST_F(LanguagesTest, MainAndNextLanguage) {
    Start();
    struct Case {
        const char* available;
        Language main;
    };
    // English is the main language if it is offered at any place in the list, or if the list is
    // empty. Otherwise the first entry is taken, here Russian for [30, 15].
    for (auto c : {Case{"[]", Language::English}, Case{"[30, 10]", Language::English},
                   Case{"[30, 15]", Language::Russian}}) {
        Settings(std::string(R"({"available_languages": )") + c.available + "}");
        EXPECT_EQ(Languages::GetMainLanguage(), c.main) << c.available;
    }

    Settings(R"({"available_languages": [10, 30, 15]})");
    Zell::LocalizationManager::SetLanguage(Language::German);
    ASSERT_EQ(Languages::GetLanguage(), Language::German);
    // The next language follows the order of the list and wraps around: German is last in [10, 30,
    // 15], so English comes next, and after English comes Russian.
    EXPECT_EQ(Languages::GetNextLanguage(), Language::English);
    Zell::LocalizationManager::SetLanguage(Language::English);
    EXPECT_EQ(Languages::GetNextLanguage(), Language::Russian);

    Settings(R"({"available_languages": [10, 30]})");
    // With no text storage and no saved key there is no current language to step on from. The
    // result is then the device language, French, although the list does not offer it.
    Zell::LocalizationManager::SetStorage(nullptr);
    store->DeleteKey("CurrentLanguage");
    SetDevice(SystemLanguage::French);
    EXPECT_EQ(Languages::GetNextLanguage(), Language::French);
}

TEST_F(LanguagesTest, HindiOnAndroidAsksTheJavaLocale) {
    SetDevice(SystemLanguage::Hindi, engine::RuntimePlatform::Android);
    Start();
    using engine::android::JavaArgs;
    using engine::android::JavaInstance;
    using engine::android::JavaValue;
    // Registers a Locale class whose display language is the given answer, whatever arguments are
    // passed. The answer is captured by value because the method runs after this lambda has
    // returned.
    auto registerLocale = [](std::string answer) {
        test::FakeJava::Register("java/util/Locale")
            .Static("getDefault",
                    [](const JavaArgs&) {
                        return JavaValue(engine::android::JavaRegistry::NewInstance("java/util/Locale"));
                    })
            .StaticField("US", JavaValue(engine::android::JavaRegistry::NewInstance("java/util/Locale")))
            .Method("getDisplayLanguage",
                    [answer](JavaInstance&, const JavaArgs&) { return JavaValue(answer); });
    };
    // No Java class at all: English.
    EXPECT_EQ(Languages::GetOSLanguage(), Language::English);

    // The lower-case name is recognised here, unlike in SetLanguageByName, which needs the exact
    // case.
    registerLocale("kazakh");
    EXPECT_EQ(Languages::GetOSLanguage(), Language::Kazakh);
    EXPECT_TRUE(Languages::IsMuslim());
    registerLocale("Hindi");
    EXPECT_EQ(Languages::GetOSLanguage(), Language::Hindi);
    // A display name that matches no known language falls back to English, not to the Hindi that
    // the device reports.
    registerLocale("Klingon");
    EXPECT_EQ(Languages::GetOSLanguage(), Language::English);

    // An exception thrown on the Java side must not reach the caller; it ends in English like the
    // missing class.
    test::FakeJava::Register("java/util/Locale")
        .Throws("getDefault", "java.lang.RuntimeException: no locale");
    EXPECT_EQ(Languages::GetOSLanguage(), Language::English);
}

}  // namespace
