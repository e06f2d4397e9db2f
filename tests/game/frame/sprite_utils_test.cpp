/*
 * Checks how pictures become sprites, from Base64 text or raw bytes, and how a stored position,
 * rotation and scale is read back. Pictures are encoded in the test and decoded again, so size and
 * pixels can be compared with known values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/formats/base64.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "game/frame/sprite_utils.h"
#include "game/frame/transform_utils.h"
#include "tests/support/engine_test.h"

namespace {

using engine::LogType;

class SpriteUtilsTest : public test::EngineTest {
protected:
    // Marks one off-diagonal pixel, so a flipped or transposed picture would be noticed. The
    // picture must be at least 2 wide and 3 high to contain it.
    static std::vector<std::uint8_t> Png(int w, int h) {
        engine::Texture2D texture(w, h);
        texture.SetPixel(1, 2, engine::Color(1, 0, 0, 1));
        texture.Apply();
        return texture.EncodeToPNG();
    }
};

TEST_F(SpriteUtilsTest, PictureTextBecomesACentredSpriteAtHundredPixelsAUnit) {
    auto png = Png(64, 32);
    auto sprite = SpriteUtils::GenerateSprite(engine::base64::Encode(png));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->GetTexture()->Width(), 64);
    EXPECT_EQ(sprite->GetTexture()->Height(), 32);
    // At 100 pixels a unit, 64 x 32 pixels make 0.64 x 0.32 units.
    const auto size = sprite->Bounds().Size();
    EXPECT_NEAR(size.x, 0.64f, 1e-6f);
    EXPECT_NEAR(size.y, 0.32f, 1e-6f);
    EXPECT_NEAR(sprite->Bounds().Center().x, 0, 1e-6f);
    EXPECT_NEAR(sprite->Bounds().Center().y, 0, 1e-6f);
    EXPECT_EQ(sprite->GetTexture()->GetPixel(1, 2), engine::Color(1, 0, 0, 1));

    auto fromBytes = SpriteUtils::GenerateSprite(png);
    ASSERT_TRUE(fromBytes);
    EXPECT_EQ(fromBytes->GetRect().width, 64);
}

TEST_F(SpriteUtilsTest, UndecodableInputGivesNoSprite) {
    auto png = Png(8, 8);
    // Half a PNG still has a valid signature, so this case fails later in decoding than the
    // garbage bytes do.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    for (const auto& c : std::vector<Case>{{"garbage", {1, 2, 3, 4, 5}}, {"empty", {}}, {"truncated", truncated}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SpriteUtils::GenerateSpriteFromArray(c.bytes));
    }
    // Text can fail one step earlier than bytes, before any picture is decoded, and has its own
    // error message.
    EXPECT_FALSE(SpriteUtils::GenerateSprite(std::string_view("not*base64!")));
    EXPECT_TRUE(log().Contains(LogType::Error, "not valid Base64"));
    EXPECT_TRUE(log().Contains(LogType::Error, "could not be decoded"));
}

TEST(TransformContainerTest, DefaultsAndEulerRotation) {
    TransformContainer plain;
    EXPECT_EQ(plain.Scale, (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(plain.Position, (engine::Vector3{0, 0, 0}));
    TransformContainer turned({1, 2, 3}, {0, 0, 90}, {2, 2, 2});
    // A quarter turn about z carries the x axis onto the y axis.
    const engine::Vector3 x = turned.EulerAngles() * engine::Vector3{1, 0, 0};
    EXPECT_NEAR(x.x, 0, 1e-5f);
    EXPECT_NEAR(x.y, 1, 1e-5f);
}

}  // namespace
