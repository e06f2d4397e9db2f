#pragma once
// Readers of store pages: the Google Play page and the App Store lookup of an
// application, and the first application of a developer account page.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/net/http_request.h"
#include "framework/store/application_info.h"

namespace Zell::AppStore {

// The store's desktop page is the one the readers understand.
inline constexpr const char* storeUserAgent =
    "Mozilla/5.0 (Windows; U; WindowsNT 5.1; en-US; rv1.8.1.6) Gecko/20070725 Firefox/2.0.0.6";

struct StoreHosts {
    static constexpr const char* googlePlay = "https://play.google.com";
    static constexpr const char* appStoreLookup = "https://itunes.apple.com";
    static constexpr const char* appStore = "https://apps.apple.com";
    // Tests point the store addresses at a local server; unset sends them as built.
    using AddressMap = std::function<std::string(const std::string& address)>;
    static void SetAddressMap(AddressMap map);
    static std::string Map(const std::string& address);
};

class ApplicationInfoLoader : public std::enable_shared_from_this<ApplicationInfoLoader> {
public:
    using Callback = ApplicationInfo::Result;

    ApplicationInfoLoader(engine::RuntimePlatform platform, Callback result);

    static std::string GetAndroidAppInfoURL(const std::string& appId, engine::SystemLanguage lang);
    static std::string GetiOSAppInfoURL(const std::string& appId, engine::SystemLanguage lang);
    static std::string GetiOSAppInfoURLByiTunesId(const std::string& iTunesId, engine::SystemLanguage lang);
    static std::string GetLanguageISO2(engine::SystemLanguage lang, engine::RuntimePlatform platform);

    std::shared_ptr<engine::http::Request> LoadAppInfo(const std::string& url);
    void OnAppPageLoaded(engine::http::Request& operation);
    std::shared_ptr<ApplicationInfo> ParseAndroidPage(std::span<const std::uint8_t> data);
    std::shared_ptr<ApplicationInfo> ParseiOSPage(std::span<const std::uint8_t> data);

    engine::RuntimePlatform platform;
    std::vector<Callback> onLoaded;
    std::shared_ptr<ApplicationInfo> info;
    std::shared_ptr<engine::http::Request> operation;
};

class AccountInfo : public std::enable_shared_from_this<AccountInfo> {
public:
    // No id (a failed load or a missing marker) comes as nullopt.
    using Result = std::function<void(std::optional<std::string> id)>;

    AccountInfo(engine::RuntimePlatform platform, Result result);
    std::shared_ptr<engine::http::Request> LoadMostImportantApp(const std::string& accountID);

    // The package (Android) or track id found on an account page.
    static std::optional<std::string> ParseAccountPage(std::span<const std::uint8_t> data,
                                                       engine::RuntimePlatform platform);

    engine::RuntimePlatform platform;
    Result result;
};

}  // namespace Zell::AppStore
