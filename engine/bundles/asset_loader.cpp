/*
 * Keeps a table from asset type name to the decoder and the C++ type it produces.
 */
#include "engine/bundles/asset_loader.h"

#include <map>

namespace engine::bundles {
namespace {
// Built on first use, because decoders register during static initialisation.
std::map<std::string, AssetLoaders::Entry>& Table() {
    static std::map<std::string, AssetLoaders::Entry> table;
    return table;
}
}  // namespace

bool AssetLoaders::Register(const std::string& type, std::type_index produced, AssetDecoder decode) {
    Table().insert_or_assign(type, Entry{produced, std::move(decode)});
    return true;
}

const AssetLoaders::Entry* AssetLoaders::Find(const std::string& type) {
    auto it = Table().find(type);
    // Points into the map, whose entries stay in place when other types are registered.
    return it == Table().end() ? nullptr : &it->second;
}

// Compares exact types, so a base class of a produced type gives false.
bool AssetLoaders::IsProduced(std::type_index type) {
    for (const auto& [name, entry] : Table())
        if (entry.produced == type) return true;
    return false;
}

}  // namespace engine::bundles
