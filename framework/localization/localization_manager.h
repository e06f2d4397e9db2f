#pragma once
// The one entry for localized content: the current language, its change
// event, texts by key and voice or sound clips by name. A start-up routine
// installs the clip storage after the first scene has loaded; until then the
// look-ups answer with defaults and log that they came too early.
#include <memory>
#include <string>

#include "engine/audio/clip.h"
#include "engine/core/object.h"
#include "engine/events/action.h"
#include "framework/core/settings_types.h"

namespace Zell {

namespace Localization {
class LocalizationStorage;
class LocalizationText;
}  // namespace Localization

class LocalizationManager {
public:
    using LanguageHandler = engine::Action<Languages::Language>;

    static constexpr const char* earlyTryMessage =
        "Resources are still being analyzed. Everything should be ready during the transition from the "
        "initialization scene.";

    // Raised each time a storage marks a language ready (also the same one again).
    // No duplicate handlers; a handler that throws is logged and removed.
    static void AddOnLanguageLoaded(const LanguageHandler& handler);
    static void RemoveOnLanguageLoaded(const LanguageHandler& handler);

    // Installs the storage and loads `target`, or the detected language for None.
    static void Initialize(std::shared_ptr<Localization::LocalizationStorage> storage,
                           Languages::Language target);
    // Ignored while no storage is installed.
    static void SetLanguage(Languages::Language language);
    static Languages::Language GetLanguage();

    // The loaded table's text (keys match exactly), or defValue.
    static std::string GetString(const std::string& key, const std::string& defValue);
    static std::string GetString(const std::string& key);

    // Current language's clips first, then the shared ones; names match in lower case.
    static engine::Ref<engine::audio::Clip> GetSound(const std::string& name);
    static void AddSound(const engine::Ref<engine::audio::Clip>& clip, bool multilanguage);

    // Queues (or starts) the load of the language's text table.
    static void InitLanguageText(Languages::Language language);
    // ".json", ".xml" or "" for the table formats.
    static std::string FileExtension(TextFormat format);

    static const std::shared_ptr<Localization::LocalizationText>& localization_text();
    static void SetLocalizationText(std::shared_ptr<Localization::LocalizationText> table);
    static const std::shared_ptr<Localization::LocalizationStorage>& storage();
    static void SetStorage(std::shared_ptr<Localization::LocalizationStorage> storage);
    static Languages::Language loaded_text_lang();

private:
    // `unreadable`: the table was found but could not be read (already logged with its file).
    static void ResultLoadTextHandler(std::shared_ptr<Localization::LocalizationText> table,
                                      bool successfully, Languages::Language language, bool unreadable);
};

namespace Audio {

class LanguageAudio {
public:
    // `multilanguage` is not used: the manager looks in both sets.
    static engine::Ref<engine::audio::Clip> GetSoundByName(const std::string& name, bool multilanguage);
};

}  // namespace Audio
}  // namespace Zell
