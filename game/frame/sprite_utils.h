#pragma once
// Sprites made from encoded picture bytes (PNG or JPEG) or their Base64
// text: the whole picture, pivot in the centre, 100 pixels per unit. Bytes
// that cannot be decoded give none (logged), never a sprite over garbage.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class Sprite;
}

class SpriteUtils {
public:
    static engine::Ref<engine::Sprite> GenerateSprite(std::span<const std::uint8_t> array);
    static engine::Ref<engine::Sprite> GenerateSprite(const std::vector<std::uint8_t>& array) {
        return GenerateSprite(std::span<const std::uint8_t>(array));
    }
    static engine::Ref<engine::Sprite> GenerateSprite(std::string_view base64String);
    static engine::Ref<engine::Sprite> GenerateSpriteFromArray(std::span<const std::uint8_t> array);
};
