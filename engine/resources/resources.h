#pragma once
// Assets under <data root>/Resources/, by path without extension:
//
//   Ref<TextAsset> t = Resources::Load<TextAsset>("Texts/Intro");
//   Ref<Template> coin = Resources::Load<Template>("Prefabs/Coin");
//   auto settings = Resources::Load<Zell::ZellSettingsData>("ProjectSettings");
//   auto clips = Resources::LoadAll<audio::Clip>("Sounds");
//
// An exact path wins, otherwise the match ignores ASCII case. A missing path
// or an asset of another type gives an unset Ref (never an exception).
// Loaded assets are cached for the run. Other areas add asset types by file
// extension with ENGINE_RESOURCE_LOADER.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/resources/assets.h"

namespace engine {

// Data-asset types by name (ENGINE_DATA_ASSET registers here).
using DataAssetRegistry = Registry<DataAsset>;

class Resources {
public:
    // Picks the object a caller wants out of a loaded asset (the asset itself,
    // or a component of a template's root); null when it does not fit.
    using Picker = std::function<std::shared_ptr<Object>(const std::shared_ptr<Object>& asset)>;
    // Makes an asset from a file; null (and a logged error) when it cannot.
    // `path` is the resource path ("Sprites/Coin"), `file` the file on disk.
    using Loader =
        std::function<std::shared_ptr<Object>(const std::filesystem::path& file, const std::string& path)>;

    template <class T>
    static Ref<T> Load(const std::string& path) {
        return Ref<T>(
            std::static_pointer_cast<T>(Find(path, PickerFor<T>(), DataAssetMaker<T>(), typeid(T))));
    }
    // The folder's assets of that type (not sub-folders), sorted by path.
    template <class T>
    static std::vector<Ref<T>> LoadAll(const std::string& folder) {
        std::vector<Ref<T>> out;
        for (auto& o : FindAll(folder, PickerFor<T>(), DataAssetMaker<T>()))
            out.push_back(Ref<T>(std::static_pointer_cast<T>(o)));
        return out;
    }

    // Type-erased load (scene references): the first candidate the picker accepts.
    // `dataType`: a DataAsset type a plain JSON file may be read into. `lookupKey`:
    // remembers the answer for (path, key) so repeated loads skip the folder scan.
    static std::shared_ptr<Object> Find(const std::string& path, const Picker& pick,
                                        std::type_index dataType = typeid(void),
                                        std::type_index lookupKey = typeid(void));
    static std::vector<std::shared_ptr<Object>> FindAll(const std::string& folder, const Picker& pick,
                                                        std::type_index dataType = typeid(void));
    // A file under the data root with its extension ("data:Anim/Bird.controller"), cached.
    static std::shared_ptr<Object> LoadDataFile(const std::string& relativePath);

    // <data root>/Resources; unset: taken from the running Runtime's data root.
    static void SetRoot(std::filesystem::path resourcesFolder);
    static std::filesystem::path Root();
    static std::filesystem::path DataRoot();

    // An asset under a resource path, checked before the folder (tests, generated assets).
    static void AddInMemory(const std::string& path, std::shared_ptr<Object> asset);
    // Forgets the cache, the in-memory assets and the root (a new run).
    static void Reset();

    // Extensions include the dot and may be compound (".template.json"); the
    // longest registered extension of a file name wins. Registering again replaces.
    static int RegisterLoader(std::string extension, Loader loader);
    // Another object an asset holds, offered when the asset itself is not of the
    // wanted type (the texture of a picture that loads as a sprite). The picker
    // returns null when it has nothing of that type.
    using SubAssetPicker = std::function<std::shared_ptr<Object>(const std::shared_ptr<Object>& asset)>;
    static int RegisterSubAsset(std::type_index wanted, SubAssetPicker pick);
    static std::shared_ptr<Object> SubAssetOf(const std::shared_ptr<Object>& asset, std::type_index wanted);
    // Stand-ins for assets whose file is missing (the placeholder of missing
    // sprite art), for references read from scene and template data; Load
    // itself still gives an unset Ref. A maker gets the resource path and
    // returns null when it has no stand-in; the first the picker accepts is
    // kept for the run, so every reference to the path shares it.
    using StandInMaker = std::function<std::shared_ptr<Object>(const std::string& path)>;
    static int RegisterStandIn(StandInMaker make);
    static std::shared_ptr<Object> StandInFor(const std::string& path, const Picker& pick);
    // Data records by registered type name (ENGINE_DATA_ASSET).
    static int RegisterDataAsset(std::string typeName, std::type_index type,
                                 std::function<std::unique_ptr<DataAsset>()> create);
    static std::shared_ptr<DataAsset> CreateDataAsset(const std::string& typeName);
    static std::shared_ptr<DataAsset> CreateDataAsset(std::type_index type);

private:
    template <class T>
    static Picker PickerFor() {
        static_assert(std::is_base_of_v<Object, T>, "Resources load objects");
        return [](const std::shared_ptr<Object>& asset) -> std::shared_ptr<Object> {
            if (auto t = std::dynamic_pointer_cast<T>(asset)) return asset;
            if (auto sub = std::dynamic_pointer_cast<T>(SubAssetOf(asset, typeid(T)))) return sub;
            if constexpr (std::is_base_of_v<Component, T> || std::is_same_v<T, SceneObject>) {
                if (auto tpl = std::dynamic_pointer_cast<Template>(asset)) {
                    if constexpr (std::is_same_v<T, SceneObject>) {
                        return tpl->RootRef().Shared();
                    } else {
                        auto c = tpl->Root().template GetComponent<T>();
                        return c.IsSet() ? std::shared_ptr<Object>(c.Shared()) : nullptr;
                    }
                }
            }
            return nullptr;
        };
    }
    template <class T>
    static std::type_index DataAssetMaker() {
        if constexpr (std::is_base_of_v<DataAsset, T> && !std::is_same_v<DataAsset, T> &&
                      std::is_default_constructible_v<T>) {
            EnsureDataAssetFactory(typeid(T),
                                   [] { return std::unique_ptr<DataAsset>(std::make_unique<T>()); });
            return typeid(T);
        } else {
            return typeid(void);
        }
    }
    static void EnsureDataAssetFactory(std::type_index type,
                                       std::function<std::unique_ptr<DataAsset>()> create);
};

}  // namespace engine

#define ENGINE_RESOURCES_CAT2(a, b) a##b
#define ENGINE_RESOURCES_CAT(a, b) ENGINE_RESOURCES_CAT2(a, b)
// ENGINE_DATA_ASSET(Zell::ZellSettingsData, "Zell::ZellSettingsData");  at namespace scope in a .cpp
#define ENGINE_DATA_ASSET(Type, Name)                                                       \
    [[maybe_unused]] static const int ENGINE_RESOURCES_CAT(engineDataAsset_, __COUNTER__) = \
        ::engine::Resources::RegisterDataAsset(Name, typeid(Type), [] {                     \
            return std::unique_ptr<::engine::DataAsset>(std::make_unique<Type>());          \
        })
// ENGINE_RESOURCE_LOADER(".png", &LoadSpriteFile);  at namespace scope in a .cpp
#define ENGINE_RESOURCE_LOADER(Extension, Fn)                                                    \
    [[maybe_unused]] static const int ENGINE_RESOURCES_CAT(engineResourceLoader_, __COUNTER__) = \
        ::engine::Resources::RegisterLoader(Extension, Fn)
