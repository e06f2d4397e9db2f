/*
 * Maps bundle addresses and versions to files and lists or deletes those files. The folder tree is
 * the only record: nothing is held in memory, so each call looks at the disk afresh. Names pass
 * through SafeName on the way to a path, which keeps them to a single folder below Root().
 */
#include "engine/bundles/cache.h"

#include <system_error>

#include "engine/platform/app.h"
#include "engine/base/log.h"

namespace engine::bundles {

// Applying it twice changes nothing more, so a result of NameOf can be passed to the functions
// taking a name and still finds the same folder. "a/b:c" becomes "a_b_c".
std::string Cache::SafeName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        safe += (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':') ? '_' : c;
    }
    // Each pass removes one pair of dots, so the loop ends; "..." becomes "__.".
    for (std::size_t at; (at = safe.find("..")) != std::string::npos;) safe.replace(at, 2, "__");
    // A lone "." would mean the parent folder itself.
    if (safe.empty() || safe == ".") safe = "_";
    return safe;
}

std::string Cache::NameOf(const std::string& url) {
    // The query goes first, so a slash inside it is not taken for a path separator: "a/pack?v=x/y"
    // gives "pack".
    std::string path = url.substr(0, url.find_first_of("?#"));
    auto scheme = path.find("://");
    // Skips the host, so an address without a path gives "_" and not the host's name.
    if (scheme != std::string::npos) {
        auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    while (!path.empty() && path.back() == '/') path.pop_back();
    auto last = path.find_last_of('/');
    return SafeName(last == std::string::npos ? path : path.substr(last + 1));
}

std::filesystem::path Cache::Root() {
    return std::filesystem::path(App::TemporaryCachePath()) / "bundles";
}

std::filesystem::path Cache::PathOf(const std::string& url, const Hash128& version) {
    return Root() / NameOf(url) / version.ToString();
}

bool Cache::IsVersionCached(const std::string& url, const Hash128& version) {
    // The error_code overload turns a file system error into "not cached" instead of an exception.
    std::error_code ec;
    return version.IsValid() && std::filesystem::is_regular_file(PathOf(url, version), ec);
}

std::vector<Hash128> Cache::GetCachedVersions(const std::string& name) {
    std::vector<Hash128> versions;
    std::error_code ec;
    // A missing folder yields an empty list. Part files are skipped because their suffix makes the
    // name longer than the 32 digits TryParse accepts.
    for (const auto& entry : std::filesystem::directory_iterator(Root() / SafeName(name), ec)) {
        Hash128 hash;
        if (entry.is_regular_file(ec) && Hash128::TryParse(entry.path().filename().string(), hash))
            versions.push_back(hash);
    }
    return versions;
}

namespace {
// A null keep removes every entry and then the folder. One failed removal is logged and the loop
// goes on; a missing folder counts as success.
bool RemoveVersions(const std::string& name, const Hash128* keep) {
    std::error_code ec;
    auto folder = Cache::Root() / Cache::SafeName(name);
    bool ok = true;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // Compared as text, so the kept file must be named exactly as ToString writes it, in lower
        // case.
        if (keep && entry.path().filename() == keep->ToString()) continue;
        std::error_code removeError;
        std::filesystem::remove_all(entry.path(), removeError);
        if (removeError) {
            Log::Error("Bundle cache: cannot remove " + entry.path().string() + ": " + removeError.message());
            ok = false;
        }
    }
    if (!keep) std::filesystem::remove(folder, ec);
    return ok;
}
}  // namespace

bool Cache::ClearAllCachedVersions(const std::string& name) {
    return RemoveVersions(name, nullptr);
}

bool Cache::ClearOtherCachedVersions(const std::string& name, const Hash128& version) {
    return RemoveVersions(name, &version);
}

}  // namespace engine::bundles
