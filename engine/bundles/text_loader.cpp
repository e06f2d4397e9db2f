// Text assets of bundles: the file's bytes unchanged.
#include "engine/bundles/asset_loader.h"
#include "engine/resources/assets.h"

namespace engine::bundles {
namespace {

const bool s_Registered = AssetLoaders::Register<TextAsset>("text", [](const AssetSource& source) {
    return std::make_shared<TextAsset>(std::string(source.bytes.begin(), source.bytes.end()));
});

}  // namespace
}  // namespace engine::bundles
