// Colour, fade and fill tweens on interface graphics.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine::tween;

class UiTweensTest : public test::EngineTest {
protected:
    engine::Ref<engine::ui::Image> MakeImage() {
        auto o = engine::SceneObject::Create("Img");
        return o->AddComponent<engine::ui::Image>();
    }
};

TEST_F(UiTweensTest, FadeAndColourReachTheirEndAndKeepTheOtherChannels) {
    auto img = MakeImage();
    img->SetColor({0.2f, 0.4f, 0.6f, 0});
    // Linear, so that half the time gives half the way: 0.3 after 0.5 s. The tolerance allows for
    // whole frames.
    Fade(*img, 0.6f, 1).SetEase(engine::tween::Ease::Linear);
    RunFor(0.5f);
    EXPECT_NEAR(img->Color().a, 0.3f, 0.02f);
    // 1.1 s in all, past the end, where the value must be exact.
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(img->Color().a, 0.6f);
    EXPECT_FLOAT_EQ(img->Color().r, 0.2f);
    EXPECT_FLOAT_EQ(img->Color().b, 0.6f);

    Color(*img, {1, 0, 0, 1}, 0.5f);
    RunFor(0.6f);
    EXPECT_EQ(img->Color(), (engine::Color{1, 0, 0, 1}));
}

TEST_F(UiTweensTest, FillIsClampedAndADestroyedImageEndsItsTween) {
    auto img = MakeImage();
    img->SetFillAmount(0);
    // The target of 1.5 is over the limit, so the fill ends at 1.
    Fill(*img, 1.5f, 0.5f);
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(img->FillAmount(), 1);

    // Lasts 1 s but is checked after little more than 0.2 s, so it can be inactive only because
    // its image was destroyed, not because it ran out.
    auto t = Fill(*img, 0, 1);
    Step();
    engine::Destroy(img->GetSceneObject());
    RunFor(0.2f);
    EXPECT_FALSE(t.IsActive());
    log().ExpectNoErrors();
}

}  // namespace
