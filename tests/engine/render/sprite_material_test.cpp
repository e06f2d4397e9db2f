// Sprite geometry and placeholders; material properties and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include <memory>

#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::Material;
using engine::Rect;
using engine::Sprite;
using engine::Texture2D;
using engine::Vector2;
using engine::Vector3;

engine::Ref<Texture2D> MakeTexture(int w, int h) {
    return engine::Ref<Texture2D>(std::make_shared<Texture2D>(w, h));
}

// The centre of the bounds is (0.5 - pivot) times the size. In the last case 100 x 50 pixels at 50
// per unit give 2 x 1 units, and a pivot on the right edge puts the centre at -0.5 * 2 = -1. The
// rect's own offset of (10, 20) has no influence.
TEST(SpriteTest, BoundsAreRectOverPixelsPerUnitAroundThePivot) {
    struct Case {
        Rect rect;
        Vector2 pivot;
        float ppu;
        Vector3 centre, size;
    };
    const Case cases[] = {
        {Rect(0, 0, 385, 400), {0.5f, 0.5f}, 100, {0, 0, 0}, {3.85f, 4, 0}},
        {Rect(0, 0, 385, 400), {0, 0}, 100, {1.925f, 2, 0}, {3.85f, 4, 0}},
        {Rect(10, 20, 100, 50), {1, 0.5f}, 50, {-1, 0, 0}, {2, 1, 0}},
    };
    auto texture = MakeTexture(385, 400);
    for (const Case& c : cases) {
        auto sprite = Sprite::Create(texture, c.rect, c.pivot, c.ppu);
        const engine::Bounds b = sprite->Bounds();
        EXPECT_NEAR(b.Center().x, c.centre.x, 1e-5f);
        EXPECT_NEAR(b.Center().y, c.centre.y, 1e-5f);
        EXPECT_NEAR(b.Size().x, c.size.x, 1e-5f);
        EXPECT_NEAR(b.Size().y, c.size.y, 1e-5f);
        // Create takes the pivot as a fraction of the rect, while Pivot() reports pixels from the
        // rect's corner: 0.5 of 385 is 192.5.
        EXPECT_EQ(sprite->Pivot().x, c.pivot.x * c.rect.width);
        EXPECT_FALSE(sprite->IsVector());
    }
}

TEST(SpriteTest, CreateChecksItsArguments) {
    auto texture = MakeTexture(10, 10);
    EXPECT_THROW(Sprite::Create(nullptr, Rect(0, 0, 1, 1), {}), engine::ArgumentNullException);
    // Columns 5 to 10 would need a width of 11 in a 10-pixel texture. The next two lines reject an
    // empty rect and a scale of zero, which would otherwise be a divisor.
    EXPECT_THROW(Sprite::Create(texture, Rect(5, 0, 6, 10), {}), engine::ArgumentException);
    EXPECT_THROW(Sprite::Create(texture, Rect(0, 0, 0, 10), {}), engine::ArgumentException);
    EXPECT_THROW(Sprite::Create(texture, Rect(0, 0, 10, 10), {}, 0), engine::ArgumentException);
    // This rect ends exactly on the texture's edge and is still accepted; its columns 5 to 10 of
    // 10 become u from 0.5 to 1.
    auto sprite = Sprite::Create(texture, Rect(5, 0, 5, 10), {});
    EXPECT_FLOAT_EQ(sprite->UvRect().u0, 0.5f);
    EXPECT_FLOAT_EQ(sprite->UvRect().u1, 1.0f);
}

TEST(SpriteTest, PlaceholderIsASoftBoxInADarkerFrameAndKeepsTheName) {
    auto sprite = Sprite::CreatePlaceholder("bg_forest", 50, 40);
    EXPECT_EQ(sprite->Name(), "bg_forest");
    EXPECT_TRUE(sprite->IsPlaceholder());
    const Texture2D& t = *sprite->GetTexture();
    EXPECT_EQ(t.Width(), 50);
    const Color32 frame(Sprite::PlaceholderFrameColor("bg_forest")), fill(Sprite::PlaceholderColor("bg_forest"));
    EXPECT_EQ(Color32(t.GetPixel(0, 0)), frame);
    EXPECT_EQ(Color32(t.GetPixel(49, 39)), frame);
    // Five pixels in from the corner is already fill, so on this 50 x 40 box the frame is at most
    // five pixels wide.
    EXPECT_EQ(Color32(t.GetPixel(5, 5)), fill);
    EXPECT_EQ(Color32(t.GetPixel(25, 20)), fill);
    // 50 pixels measuring 0.5 units means placeholders use 100 pixels per unit.
    EXPECT_NEAR(sprite->Bounds().Size().x, 0.5f, 1e-6f);
}

TEST(SpriteTest, PlaceholderColourIsStableAndDiffersByName) {
    const Color a = Sprite::PlaceholderColor("star");
    EXPECT_EQ(a, Sprite::PlaceholderColor("star"));
    EXPECT_NE(a, Sprite::PlaceholderColor("stars"));
    EXPECT_EQ(a.a, 1.0f);
    // Pinned: the colour must not change between builds.
    EXPECT_EQ(Color32(Sprite::PlaceholderColor("")), Color32(250, 224, 179, 255));
    // Calm: light and soft, the frame darker and the ink darker still, for every name; the parts
    // of one character tell apart.
    const char* parts[] = {"Dad_Head", "Dad_Body", "Dad_Arm_L", "Dad_Arm_R", "Dad_Leg_L", "Dad_Leg_R"};
    std::set<std::uint32_t> seen;
    for (const char* name : parts) {
        const Color c = Sprite::PlaceholderColor(name);
        const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        // The weakest channel bounds the lightness from below and the spread between channels
        // bounds the saturation, so together they keep the colours pale.
        EXPECT_GT(lo, 0.55f) << name;
        EXPECT_LT(hi - lo, 0.3f) << name;
        const Color frame = Sprite::PlaceholderFrameColor(name), ink = Sprite::PlaceholderInkColor(name);
        // The channel sum stands in for brightness; fill, frame and ink must go down strictly in
        // that order so that each shows on the one before.
        EXPECT_LT(frame.r + frame.g + frame.b, c.r + c.g + c.b) << name;
        EXPECT_LT(ink.r + ink.g + ink.b, frame.r + frame.g + frame.b) << name;
        const Color32 b(c);
        // Packs the 8-bit channels into one number, so colours that differ by less than a
        // displayable step count as the same.
        seen.insert(static_cast<std::uint32_t>(b.r) << 16 | b.g << 8 | b.b);
    }
    // Six names go in and one collision is tolerated, since colours derived from names can't be
    // guaranteed distinct.
    EXPECT_GE(seen.size(), 5u);
}

TEST(MaterialTest, BuiltInDefaultsAndUnknownProperties) {
    Material m("Sprites/Masked");
    EXPECT_EQ(m.Shader(), "Sprites/Masked");
    EXPECT_EQ(m.Color(), Color::White());
    EXPECT_EQ(m.GetFloat("_Alpha"), 1.0f);
    EXPECT_TRUE(m.HasProperty("_MaskTex"));
    // An undeclared property is reported as absent until it is set, after which it is kept like a
    // declared one.
    EXPECT_FALSE(m.HasProperty("_EmissionColor"));
    m.SetColor("_EmissionColor", Color(1, 0.5f, 0, 1));
    EXPECT_TRUE(m.HasProperty("_EmissionColor"));
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(1, 0.5f, 0, 1));
    // Reading an unknown property doesn't throw: colours come back clear, floats zero and textures
    // unset. Callers that must tell absent from zero need HasProperty.
    EXPECT_EQ(m.GetColor("_Missing"), Color::Clear());
    EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);
    EXPECT_FALSE(m.GetTexture("_Missing").IsSet());
    EXPECT_EQ(m.PassCount(), 1);
    EXPECT_EQ(Material::BuiltInShaders().size(), 6u);
    EXPECT_FALSE(Material::IsBuiltInShader("Custom/Thing"));
}

// A copy takes over the name and the property values but gets its own instance id. Later writes to
// the copy stay in it, while the texture is shared by reference and not duplicated.
TEST(MaterialTest, CopiesAreIndependent) {
    Material shared("Sprites/Default");
    shared.SetName("Shared");
    auto texture = MakeTexture(2, 2);
    shared.SetMainTexture(texture);
    // A property without a built-in default, so that values added at run time are covered too and
    // not just the colour.
    shared.SetFloat("_Glow", 2);
    Material copy(shared);
    copy.SetColor(Color(1, 0, 0, 1));
    copy.SetFloat("_Glow", 3);
    EXPECT_EQ(shared.Color(), Color::White());
    EXPECT_EQ(shared.GetFloat("_Glow"), 2);
    EXPECT_EQ(copy.GetFloat("_Glow"), 3);
    EXPECT_EQ(copy.Name(), "Shared");
    EXPECT_NE(copy.InstanceId(), shared.InstanceId());
    EXPECT_EQ(copy.MainTexture().Get(), texture.Get());
}

}  // namespace
