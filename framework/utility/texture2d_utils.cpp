/*
 * Turns image bytes and files into textures and sprites, and keeps icons as PNG files at the path
 * ConstSettings gives for an alias. CacheLikeIconFor writes such a file and TryLoadIconFor reads
 * it back through TryLoadSprite, which in turn builds on TryLoad. The loaders report failure by
 * returning false with an empty output handle, and file errors are logged instead of reaching the
 * caller.
 */
#include "framework/utility/texture2d_utils.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/log.h"
#include "framework/core/catched_exception.h"
#include "framework/services/const_settings.h"

namespace Zell {
namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    // Binary mode keeps the bytes exact where text mode would translate line ends and damage the
    // image.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw engine::Exception("Could not open " + path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

engine::Ref<engine::Texture2D> Texture2DUtils::Create(std::span<const std::uint8_t> data,
                                                      engine::TextureFormat format) {
    auto texture = std::make_shared<engine::Texture2D>(2, 2, format, false);
    // A picture that does not decode leaves the blank texture.
    texture->LoadImage(data);
    texture->SetFilterMode(engine::FilterMode::Trilinear);
    return engine::Ref<engine::Texture2D>(texture);
}

bool Texture2DUtils::TryLoad(const std::string& path, engine::Ref<engine::Texture2D>& texture) {
    // Cleared first, so every false return leaves the caller with an empty handle instead of an
    // earlier picture.
    texture.Reset();
    std::error_code ec;
    // The error_code form does not throw; a missing path and a directory both end here without a
    // log line.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    try {
        const auto bytes = ReadAll(path);
        auto made = std::make_shared<engine::Texture2D>(2, 2);
        if (!made->LoadImage(bytes)) return false;
        made->SetFilterMode(engine::FilterMode::Trilinear);
        texture = engine::Ref<engine::Texture2D>(made);
        return true;
    } catch (const std::exception& e) {
        Utils::LogException(e, "Read texture");
        return false;
    }
}

std::vector<std::uint8_t> Texture2DUtils::EncodeToPNG(const engine::Texture2D& texture) {
    return texture.EncodeToPNG();
}

std::vector<std::uint8_t> Texture2DUtils::EncodeToJPG(const engine::Texture2D& texture) {
    return texture.EncodeToJPG();
}

void Texture2DUtils::CacheLikeIconFor(const std::string& alias, const engine::Texture2D& icon) {
    const auto path = ConstSettings::GetStorageIconPath(alias);
    if (!path || path->empty()) return;
    try {
        // Encoding comes before the file is opened, because opening truncates it: if encoding
        // throws, the icon already on disk survives.
        const auto bytes = icon.EncodeToPNG();
        std::ofstream out(*path, std::ios::binary | std::ios::trunc);
        if (!out) throw engine::Exception("Could not write " + *path);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw engine::Exception("Could not write " + *path);
    } catch (const std::exception& e) {
        Utils::LogException(e, "Save Icon.");
    }
}

bool Texture2DUtils::TryLoadSprite(const std::string& path, engine::Ref<engine::Sprite>& sprite) {
    sprite.Reset();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    engine::Ref<engine::Texture2D> texture;
    if (TryLoad(path, texture)) {
        // The sprite covers the whole picture, so a 64 x 32 file gives the rect (0, 0, 64, 32).
        const engine::Rect rect(0, 0, static_cast<float>(texture->Width()),
                                static_cast<float>(texture->Height()));
        sprite = engine::Sprite::Create(texture, rect, engine::Vector2(0.5f, 0.5f));
        return true;
    }
    engine::Log::Error("Can't read content at " + path);
    try {
        // Any regular file that fails to load is removed, so pass only paths whose content can be
        // made again.
        std::filesystem::remove(path);
    } catch (const std::exception& e) {
        Utils::LogException(e, "Delete corrupted cache");
    }
    return false;
}

bool Texture2DUtils::TryLoadIconFor(const std::string& alias, engine::Ref<engine::Sprite>& sprite) {
    const auto path = ConstSettings::GetStorageIconPath(alias);
    if (!path) {
        // TryLoadSprite clears the output itself, but this branch never reaches it.
        sprite.Reset();
        return false;
    }
    return TryLoadSprite(*path, sprite);
}

}  // namespace Zell
