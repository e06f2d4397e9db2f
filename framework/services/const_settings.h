#pragma once
// The framework's constants, the application's version number and links to
// its store page.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/app.h"

namespace Zell {

class ConstSettings {
public:
    static constexpr const char* version = "7.11.0";
    static constexpr const char* cacheIconsFolder = "ZellPromo";
    // Followed by the app's track id.
    static constexpr const char* appStoreUrl = "https://apps.apple.com/us/app/id";

    // All decimal digits of the text as one number; 1 when there are none or too many.
    static uint32_t GetVersionNumber(const std::string& text);
    static uint32_t GetVersionNumber();

    static std::string GetApplicationAlias(engine::RuntimePlatform platform);
    static std::string GetApplicationAlias();
    static std::string GetMarketURL(const std::string& alias);
    static std::string GetUTMLink(const std::string& alias, const std::string& utm_source,
                                  const std::string& utm_medium = "", const std::string& utm_campaign = "");
    static std::string GetApplicationMarketURL();
    // Null for an empty alias or a folder that cannot be made.
    static std::optional<std::string> GetStorageIconPath(const std::string& alias);
};

}  // namespace Zell
