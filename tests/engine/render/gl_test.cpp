// gl:: immediate drawing into render textures with the built-in material passes.
#include "engine/render/gl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/static_reset.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "render_test_util.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::Material;
using engine::RenderTexture;
using engine::Texture2D;
namespace gl = engine::gl;

// Gives each test an 8x8 render texture as the active target. Matrices, the current pass and the
// active target are global state, so resets run on both sides of a test and tests need not restore
// what they change.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset must come before SetActive, or it could drop the target that was just set.
        engine::StaticResets::RunAll();
        target = std::make_shared<RenderTexture>(8, 8, 0);
        RenderTexture::SetActive(target);
    }
    void TearDown() override { engine::StaticResets::RunAll(); }

    // Row 0 is the bottom row, matching the upward y of the drawing matrices. Values are the
    // stored ones, with colour already multiplied by alpha.
    Color32 At(int x, int y) { return target->Surface().Row(y)[x]; }

    // A quad in 0..1 coordinates with uv 0..1.
    static void Quad(float x0, float y0, float x1, float y1, Color color = Color::White()) {
        // Colour and texture coordinate are current state that Vertex3 attaches to the vertex it
        // adds, so each TexCoord2 goes before its vertex while one Color serves all four. The
        // corners go round the outline, and the caller's matrix and pass apply.
        gl::Begin(gl::Quads);
        gl::Color(color);
        gl::TexCoord2(0, 0);
        gl::Vertex3(x0, y0, 0);
        gl::TexCoord2(0, 1);
        gl::Vertex3(x0, y1, 0);
        gl::TexCoord2(1, 1);
        gl::Vertex3(x1, y1, 0);
        gl::TexCoord2(1, 0);
        gl::Vertex3(x1, y0, 0);
        gl::End();
    }

    // Pixels are given bottom row first. Clamping matters for bilinear sampling: with a repeating
    // texture the edge pixels would blend in the texel from the opposite side.
    static std::shared_ptr<Texture2D> Texture(int w, int h, std::vector<Color32> pixels,
                                              engine::FilterMode filter = engine::FilterMode::Point) {
        auto t = std::make_shared<Texture2D>(w, h);
        t->SetPixels32(pixels);
        t->SetFilterMode(filter);
        t->SetWrapMode(engine::TextureWrapMode::Clamp);
        return t;
    }

    std::shared_ptr<RenderTexture> target;
};

TEST_F(GlTest, OrthoQuadCoversItsPixelsWithTheVertexColour) {
    gl::PushMatrix();
    gl::LoadOrtho();
    Quad(0.25f, 0.5f, 0.75f, 1.0f, Color(1, 0, 0, 1));
    gl::PopMatrix();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The unit square maps onto 8 pixels: x from 0.25 * 8 = 2 to 0.75 * 8 = 6 and y from
            // 0.5 * 8 = 4 upwards. The far edge is excluded, so column 6 stays empty.
            const bool inside = x >= 2 && x < 6 && y >= 4;
            EXPECT_EQ(At(x, y), inside ? Color32(255, 0, 0, 255) : Color32(0, 0, 0, 0)) << x << "," << y;
        }
}

TEST_F(GlTest, DefaultPassSamplesMainTextureByItsFilterMode) {
    const std::vector<Color32> checker = {
        {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};
    struct Case {
        engine::FilterMode filter;
        Color32 bottomLeft, centreLeft;
    };
    // 8 pixels over 2 texels: nearest gives blocks, bilinear ramps between texel centres.
    const Case cases[] = {{engine::FilterMode::Point, {0, 0, 0, 255}, {0, 0, 0, 255}},
                          {engine::FilterMode::Bilinear, {0, 0, 0, 255}, {96, 96, 96, 255}}};
    for (const Case& c : cases) {
        Material m("Sprites/Default");
        m.SetMainTexture(engine::Ref<engine::Texture>(Texture(2, 2, checker, c.filter)));
        ASSERT_TRUE(m.SetPass(0));
        gl::LoadOrtho();
        Quad(0, 0, 1, 1);
        EXPECT_EQ(At(0, 0), c.bottomLeft) << int(c.filter);
        // The centre of pixel row 3 lies at 3.5 / 8 * 2 = 0.875 texels, which is 0.375 of the way
        // from the lower texel centre (0.5) to the upper one (1.5). Bilinear gives 0.375 * 255 =
        // 95.6, rounded to 96; nearest still picks the black texel.
        EXPECT_EQ(At(0, 3), c.centreLeft) << int(c.filter);
        EXPECT_EQ(At(7, 0), Color32(255, 255, 255, 255));
    }
}

TEST_F(GlTest, ColourIsVertexTimesMaterialTimesTexel) {
    Material m("Sprites/Default");
    m.SetColor(Color(0.5f, 1, 1, 1));
    m.SetMainTexture(engine::Ref<engine::Texture>(Texture(1, 1, {{255, 128, 255, 255}})));
    m.SetPass(0);
    gl::LoadOrtho();
    Quad(0, 0, 1, 1, Color(1, 1, 0, 1));
    // Red is 1 * 0.5 * 1, or 127.5 rounded to 128; green is the texel's 128 unchanged; blue is
    // zeroed by the vertex colour.
    EXPECT_EQ(At(3, 3), Color32(128, 128, 0, 255));
}

TEST_F(GlTest, SetPassKeepsTheMaterialAsItWasUntilCalledAgain) {
    Material m("Sprites/Default");
    m.SetColor(Color(0, 1, 0, 1));
    m.SetPass(0);
    // SetPass took a copy of the material's values, so this later change to blue does not reach
    // the quad.
    m.SetColor(Color(0, 0, 1, 1));
    gl::LoadOrtho();
    Quad(0, 0, 1, 1);
    EXPECT_EQ(At(0, 0), Color32(0, 255, 0, 255));
    rendertest::LogCapture log;
    // The material has no pass 1: the call returns false and logs one error.
    EXPECT_FALSE(m.SetPass(1));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(GlTest, BrushWritesWhiteWithTheBrushAlpha) {
    gl::Clear(false, true, Color(0, 0, 0, 0));
    Material brush("Sprites/Brush");
    // Coloured texels: only their alpha counts.
    brush.SetMainTexture(engine::Ref<engine::Texture>(Texture(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 64}})));
    brush.SetPass(0);
    gl::LoadOrtho();
    Quad(0, 0, 1, 1);
    EXPECT_EQ(At(0, 0), Color32(255, 255, 255, 255));
    // White at alpha 64 is stored multiplied by its alpha, so all four channels hold 64.
    EXPECT_EQ(At(7, 7), Color32(64, 64, 64, 64));
    Quad(0, 0, 1, 1);  // source-over accumulates
    // The second layer adds 64 to what the first leaves visible: 64 + 64 * (1 - 64 / 255) = 111.9,
    // rounded to 112.
    EXPECT_EQ(At(7, 7), Color32(112, 112, 112, 112));
}

TEST_F(GlTest, MaskedPassDrawsOrErasesByTheMaskAlpha) {
    // Mask: left half opaque, right half a quarter.
    auto mask = Texture(2, 1, {{0, 0, 0, 255}, {0, 0, 0, 64}});
    struct Case {
        float mode, alpha;
        Color32 left, right;
    };
    // Mode 0 scales the red main texture by the mask alpha, giving 255 and 64. Mode 1 scales it by
    // one minus that alpha, giving 0 and 255 - 64 = 191. _Alpha multiplies the result, so 0.5
    // turns 255 into 128 and 64 into 32. The mask's own colour has no effect.
    const Case cases[] = {
        {0, 1.0f, {255, 0, 0, 255}, {64, 0, 0, 64}},
        {1, 1.0f, {0, 0, 0, 0}, {191, 0, 0, 191}},
        {0, 0.5f, {128, 0, 0, 128}, {32, 0, 0, 32}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty target, so the values read are what this one quad wrote.
        gl::Clear(false, true, Color(0, 0, 0, 0));
        Material m("Sprites/Masked");
        m.SetMainTexture(engine::Ref<engine::Texture>(Texture(1, 1, {{255, 0, 0, 255}})));
        m.SetTexture("_MaskTex", engine::Ref<engine::Texture>(mask));
        m.SetFloat("_Mode", c.mode);
        m.SetFloat("_Alpha", c.alpha);
        m.SetPass(0);
        gl::LoadOrtho();
        Quad(0, 0, 1, 1);
        EXPECT_EQ(At(1, 4), c.left) << c.mode << "/" << c.alpha;
        EXPECT_EQ(At(6, 4), c.right) << c.mode << "/" << c.alpha;
    }
}

TEST_F(GlTest, ClearColourOnlyAndTrianglesAndLines) {
    gl::Clear(false, true, Color(0, 0, 1, 1));
    EXPECT_EQ(At(5, 5), Color32(0, 0, 255, 255));
    // Coordinates are now pixels, so the triangle fills the lower left half of the 8x8 target and
    // leaves the corner at (7, 7) in the clear colour.
    gl::LoadPixelMatrix();
    gl::Begin(gl::Triangles);
    gl::Color(Color(0, 1, 0, 1));
    gl::Vertex3(0, 0, 0);
    gl::Vertex3(8, 0, 0);
    gl::Vertex3(0, 8, 0);
    gl::End();
    EXPECT_EQ(At(0, 0), Color32(0, 255, 0, 255));
    EXPECT_EQ(At(7, 7), Color32(0, 0, 255, 255));
    gl::Begin(gl::Lines);
    gl::Color(Color(1, 0, 0, 1));
    // The ends lie on the centres of the first and last pixels of the top row; both end pixels are
    // expected to be drawn.
    gl::Vertex3(0.5f, 7.5f, 0);
    gl::Vertex3(7.5f, 7.5f, 0);
    gl::End();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, 7), Color32(255, 0, 0, 255)) << x;
}

TEST_F(GlTest, WithoutATargetNothingIsDrawnAndUnbalancedCallsLog) {
    RenderTexture::SetActive(nullptr);
    gl::LoadOrtho();
    Quad(0, 0, 1, 1);
    // The fixture still owns the texture after it stops being active, so its untouched pixels can
    // be read.
    EXPECT_FALSE(target->Surface().Row(0)[0].a);
    rendertest::LogCapture log;
    gl::End();
    gl::PopMatrix();
    // One error comes from End without Begin and one from PopMatrix without PushMatrix.
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    // The screen target stands in when no render texture is active.
    auto screen = std::make_shared<RenderTexture>(4, 4, 0);
    RenderTexture::SetScreenTarget(screen);
    // The matrix from LoadOrtho is still loaded, and the unit square now stretches over the 4x4
    // screen texture up to its far corner.
    Quad(0, 0, 1, 1);
    EXPECT_EQ(screen->Surface().Row(3)[3], Color32(255, 255, 255, 255));
}

}  // namespace
