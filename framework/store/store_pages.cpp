/*
 * Fetches store pages and cuts the wanted values out of them. ApplicationInfoLoader sends one
 * request, picks the Android or iOS reader by its platform and passes the record, or null on
 * failure, to its callbacks. AccountInfo does the same for a developer page and delivers only an
 * application id. Both go through Send, which applies the address map, the user agent and the time
 * limits. The HTML readers search for fixed markers, so a changed page layout shows up as missing
 * values. Both classes call shared_from_this and must therefore be owned by a shared_ptr before
 * loading.
 */
#include "framework/store/store_pages.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/formats/text.h"
#include "framework/core/utils.h"

namespace Zell::AppStore {
namespace {

using engine::RuntimePlatform;
using engine::SystemLanguage;

// A static inside the function is built on first use, so the map can be set or reset from other
// static initialisers whatever their order.
StoreHosts::AddressMap& Addresses() {
    static StoreHosts::AddressMap map;
    return map;
}

ENGINE_STATIC_RESET([] { Addresses() = nullptr; });

constexpr size_t npos = std::string::npos;
constexpr float kPageSeconds = 30.0f;

// The page readers treat a marker at the very start of the text as missing.
size_t Find(const std::string& text, std::string_view marker, size_t from) {
    const size_t at = text.find(marker, from);
    return at == 0 ? npos : at;
}

// The URL builders return real store addresses and mapping happens only here, so a new request in
// this file should go through this function. The request is already sent when it is returned;
// callers attach their completion handler afterwards.
std::shared_ptr<engine::http::Request> Send(const std::string& url) {
    auto request = engine::http::Request::Get(StoreHosts::Map(url));
    request->SetRequestHeader("User-Agent", storeUserAgent);
    // A store that answers slowly or not at all must not hold a transition.
    request->SetTimeout(kPageSeconds);
    request->SetDeadline(kPageSeconds);
    request->Send();
    return request;
}

// Counts code points, not bytes, so a multi-byte character is never split. A text of 100 stays
// whole; one of 101 becomes 95 plus three dots, 98 in all.
std::string CutDescription(const std::string& text) {
    const std::u32string chars = engine::text::ToCodePoints(text);
    if (chars.size() < 101) return text;
    return engine::text::FromCodePoints(std::u32string_view(chars).substr(0, 95)) + "...";
}

// Bytes [from, size - beforeEnd) as text; the whole page when it is shorter than both.
std::string Window(std::span<const std::uint8_t> data, size_t from, size_t beforeEnd) {
    if (data.size() < from + beforeEnd) return engine::text::DecodeUtf8(data, 0, data.size());
    return engine::text::DecodeUtf8(data, from, data.size() - beforeEnd - from);
}

}  // namespace

void StoreHosts::SetAddressMap(AddressMap map) {
    Addresses() = std::move(map);
}

// An unset or cleared map returns the address unchanged.
std::string StoreHosts::Map(const std::string& address) {
    return Addresses() ? Addresses()(address) : address;
}

ApplicationInfoLoader::ApplicationInfoLoader(RuntimePlatform platform_, Callback result)
    : platform(platform_) {
    // An empty function is left out because OnAppPageLoaded calls every entry without checking,
    // and calling an empty one throws.
    if (result) onLoaded.push_back(std::move(result));
}

std::string ApplicationInfoLoader::GetAndroidAppInfoURL(const std::string& appId, SystemLanguage lang) {
    return std::string(StoreHosts::googlePlay) + "/store/apps/details?id=" + appId +
           "&hl=" + GetLanguageISO2(lang, RuntimePlatform::Android);
}

std::string ApplicationInfoLoader::GetiOSAppInfoURL(const std::string& appId, SystemLanguage lang) {
    return std::string(StoreHosts::appStoreLookup) + "/" + GetLanguageISO2(lang, RuntimePlatform::IPhone) +
           "/lookup?bundleId=" + appId;
}

std::string ApplicationInfoLoader::GetiOSAppInfoURLByiTunesId(const std::string& iTunesId,
                                                              SystemLanguage lang) {
    return std::string(StoreHosts::appStoreLookup) + "/" + GetLanguageISO2(lang, RuntimePlatform::IPhone) +
           "/lookup?id=" + iTunesId;
}

// Google Play takes a language in its hl parameter, while the App Store lookup takes a country in
// its path. Japanese is therefore "ja" on Android and "jp" on iOS. The cases without a platform
// choice use the same two letters for both, and English falls to the default with every unlisted
// language.
std::string ApplicationInfoLoader::GetLanguageISO2(SystemLanguage lang, RuntimePlatform platform) {
    const bool android = platform == RuntimePlatform::Android;
    switch (lang) {
        case SystemLanguage::Arabic:
            return android ? "ar" : "bh";
        case SystemLanguage::Chinese:
            return android ? "zh" : "hk";
        case SystemLanguage::Czech:
            return android ? "cs" : "cz";
        case SystemLanguage::Danish:
            return android ? "da" : "dk";
        case SystemLanguage::Greek:
            return android ? "el" : "gr";
        case SystemLanguage::Japanese:
            return android ? "ja" : "jp";
        case SystemLanguage::Korean:
            return android ? "ko" : "kr";
        case SystemLanguage::Swedish:
            return android ? "sv" : "se";
        case SystemLanguage::Dutch:
            return "nl";
        case SystemLanguage::Finnish:
            return "fi";
        case SystemLanguage::French:
            return "fr";
        case SystemLanguage::German:
            return "de";
        case SystemLanguage::Italian:
            return "it";
        case SystemLanguage::Norwegian:
            return "no";
        case SystemLanguage::Polish:
            return "pl";
        case SystemLanguage::Portuguese:
            return "pt";
        case SystemLanguage::Romanian:
            return "ro";
        case SystemLanguage::Russian:
            return "ru";
        case SystemLanguage::Spanish:
            return "es";
        case SystemLanguage::Thai:
            return "th";
        case SystemLanguage::Turkish:
            return "tr";
        default:
            return android ? "en" : "us";
    }
}

std::shared_ptr<engine::http::Request> ApplicationInfoLoader::LoadAppInfo(const std::string& url) {
    operation = Send(url);
    // The handler holds a reference to the loader, so it outlives a caller that drops its own
    // pointer while the page is loading.
    auto self = shared_from_this();
    operation->Completed([self](engine::http::Request& request) { self->OnAppPageLoaded(request); });
    return operation;
}

// Every outcome ends in the callbacks: a failed request, an empty body or an unreadable page
// passes null, so waiting callers are always answered. Only a parsed record replaces info.
void ApplicationInfoLoader::OnAppPageLoaded(engine::http::Request& request) {
    std::shared_ptr<ApplicationInfo> result;
    if (request.Result() != engine::http::Result::Success || !request.Error().empty()) {
        engine::Log::Warning("Load Application Page error:" + request.Error());
    } else if (request.Data().empty()) {
        engine::Log::Error("Application info loaded empty data");
    } else {
        result = platform == RuntimePlatform::Android ? ParseAndroidPage(request.Data())
                                                      : ParseiOSPage(request.Data());
        if (result)
            info = result;
        else
            engine::Log::Warning("Store page of " + request.Url() +
                                 " was not understood; the record stays as it was");
    }
    // The list is emptied before anything runs, so a callback that adds to onLoaded cannot disturb
    // the loop.
    auto callbacks = std::move(onLoaded);
    onLoaded.clear();
    // OnCurrentInfoUpdated releases ApplicationInfo::loader from inside the loop, so this
    // reference keeps the object alive until the function ends.
    auto keep = shared_from_this();
    for (auto& callback : callbacks) {
        // One throwing callback must not stop the rest, because OnCurrentInfoUpdated may still be
        // waiting in the list and has to release the loader.
        try {
            callback(result);
        } catch (const std::exception& e) {
            engine::Log::Exception(e);
        }
    }
    // The request's handler holds the loader and the loader holds the request; letting go here
    // breaks that circle.
    operation.reset();
}

// Reads the page from front to back with p as the position. Each value found moves p to its start,
// so the blocks below must stay in the order the values have on the page. A missing value leaves
// both p and its member unchanged, and only a missing icon rejects the page.
std::shared_ptr<ApplicationInfo> ApplicationInfoLoader::ParseAndroidPage(std::span<const std::uint8_t> data) {
    // Up to 400000 bytes are read whole. A page of 500000 bytes is decoded from byte 350000 on,
    // leaving 150000 to search, and markers in the dropped head are not seen.
    const size_t skip = data.size() > 400000 ? 350000 : 0;
    const std::string text = engine::text::DecodeUtf8(data, skip, data.size() - skip);
    // Working on info keeps what was set before, such as the bundle id from UpdateCurrent.
    auto record = info ? info : std::make_shared<ApplicationInfo>();
    size_t p = 0;

    // Icon: the first address of the 240-pixel size.
    constexpr std::string_view img = "<img src=\"";
    bool icon = false;
    for (size_t at = Find(text, img, p); at != npos; at = Find(text, img, p)) {
        const size_t start = at + img.size();
        const size_t end = text.find('"', start);
        if (end == npos) break;
        record->artworkUrl100 = text.substr(start, end - start);
        // Moves past the current marker so that the next round finds the following image. If the
        // second image is the first with "=w240", the loop ends in round two with p at that
        // address.
        p = start;
        if (record->artworkUrl100.find("=w240") != npos) {
            icon = true;
            break;
        }
    }
    // The icon decides whether the page was understood at all. Without it the decoded text is
    // dumped to the working folder for inspection and no other member is read.
    if (!icon) {
        engine::Log::Warning("Parse wrong Applciation page");
        try {
            std::ofstream("LastPageAdContent.data", std::ios::binary) << text;
        } catch (...) {
        }
        return nullptr;
    }

    constexpr std::string_view nameMarker = "itemprop=\"name\">";
    if (size_t at = Find(text, nameMarker, p); at != npos) {
        // Skips one tag nested inside the marked element: in itemprop="name"><span>Foo</span> this
        // finds the end of the span tag, and the name runs from there to the next "<", giving Foo.
        const size_t gt = text.find('>', at + nameMarker.size());
        const size_t start = gt == npos ? npos : gt + 1;
        const size_t end = start == npos ? npos : text.find('<', start);
        if (end != npos) {
            record->trackName = Utils::UnencodeHtml(text.substr(start, end - start));
            p = start;
        }
    }
    constexpr std::string_view devMarker = "href=\"/store/apps/dev";
    if (size_t at = Find(text, devMarker, p); at != npos) {
        const size_t start = at + devMarker.size();
        const size_t end = text.find('"', start);
        if (end != npos) {
            // The marker stops in the middle of the path, so the prefix is put back: a link to
            // /store/apps/developer?id=X is stored as store/apps/developer?id=X.
            // LoadMostImportantApp relies on this form, adding only the host, a slash and a
            // further parameter.
            record->artistId =
                std::string(ApplicationInfo::androidAccountIdPrefix) + text.substr(start, end - start);
            p = start;
        }
    }
    if (size_t at = Find(text, "data-screenshot-item-index=", p); at != npos) {
        constexpr std::string_view srcset = "srcset=\"";
        if (size_t s = Find(text, srcset, at); s != npos) {
            const size_t start = s + srcset.size();
            // A srcset entry may carry a size after a space, so the address ends at a space or the
            // closing quote, whichever comes first.
            const size_t end = text.find_first_of(" \"", start);
            if (end != npos) {
                record->SetImageURL(text.substr(start, end - start));
                p = start;
            }
        }
    }
    if (size_t at = Find(text, "<meta itemprop=\"description\" ", p); at != npos) {
        constexpr std::string_view content = "content=\"";
        if (size_t c = Find(text, content, at); c != npos) {
            const size_t start = c + content.size();
            const size_t end = text.find("\">", start);
            if (end != npos) {
                record->description = CutDescription(text.substr(start, end - start));
                p = start;
            }
        }
    }
    if (size_t at = Find(text, ">Current Version<", p); at != npos) {
        const size_t dot = text.find('.', at);
        if (dot != npos) {
            const size_t start = dot - 1;
            const size_t end = text.find('<', start);
            if (end != npos) record->version = text.substr(start, end - start);
        }
    }
    return record;
}

// Unlike the Android reader this builds a new record and ignores info, so the bundle id comes from
// the answer itself.
std::shared_ptr<ApplicationInfo> ApplicationInfoLoader::ParseiOSPage(std::span<const std::uint8_t> data) {
    const std::string text = engine::text::DecodeUtf8(data, 0, data.size());
    const auto j = nlohmann::json::parse(text, nullptr, false);
    // Points into j, so j must stay alive and unchanged while it is used.
    const nlohmann::json* results = nullptr;
    if (!j.is_discarded() && j.is_object())
        if (auto it = j.find("results"); it != j.end() && it->is_array()) results = &*it;
    if (!results) {
        engine::Log::Error("AppiOSLookup is no lookup answer");
        return nullptr;
    }
    // The lookup answers an unknown application with a valid but empty list, which front() below
    // must not be called on.
    if (results->empty()) {
        engine::Log::Error("AppiOSLookup is empty");
        return nullptr;
    }
    try {
        // Only the first result is used. It is written back to text so that FromJson applies the
        // same checks as for the cache, including numeric ids; its exceptions become null here.
        return ApplicationInfo::FromJson(
            results->front().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("AppiOSLookup record: ") + e.what());
        return nullptr;
    }
}

AccountInfo::AccountInfo(RuntimePlatform platform_, Result result_)
    : platform(platform_), result(std::move(result_)) {}

// On Android accountID is the path kept in artistId, which already holds a query and so takes
// "&hl=en"; on iOS it is the bare number behind "id".
std::shared_ptr<engine::http::Request> AccountInfo::LoadMostImportantApp(const std::string& accountID) {
    const std::string url = platform == RuntimePlatform::Android
                                ? std::string(StoreHosts::googlePlay) + "/" + accountID + "&hl=en"
                                : std::string(StoreHosts::appStore) + "/us/developer/id" + accountID;
    auto request = Send(url);
    auto self = shared_from_this();
    request->Completed([self](engine::http::Request& r) {
        // Without a result function the page is loaded but not parsed.
        if (!self->result) return;
        if (r.Result() != engine::http::Result::Success || !r.Error().empty()) {
            engine::Log::Warning("Load Account page error:" + r.Error());
            self->result(std::nullopt);
            return;
        }
        self->result(ParseAccountPage(r.Data(), self->platform));
    });
    return request;
}

std::optional<std::string> AccountInfo::ParseAccountPage(std::span<const std::uint8_t> data,
                                                         RuntimePlatform platform) {
    if (platform == RuntimePlatform::Android) {
        // Drops the first 190000 and last 20000 bytes: a page of 300000 leaves 90000 to search,
        // while one under 210000 is searched whole. The first application link in that part wins,
        // and its id runs to the closing quote.
        const std::string text = Window(data, 190000, 20000);
        constexpr std::string_view marker = "<a href=\"/store/apps/details?id=";
        const size_t at = text.find(marker);
        if (at == npos) return std::nullopt;
        const size_t start = at + marker.size();
        const size_t end = text.find('"', start);
        if (end == npos) return std::nullopt;
        return text.substr(start, end - start);
    }
    const std::string text = Window(data, 15000, 85000);
    // The first application link only fixes where to start; the id comes from the targetId behind
    // it. That data is HTML-escaped JSON, so &quot; stands for each quote and also ends the value.
    const size_t app = text.find(std::string(StoreHosts::appStore) + "/us/app/");
    if (app == npos) return std::nullopt;
    constexpr std::string_view target = "&quot;targetId&quot;:&quot;";
    const size_t at = text.find(target, app);
    if (at == npos) return std::nullopt;
    const size_t start = at + target.size();
    const size_t end = text.find("&quot;", start);
    if (end == npos) return std::nullopt;
    return text.substr(start, end - start);
}

}  // namespace Zell::AppStore
