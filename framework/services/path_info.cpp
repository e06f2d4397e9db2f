/*
 * Builds the locations of asset bundles from a storage root, platform folder, version, language
 * and postfix. GetRoot makes the central choice between local storage and a configured root, and
 * Path, IsHttps and IsLocal all follow its answer. The shorter Path overloads fill in the
 * streaming assets folder, the running platform and the version from the settings, then hand over
 * to the longest one.
 */
#include <string_view>

#include "engine/bundles/cache.h"
#include "engine/formats/text.h"
#include "framework/core/settings_types.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "framework/localization/loadable_lang_text.h"

namespace Zell {

namespace {
bool StartsWithHttps(const std::string& text) {
    return std::string_view(text).starts_with("https://");
}
}  // namespace

// No value means the language is kept in local storage. A prefix equal to main_project_folder is
// only a marker, replaced by the path from the settings; any other prefix is the root itself.
std::optional<std::string> PathInfo::GetRoot(Languages::Language language, bool allow_local_lang) const {
    if (allow_local_lang && Languages::IsLocalStorage(language)) return std::nullopt;
    if (prefix == main_project_folder) return ZellSettings::settings().global_bundle_storage_path;
    return prefix;
}

bool PathInfo::IsHttps(Languages::Language language, bool allow_local_lang) const {
    auto root = GetRoot(language, allow_local_lang);
    return root && StartsWithHttps(*root);
}

bool PathInfo::IsLocal(Languages::Language language, bool allow_local_lang) const {
    // Local means merely "not https": a plain folder or an empty root counts too. Path instead
    // asks whether the root is non-empty, so a folder prefix is local here yet gets the versioned
    // layout there.
    return !IsHttps(language, allow_local_lang);
}

std::string PathInfo::GetPlatformFolderName(engine::RuntimePlatform platform) {
    switch (platform) {
        case engine::RuntimePlatform::MacDesktop:
        case engine::RuntimePlatform::MacEditor: return std::string(osx_standalone_unified) + postfix_bundles;
        case engine::RuntimePlatform::WindowsDesktop:
        case engine::RuntimePlatform::WindowsEditor:
            return std::string(windows_standalone_unified) + postfix_bundles;
        case engine::RuntimePlatform::IPhone: return std::string(ios_unified) + postfix_bundles;
        case engine::RuntimePlatform::Android: return std::string(android_unified) + postfix_bundles;
        default: return engine::PlatformName(platform) + postfix_bundles;
    }
}

std::string PathInfo::GetPlatformFolderName() {
    return GetPlatformFolderName(engine::App::Platform());
}

std::string PathInfo::Path(Languages::Language language, const std::string& local_root,
                           const std::string& platform, const std::string& version, bool,
                           bool allow_local_lang) const {
    // There are no editing tools here, so the editor redirect never applies.
    std::string out;
    // Without a root the result is local_root, platform, language and the version goes unused.
    // With root "R/", platform "p" and version "3" it is "R/", "p", "3", language and local_root
    // goes unused. The root is added without a separator, so it must bring its own.
    std::string first = local_root;
    std::string second = platform;
    if (auto root = GetRoot(language, allow_local_lang); root && !root->empty()) {
        out += *root;
        first = platform;
        second = version;
    }
    // An empty part is dropped together with its separator, so no doubled separators appear.
    if (!first.empty()) out += first + separator;
    if (!second.empty()) out += second + separator;
    if (language != Languages::Language::None) out += Languages::LowerName(language);
    return out + postfix;
}

std::string PathInfo::Path(Languages::Language language, const std::string& platform, const std::string& version,
                           bool allow_editor_redirect) const {
    return Path(language, engine::App::StreamingAssetsPath(), platform, version, allow_editor_redirect, true);
}

std::string PathInfo::Path(Languages::Language language) const {
    return Path(language, GetPlatformFolderName(), ZellSettings::settings().global_assets_version_folder(), true);
}

std::string PathInfo::PathResource(Languages::Language language, bool allow_local_lang, bool force_local) const {
    return Localization::TextResourcePath(*this, language, allow_local_lang, force_local);
}

std::string PathInfo::ToString() const {
    // Takes no language, so unlike GetRoot it names the configured root even for languages kept
    // locally.
    std::string root = prefix == main_project_folder ? ZellSettings::settings().global_bundle_storage_path : prefix;
    return root + postfix;
}

void PathInfo::ClearOtherCachedVersions(const std::string& bundle, const engine::bundles::Hash128& version) {
    engine::bundles::Cache::ClearOtherCachedVersions(engine::bundles::Cache::NameOf(bundle), version);
}

}  // namespace Zell
