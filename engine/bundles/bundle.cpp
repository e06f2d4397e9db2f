/*
 * Opens zip archives described by an index.json and serves their assets by name or type. Open and
 * OpenFile both end in OpenSource, which checks the whole index before a bundle is handed out.
 * LoadMatching and LoadAll then use MayBe to pick entries worth decoding and LoadEntry to decode
 * them, which remembers each result or failure. m_Assets, m_Loaded and m_Failed share one index.
 * The asynchronous forms post their work to the main thread, and Unload closes the archive for
 * good.
 */
#include "engine/bundles/bundle.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/bundles/asset_loader.h"
#include "engine/formats/text.h"

namespace engine::bundles {
namespace {

const char* const kIndex = "index.json";
// Refuses entries that would inflate beyond this (damaged or hostile archives).
constexpr zip_uint64_t kMaxEntryBytes = 512ull * 1024 * 1024;
constexpr int kMaxIndexDepth = 64;

std::string WithoutExtension(const std::string& path) {
    // A dot before the last slash belongs to a folder: "ui.v2/icon" stays whole, while
    // "ui/icon.png" gives "ui/icon".
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

std::optional<std::vector<std::uint8_t>> ReadEntry(zip_t* archive, const std::string& path,
                                                   std::string& error) {
    zip_stat_t st;
    zip_stat_init(&st);
    // The stated size decides the buffer, so an entry without one is refused before anything is
    // allocated.
    if (zip_stat(archive, path.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = "missing file " + path;
        return std::nullopt;
    }
    if (st.size > kMaxEntryBytes) {
        error = "file too large: " + path;
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen(archive, path.c_str(), 0);
    if (!file) {
        error = "cannot open " + path + ": " + zip_strerror(archive);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.size));
    zip_int64_t total = 0;
    // One zip_fread may deliver less than asked, so reading goes on until the buffer is full; an
    // early end or an error leaves total short.
    while (total < static_cast<zip_int64_t>(bytes.size())) {
        zip_int64_t n = zip_fread(file, bytes.data() + total, bytes.size() - static_cast<std::size_t>(total));
        if (n <= 0) break;
        total += n;
    }
    // A read to the end also checks the entry's checksum.
    std::uint8_t extra;
    // An entry that holds more than its stated size returns 1 here instead of 0 and is refused
    // too.
    bool ok = total == static_cast<zip_int64_t>(bytes.size()) && zip_fread(file, &extra, 1) == 0;
    // The text has to be taken before zip_fclose, which frees the handle it comes from.
    if (!ok) error = "damaged file " + path + ": " + zip_file_strerror(file);
    zip_fclose(file);
    if (!ok) return std::nullopt;
    return bytes;
}

}  // namespace

Ref<Bundle> BundleLoadRequest::GetBundle() const {
    return Ref<Bundle>(m_Bundle);
}

void BundleLoadRequest::Finish(std::shared_ptr<Bundle> bundle) {
    // Result and flag are set before the event fires, so its callbacks see a finished request.
    m_Bundle = std::move(bundle);
    m_Done = true;
    Completed.Fire();
}

std::shared_ptr<Bundle> Bundle::Open(std::vector<std::uint8_t> bytes, const std::string& fallbackName,
                                     const std::string& origin) {
    std::shared_ptr<Bundle> bundle(new Bundle());
    // The zip source reads straight from m_Bytes without owning it (the 0 below), so the bytes
    // must be in the bundle first and stay unchanged while the archive is open.
    bundle->m_Bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bundle->m_Bytes.data(), bundle->m_Bytes.size(), 0, &error);
    return OpenSource(std::move(bundle), source, error, fallbackName, origin);
}

std::shared_ptr<Bundle> Bundle::OpenFile(const std::filesystem::path& path, const std::string& fallbackName,
                                         const std::string& origin) {
    std::shared_ptr<Bundle> bundle(new Bundle());
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 cover the whole file, which libzip reads as needed instead of the
    // bundle holding it in memory.
    zip_source_t* source = zip_source_file_create(path.string().c_str(), 0, -1, &error);
    return OpenSource(std::move(bundle), source, error, fallbackName, origin);
}

std::shared_ptr<Bundle> Bundle::OpenSource(std::shared_ptr<Bundle> bundle, zip_source* source,
                                           zip_error& error, const std::string& fallbackName,
                                           const std::string& origin) {
    auto refuse = [&](const std::string& why) -> std::shared_ptr<Bundle> {
        Log::Error("Bundle " + origin + " is not valid: " + why);
        return nullptr;
    };
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        // Only a successful open hands the source over to the archive; after a failure it still
        // has to be freed here.
        if (source) zip_source_free(source);
        // Copied, because zip_error_fini releases the text.
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return refuse(why);
    }
    zip_error_fini(&error);
    // From here the bundle owns the archive, so each later refusal closes it through the
    // destructor.
    bundle->m_Archive = archive;

    std::string why;
    auto indexBytes = ReadEntry(archive, kIndex, why);
    if (!indexBytes) return refuse(why);
    // Entries are written back out as text, and writing recurses per level.
    bool tooDeep = false;
    nlohmann::json::parser_callback_t depthLimit = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                                              nlohmann::json&) {
        bool opens = event == nlohmann::json::parse_event_t::object_start ||
                     event == nlohmann::json::parse_event_t::array_start;
        // The outermost object opens at depth 0, so 64 nested levels pass and the 65th is refused.
        if (opens && depth >= kMaxIndexDepth) tooDeep = true;
        return !tooDeep;
    };
    // The last argument turns parse exceptions off: broken JSON comes back as discarded and is
    // refused below.
    nlohmann::json index = nlohmann::json::parse(indexBytes->begin(), indexBytes->end(), depthLimit, false);
    // Tested before the result itself, which by then lacks whatever the callback dropped.
    if (tooDeep) return refuse("index.json nests deeper than " + std::to_string(kMaxIndexDepth) + " levels");
    if (index.is_discarded() || !index.is_object()) return refuse("index.json is not a JSON object");
    auto name = index.find("name");
    if (name != index.end() && !name->is_string()) return refuse("\"name\" is not a text");
    auto assets = index.find("assets");
    if (assets == index.end() || !assets->is_array()) return refuse("\"assets\" is not a list");
    for (const auto& entry : *assets) {
        if (!entry.is_object()) return refuse("an asset entry is not an object");
        AssetInfo info;
        for (auto [key, field] :
             {std::pair{"name", &info.name}, {"type", &info.type}, {"path", &info.path}}) {
            auto it = entry.find(key);
            if (it == entry.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
                return refuse(std::string("an asset entry has no \"") + key + "\"");
            *field = it->get<std::string>();
        }
        // Checked while opening, so an index that names an absent file refuses the whole bundle
        // rather than failing at some later load.
        if (zip_name_locate(archive, info.path.c_str(), 0) < 0) return refuse("missing file " + info.path);
        info.entryJson = entry.dump();
        bundle->m_Assets.push_back(std::move(info));
    }
    bundle->m_Loaded.resize(bundle->m_Assets.size());
    bundle->m_Failed.resize(bundle->m_Assets.size());
    bundle->SetName(name != index.end() ? name->get<std::string>() : fallbackName);
    return bundle;
}

Ref<Bundle> Bundle::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Bundle file not found: " + path);
        return {};
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // If the index has no "name", "data/ui.bundle" is called "ui.bundle".
    return Ref<Bundle>(Open(std::move(bytes), std::filesystem::path(path).filename().string(), path));
}

std::shared_ptr<BundleLoadRequest> Bundle::LoadFromFileAsync(const std::string& path) {
    auto request = std::make_shared<BundleLoadRequest>();
    // Nothing is read until the queue is drained, so a caller on the main thread can still
    // subscribe to Completed; the lambda keeps the request alive until then.
    MainThread::Post([request, path] { request->Finish(LoadFromFile(path).Shared()); });
    return request;
}

Ref<Bundle> Bundle::LoadFromMemory(std::vector<std::uint8_t> bytes) {
    return Ref<Bundle>(Open(std::move(bytes), "", "in memory"));
}

Bundle::~Bundle() {
    ReleaseArchive();
}

void Bundle::ReleaseArchive() {
    // zip_discard closes the archive without writing anything back.
    if (m_Archive) zip_discard(m_Archive);
    m_Archive = nullptr;
    if (m_OwnedFile.empty()) return;
    std::error_code ec;
    // Removed only once the archive reading it is closed. The error_code form reports failure
    // without throwing, which matters because the destructor comes through here.
    std::filesystem::remove(m_OwnedFile, ec);
    m_OwnedFile.clear();
}

bool Bundle::Contains(const std::string& name) const {
    // Looks at names alone, whereas LoadMatching accepts paths as well, so false does not rule out
    // a load by path.
    return std::any_of(m_Assets.begin(), m_Assets.end(),
                       [&](const AssetInfo& a) { return text::EqualsIgnoreCase(a.name, name); });
}

bool Bundle::MayBe(std::size_t index, const std::type_info& type, TypeTest test) const {
    // A decoded asset answers for itself; otherwise the type its decoder declares has to do.
    // Callers test m_Unloaded first, since Unload empties m_Loaded and the index would no longer
    // fit.
    if (m_Loaded[index]) return test(m_Loaded[index].get());
    if (type == typeid(Object)) return true;
    const auto* loader = AssetLoaders::Find(m_Assets[index].type);
    if (!loader) return false;
    // Decode only what can be the asked type: its own decoder's assets, or anything when
    // the asked type is a base that no decoder produces directly.
    return loader->produced == std::type_index(type) || !AssetLoaders::IsProduced(type);
}

std::optional<std::vector<std::uint8_t>> Bundle::ReadFile(const std::string& path) const {
    if (!m_Archive) return std::nullopt;
    std::string why;
    return ReadEntry(m_Archive, path, why);
}

std::shared_ptr<Object> Bundle::LoadEntry(std::size_t index) {
    // Returns the cached asset, or null after an earlier failure, so a bad entry is logged once
    // and not decoded again.
    if (m_Loaded[index] || m_Failed[index] || !m_Archive) return m_Loaded[index];
    const AssetInfo& info = m_Assets[index];
    const auto* loader = AssetLoaders::Find(info.type);
    if (!loader) {
        Log::Error("Bundle " + Name() + ": no decoder for asset type \"" + info.type + "\" (" + info.name +
                   ")");
        m_Failed[index] = true;
        return nullptr;
    }
    std::string why;
    auto bytes = ReadEntry(m_Archive, info.path, why);
    std::shared_ptr<Object> asset;
    if (bytes) {
        // The source refers to the local bytes and readFile captures this bundle, so a decoder
        // must copy whatever it needs after it returns.
        AssetSource source{info.name,      info.type,
                           info.path,      *bytes,
                           info.entryJson, [this](const std::string& path) { return ReadFile(path); }};
        try {
            asset = loader->decode(source);
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
        // If reading failed, why already holds ReadEntry's reason and is left alone.
        if (!asset) why = "cannot decode " + info.path;
    }
    if (!asset) {
        Log::Error("Bundle " + Name() + ": asset " + info.name + " not loaded: " + why);
        m_Failed[index] = true;
        return nullptr;
    }
    // A name set by the decoder wins over the one in the index.
    if (asset->Name().empty()) asset->SetName(info.name);
    m_Loaded[index] = asset;
    return asset;
}

std::shared_ptr<Object> Bundle::LoadMatching(const std::string& name, const std::type_info& type,
                                             TypeTest test) {
    if (m_Unloaded) {
        Log::Error("Bundle " + Name() + " was unloaded; asset " + name + " cannot be loaded");
        return nullptr;
    }
    using Match = bool (*)(const AssetInfo&, const std::string&);
    // Listed by priority, and each rule goes over all assets before the next is tried: with "Icon"
    // and "icon" of the same type in the bundle, asking for "icon" gives the second, although the
    // first would match without regard to case.
    const Match matches[] = {
        [](const AssetInfo& a, const std::string& n) { return a.name == n; },
        [](const AssetInfo& a, const std::string& n) { return text::EqualsIgnoreCase(a.name, n); },
        [](const AssetInfo& a, const std::string& n) { return text::EqualsIgnoreCase(a.path, n); },
        [](const AssetInfo& a, const std::string& n) {
            return text::EqualsIgnoreCase(WithoutExtension(a.path), n);
        },
    };
    for (Match match : matches)
        for (std::size_t i = 0; i < m_Assets.size(); ++i) {
            if (!match(m_Assets[i], name) || !MayBe(i, type, test)) continue;
            auto asset = LoadEntry(i);
            // MayBe can let through an asset of another type, so the decoded object is tested
            // again; a mismatch or failed load moves on to the next candidate.
            if (asset && test(asset.get())) return asset;
        }
    return nullptr;
}

std::vector<std::shared_ptr<Object>> Bundle::LoadAll(const std::type_info& type, TypeTest test) {
    std::vector<std::shared_ptr<Object>> result;
    if (m_Unloaded) return result;
    for (std::size_t i = 0; i < m_Assets.size(); ++i) {
        if (!MayBe(i, type, test)) continue;
        auto asset = LoadEntry(i);
        if (asset && test(asset.get())) result.push_back(asset);
    }
    return result;
}

void Bundle::LoadAllLater(const std::type_info& type, TypeTest test,
                          std::function<void(const std::vector<std::shared_ptr<Object>>&)> done) {
    // Weak, so waiting work does not keep the bundle alive; if it is gone by then, done still
    // runs, with an empty list.
    std::weak_ptr<Bundle> self = std::static_pointer_cast<Bundle>(shared_from_this());
    // type_info objects last as long as the program, so the pointer is still good when the work
    // runs.
    const std::type_info* asked = &type;
    MainThread::Post([self, asked, test, done = std::move(done)] {
        auto bundle = self.lock();
        done(bundle ? bundle->LoadAll(*asked, test) : std::vector<std::shared_ptr<Object>>{});
    });
}

void Bundle::Unload(bool unloadAllLoadedObjects) {
    if (m_Unloaded) return;
    m_Unloaded = true;
    // Without the flag, assets already handed out are not marked destroyed; the bundle just drops
    // its own references.
    if (unloadAllLoadedObjects)
        for (auto& asset : m_Loaded)
            if (asset) asset->MarkDestroyed();
    m_Loaded.clear();
    ReleaseArchive();
    // Freed only after ReleaseArchive, because an archive opened from memory reads from these
    // bytes.
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    MarkDestroyed();
}

}  // namespace engine::bundles
