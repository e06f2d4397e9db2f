#pragma once
// The list of all bundles with their content hashes, read from the asset of
// type "manifest" in a manifest bundle (usually named "AssetBundleManifest"):
//   {"bundles": [{"name": "english.locale", "hash": "<32 hex digits>"}, ...]}
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/bundles/hash128.h"
#include "engine/core/object.h"

namespace engine::bundles {

class Manifest : public Object {
public:
    // Null, with a logged reason, when the text is not a valid manifest.
    static std::shared_ptr<Manifest> Parse(const std::string& json, const std::string& origin);

    // In listed order.
    std::vector<std::string> AllBundles() const;
    // All zero for a bundle the manifest does not list.
    Hash128 GetBundleHash(const std::string& name) const;

private:
    std::vector<std::pair<std::string, Hash128>> m_Bundles;
};

}  // namespace engine::bundles
