#pragma once
// Decoders of bundle assets, registered by the type name the bundle index
// uses ("text", "clip", "sprite", "template", "manifest"). Each area that owns
// an asset type registers its decoder at static initialisation:
//   static const bool registered = engine::bundles::AssetLoaders::Register<TextAsset>("text", decode);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"

namespace engine::bundles {

// What a decoder gets for one index entry.
struct AssetSource {
    std::string name;
    std::string type;
    std::string path;  // inside the archive
    const std::vector<std::uint8_t>& bytes;
    // The entry's JSON object as text (extra fields such as sprite settings).
    std::string entryJson;
    // Reads another file of the same archive (side files); nullopt when absent.
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)> readFile;
};

// Returns the asset, or null (with a logged reason) for data it cannot decode.
using AssetDecoder = std::function<std::shared_ptr<Object>(const AssetSource&)>;

class AssetLoaders {
public:
    struct Entry {
        std::type_index produced;
        AssetDecoder decode;
    };

    // A later registration under the same type name replaces the earlier one.
    static bool Register(const std::string& type, std::type_index produced, AssetDecoder decode);
    template <class T>
    static bool Register(const std::string& type, AssetDecoder decode) {
        return Register(type, std::type_index(typeid(T)), std::move(decode));
    }
    static const Entry* Find(const std::string& type);
    // True when some decoder produces exactly this type.
    static bool IsProduced(std::type_index type);
};

}  // namespace engine::bundles
