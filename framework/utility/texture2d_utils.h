#pragma once
// Images as textures and sprites: load, save and cache store icons on disk.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace Zell {

class Texture2DUtils {
public:
    static bool TryLoad(const std::string& path, engine::Ref<engine::Texture2D>& texture);
    // A picture that does not decode leaves a blank 2 x 2 texture (the engine logs the decoder error).
    static engine::Ref<engine::Texture2D> Create(
        std::span<const std::uint8_t> data, engine::TextureFormat format = engine::TextureFormat::RGBA32);
    static std::vector<std::uint8_t> EncodeToPNG(const engine::Texture2D& texture);
    static std::vector<std::uint8_t> EncodeToJPG(const engine::Texture2D& texture);
    static void CacheLikeIconFor(const std::string& alias, const engine::Texture2D& icon);
    // An unreadable file is deleted so that the next caching writes it anew.
    static bool TryLoadSprite(const std::string& path, engine::Ref<engine::Sprite>& sprite);
    static bool TryLoadIconFor(const std::string& alias, engine::Ref<engine::Sprite>& sprite);
};

}  // namespace Zell
