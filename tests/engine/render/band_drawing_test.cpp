// Drawing a camera's renderers in bands on worker threads gives the pixels of one thread.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/line_renderer.h"
#include "engine/render/software_renderer.h"
#include "tests/engine/render/scene_pieces.h"
#include "tests/support/engine_test.h"

using namespace engine;

namespace {

class BandDrawingTest : public test::EngineTest {
protected:
    // The thread count is set through a static call and would outlast the test, so it goes back to
    // 1 before the base fixture is torn down.
    void TearDown() override {
        SoftwareRenderer::SetThreadCount(1);
        test::EngineTest::TearDown();
    }
};

// Colour varies along both axes and alpha cycles through five steps from 0.3 to 1.0, so a texel
// sampled one place off, or blended in another order, changes the result.
Ref<Sprite> Gradient(FilterMode filter) {
    auto tex = std::make_shared<Texture2D>(23, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            tex->SetPixel(x, y, Color(x / 22.0f, y / 16.0f, 0.5f, 0.3f + 0.7f * ((x + y) % 5) / 4.0f));
    tex->SetFilterMode(filter);
    return Sprite::Create(Ref<Texture2D>(tex), Rect(0, 0, 23, 17), {0.5f, 0.5f}, 10.0f);
}

TEST_F(BandDrawingTest, ThreadCountsDrawTheSamePixels) {
    // An odd target height, so bands are uneven; shapes cross band edges.
    auto cam = rendertest::MakeCamera(97);
    const Ref<Sprite> sprites[] = {Gradient(FilterMode::Bilinear), Gradient(FilterMode::Point)};
    // Lays out 8 columns by 5 rows, from (-4.3, -4.1) to about (3.89, 3.5). Rotation, scale, tint,
    // filter and sorting order cycle with different periods, so neighbours overlap in varied ways.
    for (int i = 0; i < 40; ++i) {
        auto o = SceneObject::Create("S");
        o->GetTransform().SetPosition({-4.3f + (i % 8) * 1.17f, -4.1f + (i / 8) * 1.9f, 0});
        o->GetTransform().SetEulerAngles({0, 0, i * 23.0f});
        o->GetTransform().SetLocalScale({0.6f + (i % 3) * 0.45f, 0.8f + (i % 4) * 0.3f, 1});
        auto r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(sprites[i % 2]);
        r->SetColor(Color(1, 1 - (i % 3) * 0.3f, 1, 1 - (i % 4) * 0.2f));
        // Only three orders for 40 sprites, so many overlapping sprites tie; ties must be resolved
        // alike whatever the thread count.
        r->SetSortingOrder(i % 3);
        // Picks i = 3, 10, 17, 24, 31 and 38, which depend on the mask created below.
        if (i % 7 == 3) r->SetMaskMode(SpriteMaskMode::Inside);
    }
    auto mo = SceneObject::Create("Mask");
    mo->GetTransform().SetPosition({1, 1, 0});
    mo->AddComponent<SpriteMask>()->SetSprite(rendertest::SolidSprite(Color::White(), 5));
    auto line = SceneObject::Create("Line")->AddComponent<LineRenderer>();
    const std::vector<Vector3> points{{-4, -4, 0}, {4, 3.5f, 0}, {-2, 4, 0}};
    line->SetPositions(points);

    auto pixels = [&](int threads) {
        SoftwareRenderer::SetThreadCount(threads);
        Step();
        const auto view = cam->TargetTexture()->View();
        // Copies the pixels out, because the view only points at the target's memory and the next
        // call draws into that same target.
        return std::vector<Color32>(view.pixels, view.pixels + view.width * view.height);
    };
    // 97 rows don't divide evenly by 4 or by 3; both leave one row over. The final run with one
    // thread shows that switching back from several threads leaves nothing behind.
    const std::vector<Color32> one = pixels(1);
    EXPECT_EQ(pixels(4), one);
    EXPECT_EQ(pixels(3), one);
    EXPECT_EQ(pixels(1), one);
}

}  // namespace
