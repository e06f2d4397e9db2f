#pragma once
// Clip storages of the localization manager: the current language's voices
// and the clips every language shares, keyed by lower-case clip name.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/clip.h"
#include "engine/core/object.h"
#include "engine/events/action.h"
#include "framework/core/safe_event.h"
#include "framework/core/settings_types.h"

namespace Zell::Localization {

class LocalizationStorage {
public:
    using SoundMap = std::map<std::string, engine::Ref<engine::audio::Clip>>;
    using LanguageEvent = SafeEvent<engine::Action<Languages::Language>>;

    virtual ~LocalizationStorage() = default;

    // Chooses and loads the first language.
    virtual void InitLanguage() = 0;
    virtual void InitLanguage(Languages::Language language) = 0;
    // The ready language, or the detected one (without availability check) while none is.
    virtual Languages::Language GetLoadedLang() const;
    virtual bool IsLanguageReady() const;
    virtual bool TryGetSoundLang(const std::string& name, engine::Ref<engine::audio::Clip>& clip) const;
    // An empty shared set answers true with no clip.
    virtual bool TryGetSoundNonLang(const std::string& name, engine::Ref<engine::audio::Clip>& clip) const;

    // Adds under the lower-case name; a name already present keeps its first clip.
    void AddSound(const engine::Ref<engine::audio::Clip>& clip, SoundMap& dictionary);
    // Marks the language ready: requests its text table, optionally stores the
    // choice, then raises OnLanguageLoaded. None only clears the ready language.
    void SetReadyLanguage(Languages::Language language, bool save);

    // Shared by every storage.
    static LanguageEvent& OnLanguageLoaded();

    SoundMap language_sounds;
    SoundMap nonlanguage_sounds;
    Languages::Language loaded_lang = Languages::Language::None;
};

// Clips from the build's resources.
class LocalizationResources : public LocalizationStorage {
public:
    static constexpr const char* multilanguage_path = "Sounds/MultiLanguage/";
    static constexpr const char* nonlanguage_path = "Sounds/NonLanguage/";

    // Reads the shared clips at once.
    LocalizationResources();

    void InitLanguage() override;
    void InitLanguage(Languages::Language language) override;
};

// The start-up routine that installs the resource storage.
class InitLocalization {
public:
    static void Init();
};

}  // namespace Zell::Localization
