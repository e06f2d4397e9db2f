/*
 * Turns encoded picture bytes, or Base64 text of them, into a centred sprite. Text is first
 * decoded and then takes the same route as raw bytes; a failure at either step logs an error and
 * gives an empty reference.
 */
#include "game/frame/sprite_utils.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/formats/base64.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

engine::Ref<engine::Sprite> SpriteUtils::GenerateSprite(std::span<const std::uint8_t> array) {
    return GenerateSpriteFromArray(array);
}

engine::Ref<engine::Sprite> SpriteUtils::GenerateSprite(std::string_view base64String) {
    auto bytes = engine::base64::TryDecode(base64String);
    if (!bytes) {
        engine::Log::Error("SpriteUtils: the picture text is not valid Base64.");
        return {};
    }
    return GenerateSpriteFromArray(*bytes);
}

engine::Ref<engine::Sprite> SpriteUtils::GenerateSpriteFromArray(std::span<const std::uint8_t> array) {
    // The starting size is a placeholder. The rect below is read after LoadImage, so a 64 by 32
    // picture gives a sprite of 0.64 by 0.32 units.
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    if (array.empty() || !texture->LoadImage(array)) {
        engine::Log::Error("SpriteUtils: the picture bytes could not be decoded.");
        return {};
    }
    texture->Apply();
    const engine::Rect rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    return engine::Sprite::Create(engine::Ref<engine::Texture2D>(texture), rect, {0.5f, 0.5f}, 100.0f);
}
