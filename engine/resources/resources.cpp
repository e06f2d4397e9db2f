#include "engine/resources/resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/data/json_fields.h"
#include "engine/data/object_builder.h"
#include "engine/formats/json_record.h"
#include "engine/formats/text.h"
#include "engine/runtime/runtime.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Handles ASCII letters only, so the result does not depend on the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWithIgnoreCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && text::EqualsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

// Segments of a "/"-separated path; "." and ".." make the whole path invalid (empty).
std::vector<std::string> Split(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view segment = path.substr(start, slash - start);
        // The empty result is the same one an empty path gives; FindAll, where an empty path means
        // the root, has to tell the two apart.
        if (segment == "." || segment == "..") return {};
        // Empty segments are dropped, so "a//b/" and "/a/b" both give a, b.
        if (!segment.empty()) parts.emplace_back(segment);
        start = slash + 1;
    }
    return parts;
}

// Joins the first count parts, so a count one short of the size gives the folder: ui, icons, star
// with 2 gives "ui/icons".
std::string Join(const std::vector<std::string>& parts, size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        if (i) s += '/';
        s += parts[i];
    }
    return s;
}

// The tables behind Resources. ResetRun empties the ones that belong to a run and must be extended
// when another such member is added.
struct State {
    // Recursive because loaders run with the lock held and call public methods that take it again,
    // such as CreateDataAsset by type.
    std::recursive_mutex mutex;
    std::optional<fs::path> root;
    std::map<std::string, Resources::Loader> loaders;  // by lower-case extension
    std::unordered_map<std::type_index, std::function<std::unique_ptr<DataAsset>()>> dataByType;
    // A list, not a map, because several pickers may serve one type; they are tried in the order
    // of registration.
    std::vector<std::pair<std::type_index, Resources::SubAssetPicker>> subAssets;
    std::vector<Resources::StandInMaker> standInMakers;
    std::vector<std::pair<std::string, std::shared_ptr<Object>>> standIns;  // per run
    // Per run.
    std::vector<std::pair<std::string, std::shared_ptr<Object>>> inMemory;
    // A null value is a remembered failure, not an absent entry.
    std::unordered_map<std::string, std::shared_ptr<Object>> cache;  // file (and data type) -> asset
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<Object>> lookups;  // found only
};

// Created on first call, so registrations that run during static initialisation find it ready
// whatever order the source files are initialised in.
State& S() {
    static State s;
    return s;
}

// A file of a resource folder: its resource name and the loader extension.
struct Candidate {
    fs::path file;
    // Keeps the file's own spelling, unlike the extension, which is lower-cased to match the keys
    // of the loader table.
    std::string stem;
    std::string extension;
};

// The longest registered extension the file name ends with.
bool SplitName(const std::string& fileName, std::string& stem, std::string& extension) {
    // "hero.asset.json" ends with both ".json" and ".asset.json"; the longer one wins, so the stem
    // is "hero" and not "hero.asset".
    size_t best = 0;
    for (const auto& [ext, loader] : S().loaders) {
        // The strict size comparison leaves out a file that is named just like an extension, such
        // as ".json", since its stem would be empty.
        if (ext.size() > best && fileName.size() > ext.size() && EndsWithIgnoreCase(fileName, ext))
            best = ext.size();
    }
    if (best == 0) return false;
    stem = fileName.substr(0, fileName.size() - best);
    extension = fileName.substr(fileName.size() - best);
    for (char& c : extension) c = Lower(c);
    return true;
}

std::vector<Candidate> ListFolder(const fs::path& folder) {
    std::vector<Candidate> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // Errors go to ec and end the loop, so a missing or unreadable folder gives an empty list and
    // no exception.
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        Candidate c;
        c.file = it->path();
        if (SplitName(c.file.filename().string(), c.stem, c.extension)) out.push_back(std::move(c));
    }
    // Directory order is unspecified; sorting makes the choice between files with the same stem
    // repeatable.
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.file < b.file; });
    return out;
}

// Folders under the root matching the segments, exactly or ignoring case.
std::vector<fs::path> ResolveFolders(const std::vector<std::string>& segments, size_t count, bool exact) {
    // Goes down one path segment at a time, keeping every match, since ignoring case can fit both
    // "UI" and "ui". With a count of 0 the result is the root itself, without a check that it
    // exists.
    std::vector<fs::path> current{Resources::Root()};
    std::error_code ec;
    for (size_t i = 0; i < count; ++i) {
        std::vector<fs::path> next;
        for (const fs::path& base : current) {
            if (exact) {
                // The file system compares the name here, so on one that ignores case this step
                // accepts other spellings too.
                fs::path p = base / segments[i];
                if (fs::is_directory(p, ec)) next.push_back(p);
                continue;
            }
            fs::directory_iterator it(base, ec), end;
            for (; !ec && it != end; it.increment(ec))
                if (it->is_directory(ec) &&
                    text::EqualsIgnoreCase(it->path().filename().string(), segments[i]))
                    next.push_back(it->path());
        }
        std::sort(next.begin(), next.end());
        current = std::move(next);
    }
    return current;
}

bool ReadFile(const fs::path& file, std::string& out) {
    // Binary mode keeps line endings and other bytes as they are in the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = std::move(s).str();
    return true;
}

std::shared_ptr<Object> LoadText(const fs::path& file, const std::string& path) {
    std::string bytes;
    if (!ReadFile(file, bytes)) {
        Log::Error("Resource '" + path + "' cannot be read from " + file.string());
        return nullptr;
    }
    auto asset = std::make_shared<TextAsset>(std::move(bytes));
    // The asset is named after the last part of the resource path, which for Find and FindAll has
    // no extension.
    asset->SetName(fs::path(path).filename().string());
    return asset;
}

// Reads the fields of a data asset; members of the wrong kind keep their defaults and are named
// in one warning, so a mistyped setting does not pass silently.
void ReadAssetFields(const json::Value& fields, DataAsset& asset, const std::string& path) {
    // Both callers catch this and log it with the path of the asset.
    if (!fields.is_object()) throw ArgumentException("JSON text is not an object");
    // Gathers the paths of all mismatched fields into one comma-separated string while ReadRecord
    // carries on with the rest.
    struct Problems : data::JsonReadContext {
        std::string wrong;
        void WrongKind(const data::FieldPath& at, const FieldRef&) override {
            wrong += (wrong.empty() ? "" : ", ") + at.ToString();
        }
    } problems;
    data::FieldPath at;
    data::ReadRecord(fields, MakeFieldRef(asset), problems, at);
    if (!problems.wrong.empty())
        Log::Warning("Data asset '" + path + "': wrong kind of value for " + problems.wrong +
                     "; the default is used");
}

// {"type": "<registered data type>", "fields": {...}}
std::shared_ptr<Object> LoadDataAssetFile(const fs::path& file, const std::string& path) {
    std::string text;
    if (!ReadFile(file, text)) {
        Log::Error("Resource '" + path + "' cannot be read from " + file.string());
        return nullptr;
    }
    try {
        json::Value doc = json::Parse(text);
        if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) {
            Log::Error("Data asset '" + path + "' needs a \"type\" name");
            return nullptr;
        }
        std::string type = doc["type"].get<std::string>();
        auto asset = Resources::CreateDataAsset(type);
        if (!asset) {
            Log::Error("Data asset '" + path + "' has the unknown type '" + type + "'");
            return nullptr;
        }
        // "fields" may be left out; the record then keeps the values its factory gave it.
        if (auto f = doc.find("fields"); f != doc.end()) ReadAssetFields(*f, *asset, path);
        asset->SetName(fs::path(path).filename().string());
        return asset;
    } catch (const std::exception& e) {
        Log::Error("Data asset '" + path + "': " + e.what());
        return nullptr;
    }
}

// A plain JSON file read into the record type the caller asked for.
std::shared_ptr<Object> LoadPlainData(const fs::path& file, const std::string& path, std::type_index type) {
    // The type comes from the caller and the whole document is the record, with no "type" or
    // "fields" wrapper. A type without a factory gives null and no log entry, and the callers go
    // on to the ordinary loader.
    auto asset = Resources::CreateDataAsset(type);
    if (!asset) return nullptr;
    std::string text;
    if (!ReadFile(file, text)) {
        Log::Error("Resource '" + path + "' cannot be read from " + file.string());
        return nullptr;
    }
    try {
        ReadAssetFields(json::Parse(text), *asset, path);
    } catch (const std::exception& e) {
        Log::Error("Data asset '" + path + "': " + e.what());
        return nullptr;
    }
    asset->SetName(fs::path(path).filename().string());
    return asset;
}

std::shared_ptr<Object> LoadCandidate(const Candidate& c, const std::string& path, std::type_index dataType) {
    State& s = S();
    // Applies to plain ".json" alone: an ".asset.json" file names its own type and goes through
    // its loader.
    const bool asData = dataType != typeid(void) && c.extension == ".json";
    std::string key = c.file.string();
    // One file can be cached both as text and as a record of each type asked for, so the type
    // becomes part of the key.
    if (asData) key += std::string("|") + dataType.name();
    // A cached null is returned as well, which keeps a broken file from being read and reported
    // again.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    std::shared_ptr<Object> asset;
    if (asData) {
        asset = LoadPlainData(c.file, path, dataType);
    } else if (auto l = s.loaders.find(c.extension); l != s.loaders.end() && l->second) {
        // A loader that throws costs only its own file: the error is logged, asset stays null and
        // the search goes on to other candidates.
        try {
            asset = l->second(c.file, path);
        } catch (const std::exception& e) {
            Log::Error("Resource '" + path + "': " + e.what());
        } catch (...) {
            Log::Error("Resource '" + path + "': unknown exception in its loader");
        }
    }
    // Failures are cached too: the error is logged once per run.
    s.cache[key] = asset;
    return asset;
}

std::shared_ptr<Object> FindIn(const std::string& path, const Resources::Picker& pick,
                               std::type_index dataType, bool exact) {
    State& s = S();
    // In-memory assets come before files, in the order they were added. One that the picker
    // refuses does not end the search.
    for (const auto& [p, asset] : s.inMemory) {
        if (exact ? p == path : text::EqualsIgnoreCase(p, path))
            if (auto o = pick(asset)) return o;
    }
    std::vector<std::string> parts = Split(path);
    if (parts.empty()) return nullptr;
    const std::string& name = parts.back();
    for (const fs::path& folder : ResolveFolders(parts, parts.size() - 1, exact)) {
        for (const Candidate& c : ListFolder(folder)) {
            // The stem has no extension, so "hero.txt" and "hero.template.json" both answer to
            // "hero" and the picker chooses between them.
            if (!(exact ? c.stem == name : text::EqualsIgnoreCase(c.stem, name))) continue;
            // The folder part keeps the caller's spelling, while the last part takes that of the
            // file.
            std::string resourcePath = Join(parts, parts.size() - 1);
            resourcePath += resourcePath.empty() ? c.stem : "/" + c.stem;
            std::shared_ptr<Object> asset;
            // A data record asked for by type: a plain JSON file first, then any loader.
            if (dataType != typeid(void) && c.extension == ".json")
                asset = LoadCandidate(c, resourcePath, dataType);
            // A record the picker refuses is not final; the same file is tried again below through
            // its ordinary loader.
            if (auto o = asset ? pick(asset) : nullptr) return o;
            asset = LoadCandidate(c, resourcePath, typeid(void));
            if (auto o = asset ? pick(asset) : nullptr) return o;
        }
    }
    return nullptr;
}

void ResetRun() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Move out first: a template's destructor may touch resources.
    auto cache = std::move(s.cache);
    auto inMemory = std::move(s.inMemory);
    auto lookups = std::move(s.lookups);
    auto standIns = std::move(s.standIns);
    // A moved-from container is valid but its content is unspecified, so each member is cleared
    // explicitly.
    s.standIns.clear();
    s.cache.clear();
    s.inMemory.clear();
    s.lookups.clear();
    s.root.reset();
    // The assets are released here, when the members are already empty, so a destructor that calls
    // back finds a consistent state. The lock is still held, which the recursive mutex allows on
    // the same thread.
    lookups.clear();
    cache.clear();
    inMemory.clear();
}

std::shared_ptr<Object> LoadTemplateFile(const fs::path& file, const std::string& path) {
    std::string text;
    if (!ReadFile(file, text)) {
        Log::Error("Resource '" + path + "' cannot be read from " + file.string());
        return nullptr;
    }
    std::string label = "Template '" + path + "'";
    // ordered_json keeps object members in file order, where the plain json type would sort them
    // by key.
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        Log::Error(label + ": " + e.what());
        return nullptr;
    }
    // Anything thrown from here is caught and logged by LoadCandidate.
    return data::BuildTemplate(doc, label);
}

// The initialiser runs the registrations before main; the value itself carries no meaning.
// ".asset.json" and ".template.json" are entries of their own beside ".json", and SplitName
// prefers them by length.
const int kBuiltInLoaders = [] {
    for (const char* ext : {".txt", ".json", ".xml", ".bytes", ".csv", ".html", ".htm", ".yaml", ".md"})
        Resources::RegisterLoader(ext, &LoadText);
    Resources::RegisterLoader(".asset.json", &LoadDataAssetFile);
    Resources::RegisterLoader(".template.json", &LoadTemplateFile);
    return 0;
}();

}  // namespace

std::shared_ptr<Object> Resources::Find(const std::string& path, const Picker& pick, std::type_index dataType,
                                        std::type_index lookupKey) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // A lookupKey of void turns remembering off. Otherwise the key must stand for what the picker
    // accepts, because a remembered asset is returned without running pick again.
    const bool remember = lookupKey != typeid(void);
    if (remember)
        if (auto it = s.lookups.find({path, lookupKey}); it != s.lookups.end()) return it->second;
    // The exact pass covers memory and files before case is ignored, so a file with the exact
    // spelling beats an in-memory asset that differs in case.
    std::shared_ptr<Object> found = FindIn(path, pick, dataType, true);
    if (!found) found = FindIn(path, pick, dataType, false);
    // Misses are not remembered: an in-memory asset may be added later.
    if (found && remember) s.lookups[{path, lookupKey}] = found;
    return found;
}

std::vector<std::shared_ptr<Object>> Resources::FindAll(const std::string& folder, const Picker& pick,
                                                        std::type_index dataType) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<std::pair<std::string, std::shared_ptr<Object>>> found;
    std::vector<std::string> parts = Split(folder);
    // "" and "/" mean the root folder. Another path without parts held "." or ".." and yields
    // nothing.
    if (parts.empty() && folder.find_first_not_of('/') != std::string::npos) return {};
    std::string prefix = Join(parts, parts.size());
    for (const auto& [p, asset] : s.inMemory) {
        // Only direct children count: "ui/icons/star" has the parent "ui/icons" and is not listed
        // for "ui".
        size_t slash = p.rfind('/');
        std::string parent = slash == std::string::npos ? std::string() : p.substr(0, slash);
        if (text::EqualsIgnoreCase(parent, prefix))
            if (auto o = pick(asset)) found.emplace_back(p, o);
    }
    // Case is ignored only when no folder has the exact spelling, whereas in-memory parents above
    // always match ignoring case.
    std::vector<fs::path> folders = ResolveFolders(parts, parts.size(), true);
    if (folders.empty()) folders = ResolveFolders(parts, parts.size(), false);
    for (const fs::path& dir : folders) {
        for (const Candidate& c : ListFolder(dir)) {
            std::string resourcePath = prefix.empty() ? c.stem : prefix + "/" + c.stem;
            std::shared_ptr<Object> o;
            // With a data type given, a plain JSON file is first read as that record; its ordinary
            // loader is the fallback when this fails or the picker refuses the result.
            if (dataType != typeid(void) && c.extension == ".json")
                if (auto a = LoadCandidate(c, resourcePath, dataType)) o = pick(a);
            if (!o)
                if (auto a = LoadCandidate(c, resourcePath, typeid(void))) o = pick(a);
            if (o) found.emplace_back(resourcePath, o);
        }
    }
    // The sort is stable, so among equal paths in-memory assets stay ahead of files.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<Object>> out;
    for (size_t i = 0; i < found.size(); ++i) {
        // One asset per object even when several files name it.
        if (std::find(out.begin(), out.end(), found[i].second) == out.end()) out.push_back(found[i].second);
    }
    return out;
}

// Takes a path below the data root, extension included, unlike Find, which searches by stem. A
// refused path is logged, while an unknown extension or a missing file gives null silently.
std::shared_ptr<Object> Resources::LoadDataFile(const std::string& relativePath) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> parts = Split(relativePath);
    if (parts.empty()) {
        Log::Error("Data path '" + relativePath + "' is not a path inside the data folder");
        return nullptr;
    }
    fs::path file = DataRoot();
    for (const std::string& p : parts) file /= p;
    Candidate c;
    c.file = file;
    if (!SplitName(file.filename().string(), c.stem, c.extension)) {
        // Extension without a loader: nothing to make of it.
        return nullptr;
    }
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    // Shares the cache with Find, keyed by file. An asset first loaded here has the extension in
    // its name, since relativePath includes it.
    return LoadCandidate(c, relativePath, typeid(void));
}

void Resources::SetRoot(fs::path resourcesFolder) {
    std::lock_guard lock(S().mutex);
    S().root = std::move(resourcesFolder);
    // Remembered answers belong to the old root. The file cache can stay because its keys hold the
    // file's path, root included.
    S().lookups.clear();
}

fs::path Resources::Root() {
    std::lock_guard lock(S().mutex);
    // An explicit root wins, then the data folder of the running Runtime, then the folder set at
    // build time. The result is a copy, so it stays valid once the lock is released.
    if (S().root) return *S().root;
    if (Runtime* r = Runtime::CurrentOrNull()) return r->Options().dataRoot / "Resources";
    return fs::path(TIBBY_DATA_DIR) / "Resources";
}

fs::path Resources::DataRoot() {
    return Root().parent_path();
}

void Resources::AddInMemory(const std::string& path, std::shared_ptr<Object> asset) {
    if (!asset) throw ArgumentNullException("AddInMemory needs an asset");
    std::lock_guard lock(S().mutex);
    // The path is stored in its normal form, "a//b" as "a/b", and a lookup has to spell it that
    // way. Repeated paths are kept side by side, and the earliest asset the picker accepts is
    // found.
    S().inMemory.emplace_back(Join(Split(path), Split(path).size()), std::move(asset));
    // An exact match may now win over a remembered case-insensitive one.
    S().lookups.clear();
}

void Resources::Reset() {
    ResetRun();
}

int Resources::RegisterLoader(std::string extension, Loader loader) {
    // "TXT" and ".txt" both end up as ".txt", the form SplitName produces. A second loader for the
    // same extension replaces the first.
    for (char& c : extension) c = Lower(c);
    if (extension.empty() || extension[0] != '.') extension.insert(extension.begin(), '.');
    std::lock_guard lock(S().mutex);
    S().loaders[extension] = std::move(loader);
    // The count is returned so that a registration can serve as the initialiser of a static
    // variable.
    return static_cast<int>(S().loaders.size());
}

int Resources::RegisterSubAsset(std::type_index wanted, SubAssetPicker pick) {
    std::lock_guard lock(S().mutex);
    S().subAssets.emplace_back(wanted, std::move(pick));
    return static_cast<int>(S().subAssets.size());
}

std::shared_ptr<Object> Resources::SubAssetOf(const std::shared_ptr<Object>& asset, std::type_index wanted) {
    if (!asset) return nullptr;
    std::lock_guard lock(S().mutex);
    // Types must match exactly; a picker registered for a base or derived type is not considered.
    // The first non-null result is returned.
    for (auto& [type, pick] : S().subAssets)
        if (type == wanted)
            if (auto sub = pick(asset)) return sub;
    return nullptr;
}

int Resources::RegisterStandIn(StandInMaker make) {
    std::lock_guard lock(S().mutex);
    S().standInMakers.push_back(std::move(make));
    return static_cast<int>(S().standInMakers.size());
}

std::shared_ptr<Object> Resources::StandInFor(const std::string& path, const Picker& pick) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    for (auto& [p, asset] : s.standIns)
        if (p == path)
            if (auto picked = pick(asset)) return picked;
    for (auto& make : s.standInMakers) {
        auto asset = make(path);
        if (!asset) continue;
        // An asset the picker refuses is thrown away unrecorded and the next maker gets its turn.
        if (auto picked = pick(asset)) {
            Log::Warning("Resources: '" + path + "' is missing; a placeholder stands in");
            // The whole asset is stored, not the picked part, so a later call may pick something
            // else from it.
            s.standIns.emplace_back(path, asset);
            return picked;
        }
    }
    return nullptr;
}

int Resources::RegisterDataAsset(std::string typeName, std::type_index type,
                                 std::function<std::unique_ptr<DataAsset>()> create) {
    {
        // The factory is copied here because the original is moved into the name registry below.
        // The block releases the lock before that registry is touched.
        std::lock_guard lock(S().mutex);
        S().dataByType[type] = create;
    }
    // The shared registry of data-asset types, so ENGINE_REGISTER(DataAssetRegistry, ...) works too.
    DataAssetRegistry::Instance().Register(std::move(typeName), std::move(create));
    return 0;
}

void Resources::EnsureDataAssetFactory(std::type_index type,
                                       std::function<std::unique_ptr<DataAsset>()> create) {
    std::lock_guard lock(S().mutex);
    // try_emplace leaves an existing factory in place, so this never overrides RegisterDataAsset,
    // while RegisterDataAsset does replace an entry made here.
    S().dataByType.try_emplace(type, std::move(create));
}

std::shared_ptr<DataAsset> Resources::CreateDataAsset(const std::string& typeName) {
    return std::shared_ptr<DataAsset>(DataAssetRegistry::Instance().Create(typeName));
}

// Works from the C++ type, where the overload above uses the registered name. A type without a
// factory gives null, and the factory itself runs with the lock held.
std::shared_ptr<DataAsset> Resources::CreateDataAsset(std::type_index type) {
    std::lock_guard lock(S().mutex);
    auto it = S().dataByType.find(type);
    return it == S().dataByType.end() ? nullptr : it->second();
}

ENGINE_STATIC_RESET([] { Resources::Reset(); });

}  // namespace engine
