#pragma once
// The bundle cache: <App::TemporaryCachePath()>/bundles/<name>/<hash>, where
// name is the address's last path segment made safe as one folder name.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/bundles/hash128.h"

namespace engine::bundles {

class Cache {
public:
    static bool IsVersionCached(const std::string& url, const Hash128& version);
    // Return false when something could not be removed (logged).
    static bool ClearAllCachedVersions(const std::string& name);
    static bool ClearOtherCachedVersions(const std::string& name, const Hash128& version);
    static std::vector<Hash128> GetCachedVersions(const std::string& name);

    // The cache name of an address: its last path segment, without query or fragment, made safe.
    static std::string NameOf(const std::string& url);
    // One folder name: no "/", "\", "..", or control characters; never empty.
    static std::string SafeName(const std::string& name);
    static std::filesystem::path Root();
    static std::filesystem::path PathOf(const std::string& url, const Hash128& version);
};

}  // namespace engine::bundles
