// Immediate-mode controls drawn from OnOverlayGUI, clicked through scripted input.
#include "engine/overlay/overlay.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "tests/support/engine_test.h"
#include "tests/support/input.h"

namespace {

namespace overlay = engine::overlay;

// The controls keep no values of their own here: volume and scroll are passed in and overwritten
// with what comes back on each pass.
class Panel : public engine::Behaviour {
public:
    int resets = 0;
    float volume = 0.5f;
    engine::Vector2 scroll;
    void OnOverlayGUI() override {
        overlay::Label({10, 10, 200, 20}, "<b>Debug</b>");
        if (overlay::Button({10, 40, 120, 30}, "Reset")) ++resets;
        volume = overlay::HorizontalSlider({10, 80, 200, 20}, volume, 0, 1);
        scroll = overlay::BeginScrollView({300, 10, 100, 100}, scroll, {0, 0, 100, 400});
        // The position is relative to the scrolled content: y 200 plus the view's own y of 10
        // gives the 210 checked below.
        if (overlay::Button({0, 200, 100, 30}, "Deep")) ++resets;
        overlay::EndScrollView();
    }
};

class OverlayTest : public test::EngineTest {};

TEST_F(OverlayTest, ButtonsAreClickedByLabelAndControlsRecordWhatTheyDraw) {
    auto panel = engine::SceneObject::Create("Debug")->AddComponent<Panel>();
    Step();
    const auto& drawn = overlay::LastFrame();
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].kind, overlay::CommandKind::Label);
    EXPECT_EQ(drawn[0].text, "<b>Debug</b>");
    EXPECT_EQ(drawn[1].rect, engine::Rect(10, 40, 120, 30));

    ASSERT_TRUE(test::Input::ClickOverlay("Reset"));
    StepFrames(2);
    EXPECT_EQ(panel->resets, 1);
    EXPECT_FALSE(test::Input::ClickOverlay("Missing"));

    // The deep button sits 200 px down in a 100 px view: not clickable until scrolled.
    for (auto& c : overlay::LastFrame())
        if (c.text == "Deep") EXPECT_EQ(c.rect.y, 210);
    // Input counts y from the bottom of a 720 px screen and the overlay from the top, so this taps
    // overlay y 60, inside the view.
    test::Input::Tap({350, 720 - 60});
    StepFrames(2);
    EXPECT_EQ(panel->resets, 1);

    // The finger moves up by 50 and then 100 px, and the content follows by 150.
    test::Input::Drag({{350, 720 - 100}, {350, 720 - 50}, {350, 720 + 50}});
    StepFrames(4);
    EXPECT_FLOAT_EQ(panel->scroll.y, 150);

    // The slider starts at x 10 and is 200 wide, so ending at 160 gives (160 - 10) / 200 = 0.75.
    test::Input::Drag({{110, 720 - 90}, {160, 720 - 90}});
    StepFrames(3);
    EXPECT_NEAR(panel->volume, 0.75f, 1e-4f);
}

TEST_F(OverlayTest, CallsOutsideTheOverlayPassAreRefused) {
    EXPECT_FALSE(overlay::Button({0, 0, 10, 10}, "x"));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "OnOverlayGUI"));
}

}  // namespace
