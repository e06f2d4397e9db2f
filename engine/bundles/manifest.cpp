/*
 * Turns the JSON text of a manifest asset into a Manifest and answers hash lookups in it. A static
 * registration ties the "manifest" asset type to Manifest::Parse, which takes the whole list or
 * logs one reason and gives null, so a half-read manifest never reaches the caller. Entries keep
 * the order of the JSON list, and the lookups scan them in that order.
 */
#include "engine/bundles/manifest.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/bundles/asset_loader.h"
#include "engine/formats/text.h"

namespace engine::bundles {
namespace {

const bool s_Registered = AssetLoaders::Register<Manifest>("manifest", [](const AssetSource& source) {
    return Manifest::Parse(std::string(source.bytes.begin(), source.bytes.end()), source.path);
});

}  // namespace

std::shared_ptr<Manifest> Manifest::Parse(const std::string& json, const std::string& origin) {
    auto refuse = [&](const std::string& why) -> std::shared_ptr<Manifest> {
        Log::Error("Bundle manifest " + origin + " is not valid: " + why);
        return nullptr;
    };
    // The false argument turns parse exceptions off; bad text comes back as a discarded value,
    // which the next line refuses.
    auto root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return refuse("not a JSON object");
    auto list = root.find("bundles");
    if (list == root.end() || !list->is_array()) return refuse("\"bundles\" is not a list");
    auto manifest = std::make_shared<Manifest>();
    for (const auto& entry : *list) {
        auto name = entry.is_object() ? entry.find("name") : entry.end();
        auto hash = entry.is_object() ? entry.find("hash") : entry.end();
        if (name == entry.end() || !name->is_string() || hash == entry.end() || !hash->is_string())
            return refuse("an entry lacks \"name\" or \"hash\"");
        Hash128 value;
        if (!Hash128::TryParse(hash->get<std::string>(), value))
            return refuse("hash of " + name->get<std::string>() + " is not 32 hex digits");
        manifest->m_Bundles.emplace_back(name->get<std::string>(), value);
    }
    return manifest;
}

std::vector<std::string> Manifest::AllBundles() const {
    std::vector<std::string> names;
    names.reserve(m_Bundles.size());
    for (const auto& [name, hash] : m_Bundles) names.push_back(name);
    return names;
}

// Exact first, then ignoring ASCII case, as asset names are found in a bundle.
Hash128 Manifest::GetBundleHash(const std::string& name) const {
    // The exact pass covers the whole list before case is ignored: with "A.x" and "a.x" listed in
    // that order, "a.x" gets the second hash, not the first.
    for (const auto& [listed, hash] : m_Bundles)
        if (listed == name) return hash;
    for (const auto& [listed, hash] : m_Bundles)
        if (text::EqualsIgnoreCase(listed, name)) return hash;
    return {};
}

}  // namespace engine::bundles
