/*
 * Answers which language to use and passes changes on to LocalizationManager, which holds the
 * current one. DetectLanguage chooses a language from the saved setting, the device and the
 * available list, in that order of preference. The device's language comes from the engine, or
 * from Java in one Android case, and is mapped to the Language enum. Choosing and saving are
 * separate calls: SetLanguage here doesn't write the setting, and SaveSetting doesn't switch the
 * language.
 */
#include "framework/localization/languages.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/android/java.h"
#include "engine/store/key_value_store.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/utils.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/localization_manager.h"

namespace Languages {
namespace {

using Zell::Utility::ZellDebug;
using Zell::Utility::ZellDebugExtensions;

// The device's Java locale names its language in English ("Hindi", "Kazakh").
Language JavaLocaleLanguage() {
    try {
        engine::android::JavaClass locale("java/util/Locale");
        auto current = locale.InvokeStatic<engine::android::JavaObject>("getDefault");
        // Asking for the display name in the US locale gives it in English whatever the device's
        // language, so it can be matched with enum names.
        auto us = locale.StaticField<engine::android::JavaObject>("US");
        auto name = current.Invoke<std::string>("getDisplayLanguage", us);
        return Zell::Utils::ToEnum<Language>(name, Language::English);
    } catch (const std::exception& e) {
        // A failing Java call is logged and answered with English, so detection still gets a
        // result.
        ZellDebugExtensions::Log(ZellDebug::Localization,
                                 std::string("Java locale unavailable: ") + e.what());
        return Language::English;
    }
}

}  // namespace

std::string Name(Language language) {
    return engine::EnumInfo<Language>::ToString(language);
}

std::string LowerName(Language language) {
    std::string name = Name(language);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The order counts: GetNextLanguage steps through it, and GetMainLanguage may fall back to its
// first entry.
const std::vector<Language>& available_languages() {
    return Zell::ZellSettings::settings().available_languages;
}

bool IsAvailable(Language language) {
    const auto& list = available_languages();
    return std::find(list.begin(), list.end(), language) != list.end();
}

// Gives the position in localized_local_storage, so the third entry returns 2. None gives -1 even
// if it is listed.
int IndexOfLocalStorage(Language language) {
    if (language == Language::None) return -1;
    const auto& list = Zell::ZellSettings::settings().localized_local_storage;
    auto it = std::find(list.begin(), list.end(), language);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool IsLocalStorage(Language language) {
    return IndexOfLocalStorage(language) >= 0;
}

void SaveSetting(Language language) {
    // The enum's number is stored, so renumbering Language would change the meaning of settings
    // already saved.
    engine::Store().SetInt(settings_lang_pref, static_cast<int>(language));
    Zell::NextFrameCall::SavePrefs();
}

void SetLanguage(Language language) {
    ZellDebugExtensions::Log(ZellDebug::Localization, "SetLanguage: " + Name(language));
    Zell::LocalizationManager::SetLanguage(language);
}

// The match is exact, including case, and covers available languages only; another name leaves the
// language unchanged.
void SetLanguageByName(const std::string& name) {
    for (Language language : available_languages()) {
        if (Name(language) == name) {
            SetLanguage(language);
            return;
        }
    }
}

Language GetLanguage() {
    return Zell::LocalizationManager::GetLanguage();
}

std::string GetLanguageName() {
    return Name(GetLanguage());
}

// English wins when it is available or the list is empty; otherwise the first entry is used.
Language GetMainLanguage() {
    const auto& list = available_languages();
    if (list.empty() || IsAvailable(Language::English)) return Language::English;
    return list.front();
}

Language GetNextLanguage() {
    Language current = GetLanguage();
    const auto& list = available_languages();
    auto it = std::find(list.begin(), list.end(), current);
    // Also catches an empty list, so front() below is reached only when there is an entry. From
    // the last language the step wraps to the first.
    if (it == list.end()) return current;
    ++it;
    return it == list.end() ? list.front() : *it;
}

Language GetSystemLanguage() {
    Language language = GetOSLanguage();
    ZellDebugExtensions::Log(ZellDebug::Localization, "Device language is " + Name(language));
    return language;
}

Language GetOSLanguage() {
    engine::SystemLanguage system = engine::App::SystemLanguage();
    // Only a Hindi report on Android is checked with Java, and the answer may be another language.
    if (system == engine::SystemLanguage::Hindi &&
        engine::App::Platform() == engine::RuntimePlatform::Android)
        return JavaLocaleLanguage();
    return FinlterNotSupported(system);
}

Language DetectLanguage(bool checkAvailable) {
    auto saved = static_cast<Language>(engine::Store().GetInt(settings_lang_pref, 0));
    // A saved language that is no longer available is passed over, even when checkAvailable is
    // false.
    if (saved != Language::None && IsAvailable(saved)) return saved;
    Language device = GetSystemLanguage();
    if (!checkAvailable || IsAvailable(device)) return device;
    // The substitute is tried only after the device's own language proves unavailable. A Ukrainian
    // device gets Ukrainian if listed, otherwise Russian if listed, otherwise the main language.
    device = GetOverrideLanguage(device);
    return IsAvailable(device) ? device : GetMainLanguage();
}

Language GetOverrideLanguage(Language language) {
    switch (language) {
        case Language::Belarusian:
        case Language::Latvian:
        case Language::Lithuanian:
        case Language::Ukrainian:
            return Language::Russian;
        default:
            return language;
    }
}

// Judges by the device's language, not by the one chosen in the game.
bool IsMuslim() {
    switch (GetOSLanguage()) {
        case Language::Arabic:
        case Language::Indonesian:
        case Language::Turkish:
        case Language::Kazakh:
            return true;
        default:
            return false;
    }
}

Language FinlterNotSupported(engine::SystemLanguage systemLanguage) {
    switch (systemLanguage) {
        case engine::SystemLanguage::Catalan:
            return Language::Spanish;
        case engine::SystemLanguage::ChineseSimplified:
        case engine::SystemLanguage::ChineseTraditional:
            return Language::Chinese;
        default:
            // The number is carried over unchanged, so Language must keep the same values as
            // engine::SystemLanguage for the languages they share.
            return static_cast<Language>(static_cast<int>(systemLanguage));
    }
}

// Handlers are passed straight to LocalizationManager's language-loaded event; nothing is kept
// here.
void AddOnLangChange(const LanguageHandler& handler) {
    Zell::LocalizationManager::AddOnLanguageLoaded(handler);
}

void RemoveOnLangChange(const LanguageHandler& handler) {
    Zell::LocalizationManager::RemoveOnLanguageLoaded(handler);
}

}  // namespace Languages
