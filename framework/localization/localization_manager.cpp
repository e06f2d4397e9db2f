/*
 * Answers requests for strings and clips from one shared state that holds the installed storage
 * and the loaded text table. A language change goes to the storage, which calls back into
 * InitLanguageText. That queues a loader, whose answer comes to ResultLoadTextHandler and replaces
 * the table only if its language is still the requested one. A failed load asks for the main
 * language's table instead. Storage and text are replaced separately, so for a while they can
 * belong to different languages.
 */
#include "framework/localization/localization_manager.h"

#include <set>
#include <string>

#include "engine/base/static_reset.h"
#include "engine/runtime/runtime.h"
#include "framework/core/awake_static.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "framework/localization/loadable_lang_text.h"
#include "framework/localization/localization_storage.h"
#include "framework/localization/localization_text.h"

namespace Zell {
namespace {

using Languages::Language;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// Both pointers may be null. The text table of the previous language stays in use until a new one
// arrives, also when the new load fails.
struct State {
    std::shared_ptr<Localization::LocalizationStorage> storage;
    std::shared_ptr<Localization::LocalizationText> text;
    // The table the manager waits for: answers for other languages came too late.
    Language requestedTextLang = Language::None;
    // Names already reported missing: music asks for its clips again every frame.
    std::set<std::string> missingSounds;
};

// Built on the first call, so code in other source files can use it during start-up in any order.
State& S() {
    static State state;
    return state;
}

ENGINE_STATIC_RESET([] { S() = State{}; });

std::string Early(const std::string& what) {
    return "You try to " + what + " early. " + LocalizationManager::earlyTryMessage;
}

}  // namespace

// The event belongs to the storage class, not to one storage. Handlers can therefore be added
// before a storage is installed and stay when it is replaced.
void LocalizationManager::AddOnLanguageLoaded(const LanguageHandler& handler) {
    Localization::LocalizationStorage::OnLanguageLoaded() += handler;
}

void LocalizationManager::RemoveOnLanguageLoaded(const LanguageHandler& handler) {
    Localization::LocalizationStorage::OnLanguageLoaded() -= handler;
}

void LocalizationManager::Initialize(std::shared_ptr<Localization::LocalizationStorage> storage,
                                     Language target) {
    // The storage is installed before its language is loaded: that load can raise the language
    // event, and handlers calling GetLanguage or GetSound must reach the new storage. A null
    // storage just removes the current one.
    S().storage = std::move(storage);
    if (!S().storage) return;
    if (target != Language::None)
        S().storage->InitLanguage(target);
    else
        S().storage->InitLanguage();
}

void LocalizationManager::SetLanguage(Language language) {
    if (!S().storage) {
        ZellDebugExtensions::Log(ZellDebug::Localization,
                                 "SetLanguage ignored, no storage yet: " + Languages::Name(language));
        return;
    }
    S().storage->InitLanguage(language);
}

Language LocalizationManager::GetLanguage() {
    if (S().storage) return S().storage->GetLoadedLang();
    return Languages::DetectLanguage(false);
}

std::string LocalizationManager::GetString(const std::string& key, const std::string& defValue) {
    if (!S().text) {
        // With the text format set to none no table is ever requested, so the default is returned
        // without an error.
        if (ZellSettings::settings().locale_text_format != TextFormat::none)
            ZellDebugExtensions::Error(ZellDebug::Localization, Early("get the string [" + key + "]"));
        return defValue;
    }
    return S().text->Get(key, defValue);
}

std::string LocalizationManager::GetString(const std::string& key) {
    return GetString(key, Localization::LocalizationText::empty);
}

engine::Ref<engine::audio::Clip> LocalizationManager::GetSound(const std::string& name) {
    const auto& storage = S().storage;
    if (!storage) {
        ZellDebugExtensions::Error(ZellDebug::Localization, Early("get the AudioClip [" + name + "]"));
        return {};
    }
    engine::Ref<engine::audio::Clip> clip;
    // The voice clip wins when both sets hold the name. An empty shared set also answers true, so
    // in that case an unknown name gives an unset clip and no error.
    if (storage->TryGetSoundLang(name, clip)) return clip;
    if (storage->TryGetSoundNonLang(name, clip)) return clip;
    // The insert succeeds only the first time a name is missing, which limits the error to one per
    // name until the state is reset.
    if (S().missingSounds.insert(name).second)
        ZellDebugExtensions::Error(ZellDebug::Localization, "Sound [" + name + "] not found!");
    return {};
}

void LocalizationManager::AddSound(const engine::Ref<engine::audio::Clip>& clip, bool multilanguage) {
    if (!clip.IsSet()) {
        ZellDebugExtensions::Error(ZellDebug::Localization, "You try to add the NULL AudioClip");
        return;
    }
    const auto& storage = S().storage;
    if (!storage) {
        ZellDebugExtensions::Error(ZellDebug::Localization,
                                   Early("add the AudioClip [" + clip->Name() + "]"));
        return;
    }
    // LocalizationResources clears the language set when it switches, so a clip added there lasts
    // until the next language change, while a shared one stays.
    storage->AddSound(clip, multilanguage ? storage->language_sounds : storage->nonlanguage_sounds);
}

void LocalizationManager::InitLanguageText(Language language) {
    const auto& settings = ZellSettings::settings();
    if (settings.locale_text_format == TextFormat::none) return;
    // Also when the table is there already: an older request still loading is then stale.
    S().requestedTextLang = language;
    // Example: English is loaded and French is on its way when English is asked for again. The
    // request goes back to English, nothing is loaded, and the French answer is dropped on
    // arrival.
    if (S().text && S().text->loaded_lang == language) return;
    // Created without a callback, since the callback has to refer to the loader itself.
    auto loader = std::make_shared<Localization::LoadableLangText>(
        settings.localized_text_path, settings.locale_text_format, nullptr, language);
    // A shared pointer inside the loader's own callback would form a cycle and the loader would
    // not be freed.
    std::weak_ptr<Localization::LoadableLangText> weak = loader;
    loader->onDone = [weak](std::shared_ptr<Localization::LocalizationText> table, bool ok, Language lang) {
        // If the loader is already gone, the table counts as not unreadable.
        auto self = weak.lock();
        ResultLoadTextHandler(std::move(table), ok, lang, self && self->Unreadable());
    };
    loader->LoadOnZeroScene();
}

// The empty default leaves a download address without an extension.
std::string LocalizationManager::FileExtension(TextFormat format) {
    switch (format) {
        case TextFormat::JsonSingleRoot:
        case TextFormat::JsonSeveralRoot:
            return ".json";
        case TextFormat::XmlSingleRoot:
        case TextFormat::XmlSeveralRoot:
            return ".xml";
        default:
            return "";
    }
}

void LocalizationManager::ResultLoadTextHandler(std::shared_ptr<Localization::LocalizationText> table,
                                                bool successfully, Language language, bool unreadable) {
    // Checked before anything else, so that a late failure does not start the fallback and a late
    // success does not replace the table.
    if (language != S().requestedTextLang) {
        // A newer request replaced this one; its answer would show the wrong language.
        ZellDebugExtensions::Log(ZellDebug::Localization, "Text table for " + Languages::Name(language) +
                                                              " arrived after a newer request");
        return;
    }
    if (successfully && table) {
        // The parsers leave the language unset. It is filled in here because InitLanguageText
        // compares it to avoid loading the same table twice.
        table->loaded_lang = language;
        S().text = std::move(table);
        return;
    }
    // The fallback goes one step: if German fails and the main language is English, English is
    // requested, and if that fails too no further request is made.
    if (language != Languages::GetMainLanguage()) InitLanguageText(Languages::GetMainLanguage());
    // A table that was found but unreadable has said so, naming its file.
    if (!unreadable)
        ZellDebugExtensions::Warning(ZellDebug::Localization,
                                     "Text file for " + Languages::Name(language) + " not found !");
}

// Returns a reference to the shared pointer itself, which changes with the next table. Copy it to
// hold on to one table.
const std::shared_ptr<Localization::LocalizationText>& LocalizationManager::localization_text() {
    return S().text;
}

// Leaves the requested language alone, so a load still under way for it replaces this table when
// it succeeds.
void LocalizationManager::SetLocalizationText(std::shared_ptr<Localization::LocalizationText> table) {
    S().text = std::move(table);
}

const std::shared_ptr<Localization::LocalizationStorage>& LocalizationManager::storage() {
    return S().storage;
}

// Unlike Initialize, this loads no language.
void LocalizationManager::SetStorage(std::shared_ptr<Localization::LocalizationStorage> storage) {
    S().storage = std::move(storage);
}

Language LocalizationManager::loaded_text_lang() {
    return S().text ? S().text->loaded_lang : Language::None;
}

engine::Ref<engine::audio::Clip> Audio::LanguageAudio::GetSoundByName(const std::string& name, bool) {
    return LocalizationManager::GetSound(name);
}

}  // namespace Zell
