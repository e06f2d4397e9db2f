/*
 * Renders small scenes offscreen and checks single pixels to pin down which sprite wins, how
 * colours blend and what a camera leaves out. The usual path is to build a camera and sprites with
 * the scene_pieces helpers, call Step() so that a frame is drawn, and read the camera's target
 * with PixelAt. Changes to a renderer or camera show up in the target after the next Step(), so a
 * pixel check has to follow one. At 10 pixels per unit on a 100 x 100 target, world x = 2 lands on
 * pixel 70 and a one-unit sprite at the origin covers pixels 45 to 54.
 */
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/sorting_layers.h"
#include "tests/engine/render/scene_pieces.h"
#include "tests/support/engine_test.h"

using namespace engine;
using rendertest::MakeCamera;
using rendertest::MakeSprite;
using rendertest::PixelAt;

namespace {

class RenderOrderTest : public test::EngineTest {};

// One row of the sorting table: the layer, order and depth of both sprites and which of them must
// show at the centre. B is created after A, so with all keys equal B is expected on top.
struct OrderCase {
    const char* name;
    const char* layerA;
    int orderA;
    float zA;
    const char* layerB;
    int orderB;
    float zB;
    bool bOnTop;
};

class RenderOrderTable : public RenderOrderTest, public ::testing::WithParamInterface<OrderCase> {};

// A red sprite A, then a blue sprite B, overlapping at the centre.
TEST_P(RenderOrderTable, TopSpriteWins) {
    const OrderCase& c = GetParam();
    // The ids deliberately disagree with the positions: Front stands last with id 3, Back before
    // it with id 7. Sorting by id would put Back on top and fail the "table order, not id" row.
    SortingLayers::Set({{"Default", 0}, {"Back", 7}, {"Front", 3}});
    auto cam = MakeCamera();
    auto a = MakeSprite("A", Color::Red(), {0, 0, c.zA});
    auto b = MakeSprite("B", Color::Blue(), {0, 0, c.zB});
    a->SetSortingLayerName(c.layerA);
    a->SetSortingOrder(c.orderA);
    b->SetSortingLayerName(c.layerB);
    b->SetSortingOrder(c.orderB);
    Step();
    const Color32 centre = PixelAt(*cam, 50, 50);
    EXPECT_EQ(centre, c.bOnTop ? Color32(0, 0, 255, 255) : Color32(255, 0, 0, 255)) << c.name;
}

// The rows fix the precedence of the keys: layer, then sorting order, then distance, then
// creation. The camera sits at z = -10, so in "farther draws first" A at z = -1 is 9 units away
// and B at z = 2 is 12, which leaves A on top. In "distance after order" B is nearer, 5 units
// against 15, yet A's order of 1 beats 0.
INSTANTIATE_TEST_SUITE_P(
    Sorting, RenderOrderTable,
    ::testing::Values(OrderCase{"creation order breaks ties", "Default", 0, 0, "Default", 0, 0, true},
                      OrderCase{"higher order on top", "Default", 5, 0, "Default", 1, 0, false},
                      OrderCase{"layer order beats sorting order", "Front", 0, 0, "Default", 100, 0, false},
                      OrderCase{"table order, not id", "Front", 0, 0, "Back", 0, 0, false},
                      OrderCase{"unknown layer is Default", "Nope", 0, 0, "", 0, 0, true},
                      OrderCase{"farther draws first", "Default", 0, -1, "Default", 0, 2, false},
                      OrderCase{"distance after order", "Default", 1, 5, "Default", 0, -5, false}));

TEST_F(RenderOrderTest, HalfTransparentSpriteBlendsSourceOver) {
    auto cam = MakeCamera();
    // Both sprites share layer, order and depth, so creation order alone puts this one underneath;
    // creating it second would hide the blend.
    MakeSprite("Back", Color(0, 0, 1, 1));
    auto front = MakeSprite("Front", Color::White());
    front->SetColor(Color(1, 0, 0, 0.5f));
    Step();
    const Color32 c = PixelAt(*cam, 50, 50);
    // Source-over gives 0.5 * 255 = 127.5 for both red and blue; the tolerance of 1 accepts either
    // rounding. Alpha stays 255 because the blue below is opaque.
    EXPECT_NEAR(c.r, 128, 1);
    EXPECT_EQ(c.g, 0);
    EXPECT_NEAR(c.b, 127, 1);
    EXPECT_EQ(c.a, 255);
    // Outside both sprites the clear colour stays.
    EXPECT_EQ(PixelAt(*cam, 5, 5), Color32(0, 0, 0, 255));
}

TEST_F(RenderOrderTest, FlipRotationAndScaleMoveThePixels) {
    auto cam = MakeCamera();
    // Left half red, right half green.
    auto tex = std::make_shared<Texture2D>(10, 10);
    tex->SetFilterMode(FilterMode::Point);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) tex->SetPixel(x, y, x < 5 ? Color::Red() : Color::Green());
    auto r = MakeSprite("S", Color::White());
    r->SetSprite(Sprite::Create(Ref<Texture2D>(tex), Rect(0, 0, 10, 10), {0.5f, 0.5f}, 10));
    Step();
    // The sprite covers columns 45 to 54, so 46 lies in its left half. A flip or a half turn about
    // the centred pivot each bring green there.
    EXPECT_EQ(PixelAt(*cam, 46, 50), Color32(255, 0, 0, 255));
    r->SetFlipX(true);
    Step();
    EXPECT_EQ(PixelAt(*cam, 46, 50), Color32(0, 255, 0, 255));
    r->SetFlipX(false);
    r->GetTransform().SetEulerAngles({0, 0, 180});
    Step();
    EXPECT_EQ(PixelAt(*cam, 46, 50), Color32(0, 255, 0, 255));
    r->GetTransform().SetEulerAngles({0, 0, 0});
    r->GetTransform().SetLocalScale({3, 3, 1});
    Step();
    // Scaled by 3 the sprite covers columns 35 to 64. Columns 37 and 63 were outside it before, so
    // they prove the growth as well as the colours.
    EXPECT_EQ(PixelAt(*cam, 37, 50), Color32(255, 0, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 63, 50), Color32(0, 255, 0, 255));
}

TEST_F(RenderOrderTest, CullingMaskAndEmptyMask) {
    auto cam = MakeCamera();
    auto s = MakeSprite("S", Color::Red());
    s->GetSceneObject().SetLayer(8);
    cam->SetCullingMask(LayerMask(1 << 0));
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(0, 0, 0, 255));
    cam->SetCullingMask(LayerMask(1 << 8));
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(255, 0, 0, 255));
    // An empty mask draws no sprite but the camera still clears, hence the new background colour
    // rather than the red of the last frame.
    cam->SetCullingMask(LayerMask::Nothing());
    cam->SetBackgroundColor(Color::Green());
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(0, 255, 0, 255));
}

TEST_F(RenderOrderTest, ClearModeNoneKeepsPixelsBetweenFrames) {
    auto cam = MakeCamera();
    auto s = MakeSprite("S", Color::Red());
    // This frame is drawn with the normal clear, to put red at the centre before clearing is
    // turned off.
    Step();
    cam->SetClearMode(CameraClearMode::None);
    s->GetTransform().SetPosition({2, 0, 0});
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(255, 0, 0, 255));  // last frame's pixels
    EXPECT_EQ(PixelAt(*cam, 70, 50), Color32(255, 0, 0, 255));
    cam->SetClearMode(CameraClearMode::Color);
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(0, 0, 0, 255));
}

TEST_F(RenderOrderTest, InactiveAndDisabledRenderersAreNotDrawn) {
    auto cam = MakeCamera();
    auto a = MakeSprite("A", Color::Red());
    // Two separate switches are tested: A's renderer is disabled while its object stays active,
    // and B's object is inactive while its renderer stays enabled.
    a->SetEnabled(false);
    auto b = MakeSprite("B", Color::Blue(), {2, 0, 0});
    b->GetSceneObject().SetActive(false);
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(0, 0, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 70, 50), Color32(0, 0, 0, 255));
    a->SetEnabled(true);
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(255, 0, 0, 255));
}

TEST_F(RenderOrderTest, MaterialInstanceIsTheRenderersOwn) {
    auto cam = MakeCamera();
    auto shared = Ref<Material>(std::make_shared<Material>());
    auto a = MakeSprite("A", Color::White(), {-2, 0, 0});
    auto b = MakeSprite("B", Color::White(), {2, 0, 0});
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    // The first GetMaterial() gives A a copy of the shared material and later calls return that
    // same copy. Colouring it must therefore leave both the shared material and B untouched.
    Ref<Material> own = a->GetMaterial();
    EXPECT_TRUE(own == a->GetMaterial());
    EXPECT_FALSE(own == shared);
    own->SetColor(Color::Red());
    EXPECT_EQ(shared->Color(), Color::White());
    EXPECT_TRUE(b->SharedMaterial() == shared);
    ASSERT_EQ(a->Materials().size(), 1u);
    EXPECT_TRUE(a->Materials()[0] == own);
    Step();
    EXPECT_EQ(PixelAt(*cam, 30, 50), Color32(255, 0, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 70, 50), Color32(255, 255, 255, 255));
}

TEST_F(RenderOrderTest, PlaceholderForMissingArtIsStableByName) {
    auto cam = MakeCamera();
    auto r = MakeSprite("S", Color::White(), {}, 4);
    // A sprite whose texture is gone: drawn as the name's colour in a darker frame.
    auto tex = std::make_shared<Texture2D>(40, 40);
    auto sprite = Sprite::Create(Ref<Texture2D>(tex), Rect(0, 0, 40, 40), {0.5f, 0.5f}, 10);
    sprite->SetName("Coin");
    // The texture is destroyed before the sprite is assigned, so the renderer has to fall back on
    // the colours derived from the sprite's name.
    tex->MarkDestroyed();
    r->SetSprite(sprite);
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(Sprite::PlaceholderColor("Coin")));
    // 40 pixels at 10 per unit make 4 units, so the sprite covers columns 30 to 69 and column 30
    // is its outermost, in the frame.
    EXPECT_EQ(PixelAt(*cam, 30, 50), Color32(Sprite::PlaceholderFrameColor("Coin")));
    EXPECT_NE(Sprite::PlaceholderColor("Coin"), Sprite::PlaceholderColor("Star"));
}

TEST_F(RenderOrderTest, BoundsFollowTheCurrentWorldMatrix) {
    auto r = MakeSprite("S", Color::White(), {1, 2, 0}, 2);
    EXPECT_EQ(r->Bounds().Center(), Vector3(1, 2, 0));
    EXPECT_NEAR(r->Bounds().Size().x, 2, 1e-5f);
    r->GetTransform().SetLocalScale({3, 1, 1});
    r->GetTransform().SetEulerAngles({0, 0, 90});
    // No Step() comes between the changes and the reads, so the bounds must be worked out from the
    // transform as it is now. The 2 x 2 square becomes 6 x 2 by scale, and the quarter turn swaps
    // that to 2 x 6.
    EXPECT_NEAR(r->Bounds().Size().x, 2, 1e-4f);
    EXPECT_NEAR(r->Bounds().Size().y, 6, 1e-4f);
    r->GetTransform().SetEulerAngles({0, 0, 0});
    EXPECT_NEAR(r->Bounds().Size().x, 6, 1e-4f);
    EXPECT_NEAR(r->LocalBounds().Size().x, 2, 1e-5f);
}

}  // namespace
