/*
 * Finds one language's text table and hands it to a callback. The constructor turns a path and a
 * language into an identifier, and the load routine then chooses the source: an identifier that is
 * not an address is read from the resources, an address is tried in the cache folder and then
 * downloaded. Text from each source goes through LocalizationText::TryParse, and Report passes the
 * outcome to onDone. A downloaded table is reported first and written to the cache afterwards. The
 * address map is shared by all loaders, while the rest of the state belongs to one loader.
 */
#include "framework/localization/loadable_lang_text.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/app.h"
#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/time/time.h"
#include "engine/net/http_request.h"
#include "engine/net/uri.h"
#include "engine/resources/resources.h"
#include "framework/core/catched_exception.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/localization_text.h"

namespace Zell::Localization {
namespace {

namespace fs = std::filesystem;
using Languages::Language;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

using EngineException = ::engine::Exception;
ENGINE_DECLARE_EXCEPTION(IOException, EngineException)

// A server that accepts the connection and never answers must not hold the transition for ever.
constexpr float kDownloadTimeout = 30.0f;
// Stays well under the 255 that common file systems allow for one name.
constexpr size_t kMaxCacheNameLength = 120;

// Network text becomes a file name only through letters, digits, '.', '-' and '_'.
std::string SafeFileName(const std::string& text) {
    // Works byte by byte, so a letter outside ASCII turns into one '_' for each of its bytes: "a
    // b%c" becomes "a_b_c".
    std::string name;
    for (unsigned char c : text) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
        name += safe ? static_cast<char>(c) : '_';
    }
    if (name.size() > kMaxCacheNameLength) name.resize(kMaxCacheNameLength);
    return name;
}

std::string LastSegment(const std::string& url) {
    engine::Uri uri;
    // Query and fragment are dropped on both branches: "texts/english?v=2" is cut to
    // "texts/english", and the last segment is then "english". Without '?' or '#' the search gives
    // npos and substr keeps the whole text.
    std::string path = engine::Uri::TryCreateAbsolute(url, uri) ? uri.AbsolutePath()
                                                                : url.substr(0, url.find_first_of("?#"));
    size_t slash = path.find_last_of('/');
    // Text ending in '/' gives an empty segment, which GetCachePath takes as "no cache file".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw IOException("Could not open " + file.string());
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set the bad flag, so only a real read failure throws
    // here.
    if (in.bad()) throw IOException("Could not read " + file.string());
    return content;
}

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw IOException("Could not open " + file.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer. A write that fails only at that point, as on a full disk, is
    // seen because the stream is tested after the close.
    out.close();
    if (!out) throw IOException("Could not write " + file.string());
}

LoadableLangText::AddressMap& Addresses() {
    static LoadableLangText::AddressMap map;
    return map;
}

ENGINE_STATIC_RESET([] { Addresses() = nullptr; });

}  // namespace

void LoadableLangText::SetAddressMap(AddressMap map) {
    Addresses() = std::move(map);
}

// The root is either the global bundle path or the prefix itself. For a local table it is cut down
// to its last folder: in "Assets/Bundles/Texts/" the last slash is at 20 and the one before it at
// 14, so "Texts/" remains, and English with the postfix "_t" gives "Texts/english_t". A root with
// fewer than two slashes stays whole.
std::string TextResourcePath(const PathInfo& path, Language language, bool allow_local_lang,
                             bool force_local) {
    std::string root;
    if (path.prefix == PathInfo::main_project_folder)
        root = ZellSettings::settings().global_bundle_storage_path;
    else
        root = path.prefix;
    if (force_local || (allow_local_lang && Languages::IsLocalStorage(language))) {
        size_t last = root.rfind('/');
        size_t second =
            last == std::string::npos || last == 0 ? std::string::npos : root.rfind('/', last - 1);
        if (second != std::string::npos) root = root.substr(second + 1);
    }
    // With None the postfix follows the root directly.
    if (language != Language::None) root += Languages::LowerName(language);
    return root + path.postfix;
}

// The base class needs the identifier, so the path is built before the format is checked. A
// refused loader keeps its default format and language, and Load ends at once for it without
// calling onDone.
LoadableLangText::LoadableLangText(const PathInfo& path, TextFormat format_, LoadResult onDone_,
                                   Language targetLang_)
    : LoadableObject(TextResourcePath(path, targetLang_, true, false)) {
    if (format_ == TextFormat::Obsolete) {
        ZellDebugExtensions::Error(ZellDebug::Localization,
                                   "LoadableLangText are not supported text format " +
                                       engine::EnumInfo<TextFormat>::ToString(format_));
        m_Refused = true;
        return;
    }
    format = format_;
    onDone = std::move(onDone_);
    targetLang = targetLang_;
}

float LoadableLangText::progress() {
    // The fraction of the current second: 12.75 gives 0.75, and at 13 it starts again from 0.
    float t = engine::Time::Elapsed();
    float fraction = t - std::floor(t);
    return fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
}

// The routine holds a shared pointer to the loader, which keeps it alive until the routine ends.
// The loader must already be owned by a shared pointer when this is called.
std::shared_ptr<engine::IEnumerator> LoadableLangText::GetInstruction() {
    return std::make_shared<engine::Routine>(
        Load(std::static_pointer_cast<LoadableLangText>(shared_from_this())));
}

// The result is cleared on failure, so the callback gets no table together with a false flag.
void LoadableLangText::Report(bool successfully) {
    if (!successfully) result.reset();
    if (onDone) onDone(result, successfully, targetLang);
}

bool LoadableLangText::LoadFromResources() {
    try {
        auto asset = engine::Resources::Load<engine::TextAsset>(_identifier);
        // A missing asset is not logged here and leaves the unreadable flag down, so the manager
        // can still report the table as not found.
        if (!asset) return false;
        if (LocalizationText::TryParse(asset->Text(), format, result, Languages::Name(targetLang))) return true;
        m_Unreadable = true;
        ZellDebugExtensions::Error(ZellDebug::Localization, "Text table '" + _identifier + "' cannot be read");
        return false;
    } catch (const std::exception& e) {
        CatchedException::Log("LoadableLangText: could not read resources " + _identifier + "\n", e);
        return false;
    }
}

bool LoadableLangText::LoadFromCache(std::string& cachedPath) {
    // The path is handed back on a miss too, because Load writes the download to it. An empty path
    // means this table is not cached.
    cachedPath = GetCachePath(_identifier);
    if (cachedPath.empty()) return false;
    std::error_code ec;
    // The error_code form does not throw for a file system error; such a file counts as absent.
    if (!fs::exists(cachedPath, ec)) return false;
    std::string content;
    try {
        content = ReadFile(cachedPath);
    } catch (const std::exception& e) {
        CatchedException::Log("LoadableLangText: Read cache error:", e);
        content.clear();
    }
    if (!content.empty() && LocalizationText::TryParse(content, format, result, Languages::Name(targetLang)))
        return true;
    // Reached when the cached file could not be read, was empty or did not parse. It is removed,
    // and Load goes on to the download.
    try {
        fs::remove(cachedPath);
    } catch (const std::exception& e) {
        CatchedException::Log("LoadableLangText: Delete cache error:", e);
    }
    return false;
}

std::string LoadableLangText::GetCachePath(const std::string& url) {
    std::string segment = LastSegment(url);
    if (segment.empty()) return {};
    // The folder is joined as text because cacheFolder starts with '/': the path operator would
    // take it as an absolute path and drop the temporary folder.
    fs::path folder = engine::App::TemporaryCachePath() + cacheFolder;
    try {
        fs::create_directories(folder);
    } catch (const std::exception& e) {
        CatchedException::Log("LoadableLangText", e);
        return {};
    }
    // The application version is part of the name, so "english" under version 1.4.2 is
    // "english1.4.2.t" and another version looks for a different file.
    return (folder / SafeFileName(segment + engine::App::Version() + ".t")).string();
}

engine::Routine LoadableLangText::Load(std::shared_ptr<LoadableLangText> self) {
    if (self->m_Refused) co_return;
    if (!self->IsValidURL()) {
        self->Report(self->LoadFromResources());
        co_return;
    }
    std::string cachePath;
    if (self->LoadFromCache(cachePath)) {
        self->Report(true);
        co_return;
    }
    // The cache name comes from the identifier without the extension; only the request address
    // gets ".json" or ".xml".
    std::string address = self->_identifier + LocalizationManager::FileExtension(self->format);
    auto request = engine::http::Request::Get(Addresses() ? Addresses()(address) : address);
    request->SetTimeout(kDownloadTimeout);
    request->SetDeadline(kDownloadTimeout);
    request->Send();
    while (!request->IsDone()) co_yield nullptr;

    bool parsed = false;
    if (request->Result() == engine::http::Result::Success && request->Error().empty()) {
        std::string body = request->Text();
        // An empty answer is not parsed and does not count as unreadable, so the manager adds its
        // own "not found" warning.
        if (!body.empty()) {
            parsed = LocalizationText::TryParse(body, self->format, self->result,
                                                Languages::Name(self->targetLang));
            if (!parsed) {
                self->m_Unreadable = true;
                ZellDebugExtensions::Error(ZellDebug::Localization,
                                           "Text table " + request->Url() + " cannot be read");
            }
        } else
            ZellDebugExtensions::Warning(ZellDebug::Localization,
                                         "LoadableLangText: empty answer from " + request->Url());
    } else {
        ZellDebugExtensions::Warning(ZellDebug::Localization, "LoadableLangText: download failed " +
                                                                  request->Url() + " " + request->Error());
    }
    self->Report(parsed);

    // The receiver already has its table; the disk write waits for a later step of the routine.
    co_yield nullptr;
    // Only bytes that parsed are stored, and they are stored raw, so a later cache read takes the
    // same parser. The request is disposed last because its data is still needed here.
    if (parsed && !cachePath.empty()) {
        try {
            WriteFile(cachePath, request->Data());
        } catch (const std::exception& e) {
            CatchedException::Log("LoadableLangText: Write cache error:", e);
        }
    }
    request->Dispose();
}

}  // namespace Zell::Localization
