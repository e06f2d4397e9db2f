#pragma once
// Loading work that finds a language's text table: in the build's resources
// for a plain path, otherwise in the cache folder or by download (the
// download is cached for this application version).
#include <functional>
#include <memory>
#include <string>

#include "framework/core/settings_types.h"
#include "framework/scenes/loadable.h"

namespace Zell::Localization {

class LocalizationText;

class LoadableLangText : public LoadableObject {
public:
    using LoadResult = std::function<void(std::shared_ptr<LocalizationText> result, bool successfully,
                                          Languages::Language lang)>;

    static constexpr const char* cacheFolder = "/CachedText/";

    // Does not start: the manager queues it.
    LoadableLangText(const PathInfo& path, TextFormat format, LoadResult onDone,
                     Languages::Language targetLang);

    // A saw tooth over engine time: the table has no real progress.
    float progress() override;
    std::shared_ptr<engine::IEnumerator> GetInstruction() override;

    bool LoadFromResources();
    // The table was found but is not a table (its file was named in an error).
    bool Unreadable() const { return m_Unreadable; }
    bool LoadFromCache(std::string& cachedPath);
    // Null (empty) when the cache folder cannot be made or the address names no usable file.
    static std::string GetCachePath(const std::string& url);

    // Maps the download address just before the request; unset: the address itself.
    // Tests point https addresses at a local server through it.
    using AddressMap = std::function<std::string(const std::string& address)>;
    static void SetAddressMap(AddressMap map);

    TextFormat format = TextFormat::none;
    Languages::Language targetLang = Languages::Language::None;
    LoadResult onDone;
    std::shared_ptr<LocalizationText> result;

private:
    static engine::Routine Load(std::shared_ptr<LoadableLangText> self);
    void Report(bool successfully);
    bool m_Refused = false;     // created with a format the loader does not read
    bool m_Unreadable = false;  // found, but not a table
};

// The resource path of a language's table: the root, the lower-case language name, the postfix.
std::string TextResourcePath(const PathInfo& path, Languages::Language language, bool allow_local_lang,
                             bool force_local);

}  // namespace Zell::Localization
