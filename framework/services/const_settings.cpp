/*
 * Derives the app's version number, store alias, store links and icon cache paths from what the
 * engine and the store report. GetApplicationAlias picks the id, GetMarketURL turns it into a link
 * for the platform, and GetUTMLink adds a referrer on Android. An empty string stands for no alias
 * or no link and is passed along the chain.
 */
#include "framework/services/const_settings.h"

#include <filesystem>
#include <limits>

#include "engine/base/log.h"
#include "framework/core/catched_exception.h"
#include "framework/store/application_info.h"

namespace Zell {

uint32_t ConstSettings::GetVersionNumber(const std::string& text) {
    uint64_t value = 0;
    bool any = false;
    for (char c : text) {
        // Other characters are skipped and the digits joined: "1.2.3" gives 123 and "1.10" gives
        // 110. Text without digits gives 1.
        if (c < '0' || c > '9') continue;
        any = true;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value cannot wrap before the limit is noticed.
        if (value > std::numeric_limits<uint32_t>::max()) return 1;
    }
    return any ? static_cast<uint32_t>(value) : 1;
}

uint32_t ConstSettings::GetVersionNumber() {
    return GetVersionNumber(engine::App::Version());
}

std::string ConstSettings::GetApplicationAlias(engine::RuntimePlatform platform) {
    if (platform == engine::RuntimePlatform::IPhone) {
        const auto info = AppStore::ApplicationInfo::GetCurrent();
        // The store record counts only if its bundle id matches the running app; otherwise there
        // is no alias.
        if (!info || info->bundleId != engine::App::Identifier() || info->trackId.empty()) return {};
        // A track id from the store goes into links: digits only.
        if (info->trackId.find_first_not_of("0123456789") != std::string::npos) {
            engine::Log::Warning("ConstSettings: store track id is not a number; no store link");
            return {};
        }
        return info->trackId;
    }
    return engine::App::Identifier();
}

std::string ConstSettings::GetApplicationAlias() {
    return GetApplicationAlias(engine::App::Platform());
}

std::string ConstSettings::GetMarketURL(const std::string& alias) {
    // A one-character alias is refused like an empty one.
    if (alias.size() < 2) {
        engine::Log::Error("ConstSettings: GetMarketURL( app_alias ) is empty");
        return {};
    }
    switch (engine::App::Platform()) {
        case engine::RuntimePlatform::MacDesktop:
        case engine::RuntimePlatform::WindowsDesktop:
            return {};
        case engine::RuntimePlatform::IPhone:
            return std::string(appStoreUrl) + alias;
        default:
            return "market://details?id=" + alias;
    }
}

std::string ConstSettings::GetUTMLink(const std::string& alias, const std::string& utm_source,
                                      const std::string& utm_medium, const std::string& utm_campaign) {
    std::string url = GetMarketURL(alias);
    if (url.empty() || utm_source.empty() || engine::App::Platform() != engine::RuntimePlatform::Android)
        return url;
    // %3D and %26 are the escaped = and &, which keep all the UTM fields inside the single
    // referrer value. The parts are added as given, so callers must pass them already escaped.
    url += "&referrer=utm_source%3D" + utm_source;
    if (!utm_medium.empty()) url += "%26utm_medium%3D" + utm_medium;
    if (!utm_campaign.empty()) url += "%26utm_campaign%3D" + utm_campaign;
    return url;
}

std::string ConstSettings::GetApplicationMarketURL() {
    return GetUTMLink(GetApplicationAlias(), "OpenSelf", "zell_referral");
}

std::optional<std::string> ConstSettings::GetStorageIconPath(const std::string& alias) {
    if (alias.empty()) return std::nullopt;
    std::string folder = engine::App::PersistentDataPath() + "/" + cacheIconsFolder + "/";
    try {
        std::filesystem::create_directories(folder);
    } catch (const std::exception& e) {
        Utils::LogException(e, "Create storage icon");
        return std::nullopt;
    }
    // Cuts at the first slash: "a/b" gives a.png. Without a slash, find returns npos and the whole
    // alias is kept.
    return folder + alias.substr(0, alias.find('/')) + ".png";
}

}  // namespace Zell
