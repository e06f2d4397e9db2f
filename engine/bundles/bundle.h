#pragma once
// Content bundles: a zip archive holding "index.json" (the bundle's name and
// its assets: name, type, path inside the archive) and the asset files.
// Assets are decoded on first load by the decoder registered for their type.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/net/completion.h"

struct zip;
struct zip_source;
struct zip_error;

namespace engine::bundles {

class Bundle;

// Asynchronous load of a bundle file; ends at a frame start.
class BundleLoadRequest {
public:
    float Progress() const { return m_Done ? 1.0f : 0.0f; }
    bool IsDone() const { return m_Done; }
    // Unset when the file is missing or malformed.
    Ref<Bundle> GetBundle() const;
    net::Completion<BundleLoadRequest> Completed{*this};

    // Engine-internal.
    void Finish(std::shared_ptr<Bundle> bundle);

private:
    std::shared_ptr<Bundle> m_Bundle;
    bool m_Done = false;
};

// Asynchronous load of all assets of one type; ends at a frame start.
template <class T>
class AssetsRequest {
public:
    float Progress() const { return m_Done ? 1.0f : 0.0f; }
    bool IsDone() const { return m_Done; }
    // In index order.
    const std::vector<Ref<T>>& AllAssets() const { return m_Assets; }
    // The first asset, unset when none.
    Ref<T> Asset() const { return m_Assets.empty() ? Ref<T>() : m_Assets.front(); }
    net::Completion<AssetsRequest> Completed{*this};

    // Engine-internal.
    void Finish(const std::vector<std::shared_ptr<Object>>& assets) {
        for (const auto& a : assets)
            if (auto typed = std::dynamic_pointer_cast<T>(a)) m_Assets.emplace_back(typed);
        m_Done = true;
        Completed.Fire();
    }

private:
    std::vector<Ref<T>> m_Assets;
    bool m_Done = false;
};

class Bundle : public Object {
public:
    struct AssetInfo {
        std::string name;
        std::string type;
        std::string path;
        std::string entryJson;
    };

    // Unset (with a logged error) when the file is missing or not a valid bundle.
    static Ref<Bundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<BundleLoadRequest> LoadFromFileAsync(const std::string& path);
    static Ref<Bundle> LoadFromMemory(std::vector<std::uint8_t> bytes);

    ~Bundle() override;

    const std::vector<AssetInfo>& Assets() const { return m_Assets; }
    bool Contains(const std::string& name) const;
    bool IsUnloaded() const { return m_Unloaded; }

    // By asset name (exact, then ignoring ASCII case) or archive path (with or
    // without extension). Loading again returns the same object. Unset when
    // missing, of another type, or not decodable.
    template <class T>
    Ref<T> LoadAsset(const std::string& name) {
        return Ref<T>(std::dynamic_pointer_cast<T>(LoadMatching(name, typeid(T), &IsA<T>)));
    }
    template <class T>
    std::shared_ptr<AssetsRequest<T>> LoadAllAssetsAsync() {
        auto request = std::make_shared<AssetsRequest<T>>();
        std::weak_ptr<AssetsRequest<T>> weak = request;
        LoadAllLater(typeid(T), &IsA<T>, [weak](const std::vector<std::shared_ptr<Object>>& assets) {
            if (auto r = weak.lock()) r->Finish(assets);
        });
        return request;
    }

    // Releases the archive. With true, every asset loaded from the bundle is
    // destroyed (Refs to it test as destroyed); with false they stay usable.
    void Unload(bool unloadAllLoadedObjects);

    // Engine-internal: parses an archive; null (with a logged reason) when malformed.
    static std::shared_ptr<Bundle> Open(std::vector<std::uint8_t> bytes, const std::string& fallbackName,
                                        const std::string& origin);
    // Reads the archive from the file as needed; only its index is kept in memory.
    static std::shared_ptr<Bundle> OpenFile(const std::filesystem::path& path,
                                            const std::string& fallbackName, const std::string& origin);
    // The file it reads from is a download of its own, deleted once the archive is released.
    void RemoveFileWhenReleased(std::filesystem::path path) { m_OwnedFile = std::move(path); }

private:
    using TypeTest = bool (*)(const Object*);
    template <class T>
    static bool IsA(const Object* o) {
        return dynamic_cast<const T*>(o) != nullptr;
    }

    Bundle() = default;
    static std::shared_ptr<Bundle> OpenSource(std::shared_ptr<Bundle> bundle, zip_source* source,
                                              zip_error& error, const std::string& fallbackName,
                                              const std::string& origin);
    std::shared_ptr<Object> LoadMatching(const std::string& name, const std::type_info& type, TypeTest test);
    std::vector<std::shared_ptr<Object>> LoadAll(const std::type_info& type, TypeTest test);
    void LoadAllLater(const std::type_info& type, TypeTest test,
                      std::function<void(const std::vector<std::shared_ptr<Object>>&)> done);
    std::shared_ptr<Object> LoadEntry(std::size_t index);
    bool MayBe(std::size_t index, const std::type_info& type, TypeTest test) const;
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) const;

    void ReleaseArchive();

    std::vector<std::uint8_t> m_Bytes;
    ::zip* m_Archive = nullptr;
    std::filesystem::path m_OwnedFile;
    std::vector<AssetInfo> m_Assets;
    std::vector<std::shared_ptr<Object>> m_Loaded;  // per asset, null until loaded
    std::vector<bool> m_Failed;
    bool m_Unloaded = false;
};

}  // namespace engine::bundles
