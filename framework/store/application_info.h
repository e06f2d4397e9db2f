#pragma once
// The application's own store-page record: read from a cache file or the
// build's resources, refreshed from the store at most every two days.
// Everything a store page holds is kept as data; nothing is opened or run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/net/http_request.h"

namespace Zell::AppStore {

class ApplicationInfoLoader;

class ApplicationInfo {
public:
    using Result = std::function<void(std::shared_ptr<ApplicationInfo>)>;

    static constexpr const char* fileName = "AppStoreInfo";
    static constexpr const char* androidAccountIdPrefix = "store/apps/dev";
    static constexpr const char* updateTimeStampPref = "AppStoreInfoUpdateTime";

    std::string artworkUrl100;
    std::vector<std::string> ipadScreenshotUrls;
    std::string trackName;
    std::string description;
    std::string trackId;
    std::string artistId;
    std::string version;
    std::string bundleId;
    bool updateDisabled = false;

    const std::string& name() const { return trackName; }
    const std::string& iconURL() const { return artworkUrl100; }
    const std::string& accountId() const { return artistId; }
    std::string imageURL() const;
    void SetImageURL(const std::string& url);

    // Missing members keep their defaults; throws on a text that is no JSON object
    // or a member of the wrong kind.
    static std::shared_ptr<ApplicationInfo> FromJson(const std::string& text);
    std::string ToJson() const;

    static std::shared_ptr<ApplicationInfo> GetCurrent();
    static std::shared_ptr<ApplicationInfo> GetCurrentFromResources(engine::RuntimePlatform platform);
    // Null when the answer came at once (throttled) rather than from a request.
    static std::shared_ptr<engine::http::Request> UpdateCurrent(const Result& result, bool force);
    static void OnCurrentInfoUpdated(std::shared_ptr<ApplicationInfo> info);

    // The cache file in the temporary cache folder.
    static std::string CachePath();

    static std::shared_ptr<ApplicationInfo> current;
    static std::shared_ptr<ApplicationInfoLoader> loader;
};

}  // namespace Zell::AppStore
