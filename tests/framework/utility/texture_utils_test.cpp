/*
 * Checks the texture helpers by round trip: encode a small picture, write it to the test's
 * temporary folder or the icon cache, and load it back as a texture or sprite. The failure tests
 * separate a file that is absent, which is silent, from one that cannot be decoded, which is
 * logged and deleted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/app.h"
#include "framework/services/const_settings.h"
#include "framework/utility/texture2d_utils.h"
#include "tests/support/engine_test.h"

namespace {

using Zell::Texture2DUtils;

class TextureUtilsTest : public test::EngineTest {
protected:
    // Sets a single pixel; the tests compare sizes and files, not the picture's contents.
    engine::Ref<engine::Texture2D> Picture(int w, int h) {
        auto t = std::make_shared<engine::Texture2D>(w, h);
        t->SetPixel(0, 0, engine::Color(1, 0, 0, 1));
        return engine::Ref<engine::Texture2D>(t);
    }
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        auto path = (TempDir() / name).string();
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before a caller uses the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST_F(TextureUtilsTest, LoadsWhatWasEncoded) {
    // Width and height differ so that swapping them would be noticed.
    const auto png = Texture2DUtils::EncodeToPNG(*Picture(3, 5));
    auto texture = Texture2DUtils::Create(png);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 5);
    EXPECT_EQ(texture->FilterMode(), engine::FilterMode::Trilinear);

    engine::Ref<engine::Sprite> sprite;
    ASSERT_TRUE(Texture2DUtils::TryLoadSprite(WriteFile("a.png", png), sprite));
    EXPECT_EQ(sprite->GetRect().width, 3);
    EXPECT_EQ(sprite->GetRect().height, 5);
    EXPECT_FALSE(Texture2DUtils::EncodeToJPG(*texture).empty());
}

TEST_F(TextureUtilsTest, MissingFileIsQuietlyFalse) {
    engine::Ref<engine::Texture2D> texture;
    engine::Ref<engine::Sprite> sprite;
    EXPECT_FALSE(Texture2DUtils::TryLoad((TempDir() / "none.png").string(), texture));
    EXPECT_FALSE(Texture2DUtils::TryLoadSprite((TempDir() / "none.png").string(), sprite));
    EXPECT_FALSE(texture.IsSet());
    EXPECT_FALSE(sprite.IsSet());
    // A missing file is the normal case for a cache that has not been filled, so not even a
    // warning may appear.
    EXPECT_EQ(log().Lines().size(), 0u) << log().Dump();
}

TEST_F(TextureUtilsTest, CorruptCachedFileIsLoggedAndDeleted) {
    // Four bytes cannot be a PNG. Deleting the file means a later lookup finds it missing instead
    // of failing on the same content again.
    const auto path = WriteFile("bad.png", {1, 2, 3, 4});
    engine::Ref<engine::Sprite> sprite;
    EXPECT_FALSE(Texture2DUtils::TryLoadSprite(path, sprite));
    EXPECT_FALSE(sprite.IsSet());
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Can't read content at " + path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TextureUtilsTest, IconCacheRoundTripsUnderTheIconFolder) {
    // The part from the slash on is dropped from the name, so the icon is found under
    // com.maker.app alone.
    Texture2DUtils::CacheLikeIconFor("com.maker.app/extra", *Picture(4, 4));
    const auto path = Zell::ConstSettings::GetStorageIconPath("com.maker.app");
    ASSERT_TRUE(path);
    EXPECT_TRUE(std::filesystem::exists(*path));
    EXPECT_EQ(std::filesystem::path(*path).parent_path().filename(), "ZellPromo");

    engine::Ref<engine::Sprite> sprite;
    EXPECT_TRUE(Texture2DUtils::TryLoadIconFor("com.maker.app", sprite));
    EXPECT_FALSE(Texture2DUtils::TryLoadIconFor("", sprite));
    Texture2DUtils::CacheLikeIconFor("", *Picture(2, 2));  // nothing to name it by
}

}  // namespace
