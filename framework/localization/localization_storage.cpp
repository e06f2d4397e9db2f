/*
 * Keeps two sets of clips, the current language's and the shared ones, and carries out the
 * language switch. The resource storage reads the shared clips when it is built and replaces the
 * language set on each switch. A switch ends in SetReadyLanguage, which requests the text table,
 * saves the choice and raises the event that all storages share. The start-up routine installs
 * this storage unless asset bundle storage is enabled.
 */
#include "framework/localization/localization_storage.h"

#include <algorithm>
#include <cctype>

#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "framework/core/awake_static.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "framework/localization/localization_manager.h"

namespace Zell::Localization {
namespace {

using Languages::Language;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

std::string Lower(std::string text) {
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Lowers the name just as AddSound does, so "Door" finds a clip stored as "door". On a miss the
// caller's clip is left as it was.
bool Find(const LocalizationStorage::SoundMap& sounds, const std::string& name,
          engine::Ref<engine::audio::Clip>& clip) {
    auto it = sounds.find(Lower(name));
    if (it == sounds.end()) return false;
    clip = it->second;
    return true;
}

void AddFolder(LocalizationStorage& storage, const std::string& folder, LocalizationStorage::SoundMap& into) {
    for (auto& clip : engine::Resources::LoadAll<engine::audio::Clip>(folder)) storage.AddSound(clip, into);
}

ENGINE_STATIC_RESET([] { LocalizationStorage::OnLanguageLoaded().Clear(); });

}  // namespace

LocalizationStorage::LanguageEvent& LocalizationStorage::OnLanguageLoaded() {
    static LanguageEvent event;
    return event;
}

Language LocalizationStorage::GetLoadedLang() const {
    return loaded_lang != Language::None ? loaded_lang : Languages::DetectLanguage(false);
}

bool LocalizationStorage::IsLanguageReady() const {
    return loaded_lang != Language::None;
}

bool LocalizationStorage::TryGetSoundLang(const std::string& name,
                                          engine::Ref<engine::audio::Clip>& clip) const {
    return Find(language_sounds, name, clip);
}

bool LocalizationStorage::TryGetSoundNonLang(const std::string& name,
                                             engine::Ref<engine::audio::Clip>& clip) const {
    // The true answer ends the manager's search, so no missing-sound error is logged while the
    // shared set is empty.
    if (nonlanguage_sounds.empty()) {
        clip = {};
        return true;
    }
    return Find(nonlanguage_sounds, name, clip);
}

void LocalizationStorage::AddSound(const engine::Ref<engine::audio::Clip>& clip, SoundMap& dictionary) {
    if (!clip.IsSet()) return;
    const std::string& name = clip->Name();
    // emplace does not overwrite. "Door" and "door" share one key, so the second of them is
    // reported and left out.
    if (!dictionary.emplace(Lower(name), clip).second) {
        ZellDebugExtensions::Exception(
            ZellDebug::Localization, "Can't add sound [" + name + "]",
            engine::ArgumentException("An item with the same key has already been added. Key: " +
                                      Lower(name)));
    }
}

void LocalizationStorage::SetReadyLanguage(Language language, bool save) {
    // Set before the event is raised, so a handler that asks for the loaded language gets the new
    // one.
    loaded_lang = language;
    if (language == Language::None) return;
    // The text is requested before the handlers run, but a download answers later, so a handler
    // cannot count on the new table being there.
    LocalizationManager::InitLanguageText(language);
    if (save) Languages::SaveSetting(language);
    OnLanguageLoaded().Invoke(language);
}

LocalizationResources::LocalizationResources() {
    AddFolder(*this, nonlanguage_path, nonlanguage_sounds);
}

void LocalizationResources::InitLanguage() {
    InitLanguage(Languages::DetectLanguage(true));
}

void LocalizationResources::InitLanguage(Language language) {
    // Asking for the current language again reloads nothing and raises no event.
    if (language == loaded_lang) return;
    if (!Languages::IsAvailable(language)) {
        ZellDebugExtensions::Error(ZellDebug::Localization,
                                   "Language are not available for project " + Languages::Name(language));
        // The current language stays and its event is raised again without a save. If no language
        // was ready yet, this does nothing more.
        SetReadyLanguage(loaded_lang, false);
        return;
    }
    // Cleared first, because AddSound keeps the clip that is already there: an old voice with the
    // same name would otherwise stay in place of the new one.
    language_sounds.clear();
    // The folder uses the name as it is, not in lower case as the text path does:
    // "Sounds/MultiLanguage/French/".
    AddFolder(*this, std::string(multilanguage_path) + Languages::Name(language) + "/", language_sounds);
    ZellDebugExtensions::Log(ZellDebug::Localization,
                             "Initialization resources for " + Languages::Name(language));
    SetReadyLanguage(language, true);
}

void InitLocalization::Init() {
    // Marked done also when bundle storage is enabled and no storage is installed here.
    AwakeStatic::Done<InitLocalization>();
    if (ZellSettings::settings().asset_bundle_storage_enabled) return;
    LocalizationManager::Initialize(std::make_shared<LocalizationResources>(), Language::None);
}

ENGINE_STARTUP(AfterFirstScene, "Zell::Localization::InitLocalization", &InitLocalization::Init);

}  // namespace Zell::Localization
