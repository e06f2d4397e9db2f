/*
 * Keeps one shared record of the application's store page and decides where it comes from.
 * GetCurrent answers from memory, then the cache file, then a resource built for the platform, and
 * remembers what it could read. UpdateCurrent asks the store through a single shared
 * ApplicationInfoLoader; OnCurrentInfoUpdated then makes the answer current, caches it and
 * releases the loader. FromJson and ToJson use the same member names, so cache, resources and App
 * Store lookup share one reader. The shared pointers carry no lock, so calls must not overlap
 * between threads.
 */
#include "framework/store/application_info.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "framework/core/catched_exception.h"
#include "framework/core/utils.h"
#include "framework/store/store_pages.h"

namespace Zell::AppStore {

std::shared_ptr<ApplicationInfo> ApplicationInfo::current;
std::shared_ptr<ApplicationInfoLoader> ApplicationInfo::loader;

// With both cleared, the next GetCurrent reads the cache file again and the next UpdateCurrent
// cannot join an old loader.
ENGINE_STATIC_RESET([] {
    ApplicationInfo::current.reset();
    ApplicationInfo::loader.reset();
});

namespace {

// A missing or null member leaves out untouched, an integer such as 123 becomes "123", and a
// fraction, boolean, list or object throws.
void ReadText(const nlohmann::json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    // The lookup service answers with numbers for the ids.
    if (it->is_number_integer()) {
        out = std::to_string(it->get<int64_t>());
        return;
    }
    if (!it->is_string()) throw engine::FormatException(std::string("'") + key + "' is no text");
    out = it->get<std::string>();
}

}  // namespace

std::string ApplicationInfo::imageURL() const {
    return ipadScreenshotUrls.empty() ? std::string() : ipadScreenshotUrls.front();
}

// Replaces the whole list, so imageURL gives this address afterwards and earlier screenshots are
// gone.
void ApplicationInfo::SetImageURL(const std::string& url) {
    ipadScreenshotUrls = {url};
}

// The record is filled in a local object, so a throw halfway hands no partly read record to the
// caller.
std::shared_ptr<ApplicationInfo> ApplicationInfo::FromJson(const std::string& text) {
    // The false turns off the parser's own exceptions; broken text comes back as a discarded value
    // and is reported as a FormatException like the other errors.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw engine::FormatException("Store record is no JSON object");
    auto info = std::make_shared<ApplicationInfo>();
    ReadText(j, "artworkUrl100", info->artworkUrl100);
    ReadText(j, "trackName", info->trackName);
    ReadText(j, "description", info->description);
    ReadText(j, "trackId", info->trackId);
    ReadText(j, "artistId", info->artistId);
    ReadText(j, "version", info->version);
    ReadText(j, "bundleId", info->bundleId);
    if (auto it = j.find("ipadScreenshotUrls"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw engine::FormatException("'ipadScreenshotUrls' is no list");
        for (const auto& url : *it) {
            if (!url.is_string())
                throw engine::FormatException("'ipadScreenshotUrls' holds a non-text entry");
            info->ipadScreenshotUrls.push_back(url.get<std::string>());
        }
    }
    if (auto it = j.find("updateDisabled"); it != j.end() && !it->is_null()) {
        if (!it->is_boolean()) throw engine::FormatException("'updateDisabled' is no boolean");
        info->updateDisabled = it->get<bool>();
    }
    return info;
}

// The keys must stay the ones FromJson looks for, or a member is lost when the cache is read back.
// Ids are written as text, which ReadText accepts as well as numbers.
std::string ApplicationInfo::ToJson() const {
    nlohmann::ordered_json j;
    j["artworkUrl100"] = artworkUrl100;
    j["ipadScreenshotUrls"] = ipadScreenshotUrls;
    j["trackName"] = trackName;
    j["description"] = description;
    j["trackId"] = trackId;
    j["artistId"] = artistId;
    j["version"] = version;
    j["bundleId"] = bundleId;
    j["updateDisabled"] = updateDisabled;
    // Cut multi-byte sequences from a page must not make the cache unwritable.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ApplicationInfo::CachePath() {
    return engine::App::TemporaryCachePath() + "/" + fileName + ".json";
}

// May return null when neither source gives a record; nothing is remembered then, so the next call
// tries both again.
std::shared_ptr<ApplicationInfo> ApplicationInfo::GetCurrent() {
    if (current) return current;
    const std::string path = CachePath();
    // With an error code the check gives false instead of throwing, so an unreachable folder leads
    // on to the resources.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        try {
            std::ifstream in(path, std::ios::binary);
            if (!in) throw engine::Exception("Could not open " + path);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            current = FromJson(text);
        } catch (const std::exception& e) {
            Utils::LogException(engine::Exception(path + ": " + e.what()), "Read AppStore Info from Cache");
        }
    }
    if (!current) GetCurrentFromResources(engine::App::Platform());
    return current;
}

// A success overwrites current, also when called directly. An unsupported platform, an empty asset
// or a bad record returns null and leaves current alone.
std::shared_ptr<ApplicationInfo> ApplicationInfo::GetCurrentFromResources(engine::RuntimePlatform platform) {
    const char* name = platform == engine::RuntimePlatform::Android  ? "AndroidAppStoreInfo"
                       : platform == engine::RuntimePlatform::IPhone ? "iOSAppStoreInfo"
                                                                     : nullptr;
    if (!name) return nullptr;
    auto asset = engine::Resources::Load<engine::TextAsset>(name);
    if (!asset || asset->Text().empty()) return nullptr;
    try {
        current = FromJson(asset->Text());
        return current;
    } catch (const std::exception& e) {
        Utils::LogException(engine::Exception(std::string("Resources/") + name + ": " + e.what()),
                            "Read AppStore Info from Resources");
        return nullptr;
    }
}

std::shared_ptr<engine::http::Request> ApplicationInfo::UpdateCurrent(const Result& result, bool force) {
    // The throttled answer needs all three: no force, no request under way and a recent time
    // stamp. Force skips the time check but still joins a running request below.
    if (!force && !loader && !Utils::HasTimePassed(updateTimeStampPref, 2, true)) {
        if (result) result(GetCurrent());
        return nullptr;
    }
    if (loader) {
        if (result) loader->onLoaded.push_back(result);
        return loader->operation;
    }
    const auto platform = engine::App::Platform();
    auto made = std::make_shared<ApplicationInfoLoader>(platform, result);
    // The Android page reader fills this object in place and never sets the bundle id, so it has
    // to be put in beforehand.
    made->info = std::make_shared<ApplicationInfo>();
    made->info->bundleId = engine::App::Identifier();
    // Callbacks run in list order, so the first caller's result runs before current is replaced,
    // while callers who join later run after it. Use the record passed in rather than current.
    made->onLoaded.push_back(&ApplicationInfo::OnCurrentInfoUpdated);
    loader = made;
    const std::string url =
        platform == engine::RuntimePlatform::Android
            ? ApplicationInfoLoader::GetAndroidAppInfoURL(made->info->bundleId,
                                                          engine::SystemLanguage::English)
            : ApplicationInfoLoader::GetiOSAppInfoURL(made->info->bundleId, engine::SystemLanguage::English);
    return made->LoadAppInfo(url);
}

// A null record means the load failed: current, time stamp and cache stay as they are, so the next
// unforced call is not held back by this attempt.
void ApplicationInfo::OnCurrentInfoUpdated(std::shared_ptr<ApplicationInfo> info) {
    if (info) {
        current = info;
        if (!Utils::isEditor()) {
            // Stamped before the file is written, so a failed write does not bring the next
            // request forward. In the editor neither stamp nor file is written.
            Utils::SetCurrentTimeToPref(updateTimeStampPref);
            try {
                const std::string path = CachePath();
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                const std::string tmp = path + ".part";
                {
                    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
                    out << info->ToJson();
                    // Closing flushes the last bytes, so a full disk shows up in the check below,
                    // before the rename.
                    out.close();
                    if (!out) throw engine::Exception("Could not write " + tmp);
                }
                // A cut write never replaces a good cache.
                std::filesystem::rename(tmp, path);
            } catch (const std::exception& e) {
                Utils::LogException(e, "Save Curren Application info to cache");
            }
        }
    }
    // Needed after failures too, since UpdateCurrent would otherwise keep joining a finished
    // request whose callbacks have already run.
    loader.reset();
}

}  // namespace Zell::AppStore
