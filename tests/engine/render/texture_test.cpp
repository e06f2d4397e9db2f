// Texture2D pixel access, readability and read-back from render targets.
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/base/static_reset.h"
#include "engine/render/gl.h"
#include "engine/render/render_texture.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::RenderTexture;
using engine::Texture2D;

// Static state is reset on both sides of a test, so an active render target or a pooled temporary
// can't leak into the next one. ReadPixelsWithoutATargetChangesNothing depends on that, as another
// test here sets a target.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override { engine::StaticResets::RunAll(); }
    void TearDown() override { engine::StaticResets::RunAll(); }
};

TEST_F(TextureTest, NewTexturesAreTransparentBlackAndReadable) {
    Texture2D t(3, 5);
    EXPECT_TRUE(t.IsReadable());
    for (const Color32& c : t.GetPixels32()) EXPECT_EQ(c, Color32(0, 0, 0, 0));
    EXPECT_EQ(t.GetPixels32().size(), 15u);
}

TEST_F(TextureTest, SizesOutsideTheLimitsThrow) {
    EXPECT_THROW(Texture2D(0, 4), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Texture2D(4, -1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Texture2D(Texture2D::kMaxSize + 1, 1), engine::ArgumentOutOfRangeException);
    Texture2D t(2, 2);
    // A rejected Resize must leave the texture as it was, which the width check confirms.
    EXPECT_THROW(t.Resize(0, 3), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(t.Width(), 2);
}

TEST_F(TextureTest, EveryPixelAccessOfAnUnreadableTextureThrows) {
    Texture2D t(2, 2);
    // The second argument gives up CPU access to the pixels; from here on reads and writes through
    // the texture are refused.
    t.Apply(false, true);
    EXPECT_FALSE(t.IsReadable());
    // Exactly as many pixels as the 2 x 2 texture holds, so SetPixels32 can't be failing over the
    // count.
    const std::vector<Color32> four(4);
    // ReadPixels is in the list although no render target is active. Without a target it normally
    // does nothing, so the readability check has to come first for it to throw.
    const std::vector<std::function<void()>> reads = {
        [&] { t.GetPixel(0, 0); },
        [&] { t.SetPixel(0, 0, Color::White()); },
        [&] { t.GetPixels32(); },
        [&] { t.GetPixels32(0, 0, 1, 1); },
        [&] { t.GetPixels(); },
        [&] { t.SetPixels32(four); },
        [&] { t.GetPixelBilinear(0.5f, 0.5f); },
        [&] { t.EncodeToPNG(); },
        [&] { t.EncodeToJPG(); },
        [&] { t.ReadPixels(engine::Rect(0, 0, 1, 1), 0, 0); },
    };
    for (size_t i = 0; i < reads.size(); ++i)
        EXPECT_THROW(reads[i](), engine::InvalidOperationException) << i;
    // The renderer still samples it.
    EXPECT_TRUE(t.View().Valid());
}

TEST_F(TextureTest, BlocksAreRowsFromTheBottomAndMustFit) {
    Texture2D t(4, 3);
    // The red values number the pixels in storage order. Placed at (1, 1), entry 0 goes to (1, 1),
    // 1 to (2, 1), 2 to (1, 2) and 3 to (2, 2), which is index 2 * 4 + 2 = 10 of the whole
    // texture.
    const std::vector<Color32> block = {{1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}};
    t.SetPixels32(1, 1, 2, 2, block);
    EXPECT_EQ(t.GetPixels32(1, 1, 2, 2), block);
    EXPECT_EQ(Color32(t.GetPixel(2, 1)), block[1]);
    EXPECT_EQ(Color32(t.GetPixel(1, 2)), block[2]);
    EXPECT_EQ(t.GetPixels32()[2 * 4 + 2], block[3]);
    // Column 3 plus a width of 2 passes the texture's width of 4. The next line fails on the count
    // instead: a 2 x 1 block takes two pixels, not four.
    EXPECT_THROW(t.SetPixels32(3, 1, 2, 2, block), engine::ArgumentException);
    EXPECT_THROW(t.SetPixels32(0, 0, 2, 1, block), engine::ArgumentException);
    EXPECT_THROW(t.GetPixels32(-1, 0, 1, 1), engine::ArgumentException);
    EXPECT_THROW(t.SetPixels32(block), engine::ArgumentException);
}

TEST_F(TextureTest, OutOfRangeCoordinatesFollowTheWrapMode) {
    Texture2D t(3, 1);
    // The red byte equals the column, so the value read back names the texel that was picked.
    for (int x = 0; x < 3; ++x) t.SetPixel(x, 0, Color(x / 255.0f, 0, 0, 1));
    struct Case {
        engine::TextureWrapMode mode;
        int x;
        int expected;
    };
    // On three columns Repeat takes -1 to 2 and 4 to 1, and Clamp stops at the nearest edge.
    // Mirror repeats the edge texel when it turns round, so 3 gives 2 and -1 gives 0.
    const Case cases[] = {{engine::TextureWrapMode::Repeat, -1, 2}, {engine::TextureWrapMode::Repeat, 4, 1},
                          {engine::TextureWrapMode::Clamp, -5, 0},  {engine::TextureWrapMode::Clamp, 9, 2},
                          {engine::TextureWrapMode::Mirror, 3, 2},  {engine::TextureWrapMode::Mirror, -1, 0}};
    for (const Case& c : cases) {
        t.SetWrapMode(c.mode);
        EXPECT_EQ(Color32(t.GetPixel(c.x, 0)).r, c.expected) << static_cast<int>(c.mode) << " x=" << c.x;
    }
}

TEST_F(TextureTest, ReadPixelsCopiesFromTheActiveTargetYUp) {
    auto rt = std::make_shared<RenderTexture>(8, 4, 0);
    // The clear below and ReadPixels both work on the active target, so this has to come before
    // them.
    RenderTexture::SetActive(rt);
    engine::gl::Clear(false, true, Color(0, 0, 1, 1));
    // Mark the bottom-left 2x1 pixels through the raster surface.
    rt->Surface().Row(0)[0] = Color32(255, 0, 0, 255);
    rt->Surface().Row(0)[1] = Color32(0, 255, 0, 255);
    // The opposite corner, top right. With marks in both corners an upside-down copy would be
    // noticed.
    rt->Surface().Row(3)[7] = Color32(255, 255, 255, 255);

    Texture2D shot(8, 4, engine::TextureFormat::ARGB32);
    shot.ReadPixels(engine::Rect(0, 0, 8, 4), 0, 0);
    EXPECT_EQ(Color32(shot.GetPixel(0, 0)), Color32(255, 0, 0, 255));
    EXPECT_EQ(Color32(shot.GetPixel(1, 0)), Color32(0, 255, 0, 255));
    EXPECT_EQ(Color32(shot.GetPixel(7, 3)), Color32(255, 255, 255, 255));
    EXPECT_EQ(Color32(shot.GetPixel(4, 2)), Color32(0, 0, 255, 255));

    // A block to an offset; what falls outside the destination is skipped.
    Texture2D small(2, 2);
    // Written from (1, 1), the red pixel fits, but the green one would land on column 2 of a
    // texture two wide and is dropped without an error.
    small.ReadPixels(engine::Rect(0, 0, 2, 1), 1, 1);
    EXPECT_EQ(Color32(small.GetPixel(1, 1)), Color32(255, 0, 0, 255));
    EXPECT_EQ(Color32(small.GetPixel(0, 0)), Color32(0, 0, 0, 0));
}

TEST_F(TextureTest, ReadPixelsWithoutATargetChangesNothing) {
    Texture2D t(2, 2);
    t.ReadPixels(engine::Rect(0, 0, 2, 2), 0, 0);
    for (const Color32& c : t.GetPixels32()) EXPECT_EQ(c, Color32(0, 0, 0, 0));
}

TEST_F(TextureTest, TemporariesAreReusedOnlyAfterRelease) {
    auto a = RenderTexture::GetTemporary(16, 16, 24);
    auto b = RenderTexture::GetTemporary(16, 16, 24);
    EXPECT_NE(a.Get(), b.Get());
    // Until this release a counts as in use, which is why b had to be a different texture.
    // Afterwards the same size and depth get a back, while the 16 x 8 request gets another
    // texture.
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(16, 16, 24).Get(), a.Get());
    EXPECT_NE(RenderTexture::GetTemporary(16, 8, 24).Get(), a.Get());
    // Copying takes over the size and depth but not the created state.
    RenderTexture copy(*b);
    EXPECT_EQ(copy.Width(), 16);
    EXPECT_EQ(copy.Depth(), 24);
    EXPECT_FALSE(copy.IsCreated());
}

}  // namespace

namespace {

// Drawn below half size, a texture is sampled from its box-filtered levels: one-texel stripes
// average out instead of shimmering, clear texels lend no dark rim, and new pixels make new levels.
TEST_F(TextureTest, ShrunkDrawsSampleTheAveragedLevels) {
    struct Case {
        const char* what;
        Color32 even, odd;  // texels of even and odd columns
        Color32 expected;
    };
    // An even mix of 0 and 255 is 127.5, so 128. In the second case the colour is weighted by
    // alpha: red stays 255 and only alpha halves, where a plain average would darken red to 128.
    const Case cases[] = {
        {"black and white stripes", Color32(0, 0, 0, 255), Color32(255, 255, 255, 255), Color32(128, 128, 128, 255)},
        {"red and clear stripes", Color32(255, 0, 0, 255), Color32(0, 0, 0, 0), Color32(255, 0, 0, 128)},
    };
    // One texture serves both cases, so the second one fails if levels from the first are still in
    // use.
    Texture2D texture(64, 64);
    auto draw = [&](std::vector<Color32>& target) {
        target.assign(21 * 21, Color32{});
        // 64 texels on 21 pixels is about three texels per pixel, well below half size. Replace
        // stores the sampled colour and alpha as they are, with nothing blended in from the
        // target.
        engine::raster::DrawTexturedQuad({target.data(), 21, 21}, {engine::Vector2{0, 0}, {0, 21}, {21, 21}, {21, 0}},
                                         {}, Color::White(), texture.View(), engine::raster::Blend::Replace);
    };
    for (const Case& k : cases) {
        std::vector<Color32> pixels(64 * 64);
        // The width is even, so the parity of the index is also the parity of the column and the
        // stripes run vertically.
        for (int i = 0; i < 64 * 64; ++i) pixels[i] = i % 2 ? k.odd : k.even;
        texture.SetPixels32(pixels);
        texture.Apply();
        std::vector<Color32> target;
        draw(target);
        for (const Color32& p : target) {
            // ASSERT ends the test at the first wrong pixel instead of reporting up to 441 of
            // them.
            ASSERT_NEAR(p.r, k.expected.r, 2) << k.what;
            ASSERT_NEAR(p.g, k.expected.g, 2) << k.what;
            ASSERT_NEAR(p.b, k.expected.b, 2) << k.what;
            ASSERT_NEAR(p.a, k.expected.a, 2) << k.what;
        }
    }
}

}  // namespace
