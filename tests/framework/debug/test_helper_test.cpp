/*
 * Drives the debug overlay helper through a running engine and checks its frame rate text, time
 * scale slider, error log and draggable button. A test adds the helper to the service container
 * and steps frames so that it can update and draw. It then reads the helper's fields or searches
 * the draw commands of the last overlay frame. Pointer input takes effect in later frames, so
 * presses and clicks are followed by steps before anything is checked.
 */
#include "framework/debug/test_helper.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/app.h"
#include "engine/time/time.h"
#include "engine/overlay/overlay.h"
#include "engine/ui/event_system.h"
#include "framework/ads/ads_interop.h"
#include "framework/core/service_container.h"
#include "tests/framework/debug/debug_fixture.h"

namespace {

using Zell::TestHelper;

class TestHelperTest : public zelltest::DebugMenuTest {
protected:
    engine::Ref<TestHelper> AddHelper() {
        auto helper = Zell::ServiceContainer::AddComponent<TestHelper>();
        Step();
        return helper;
    }
    // Compares the whole string, markup included: "Scale x3" without its bold tags would not be
    // found. Null means that no command of the last frame has this text.
    static const engine::overlay::DrawCommand* Drawn(const std::string& text) {
        for (const auto& c : engine::overlay::LastFrame())
            if (c.text == text) return &c;
        return nullptr;
    }
};

TEST_F(TestHelperTest, FrameRateColoursAndAZeroFrameTime) {
    struct Case {
        int fps;
        const char* text;
    };
    // Both sides of the two colour limits: 14 is red and 15 orange, 49 is orange and 50 has no
    // colour tag.
    for (const Case& c : {Case{14, "<color=red> FPS: 14</color>"}, Case{15, "<color=orange> FPS: 15</color>"},
                          Case{49, "<color=orange> FPS: 49</color>"}, Case{50, " FPS: 50"}})
        EXPECT_EQ(TestHelper::FpsText(c.fps), c.text);

    auto helper = AddHelper();
    // 1/32 is exact in binary, so its inverse is exactly 32 and the check does not depend on
    // rounding.
    helper->MeasureFrameRate(1.0f / 32);
    EXPECT_EQ(helper->lastFPS, 32);
    helper->MeasureFrameRate(0);
    EXPECT_EQ(helper->lastFPS, 32) << "a zero frame time keeps the last value";

    RunFor(1.5f, 1.0f / 20);
    EXPECT_EQ(helper->lastFPS, 20);
    EXPECT_NE(helper->totalSystemInfo.find("Scene: <b>Next</b> : "), std::string::npos)
        << helper->totalSystemInfo;
    EXPECT_NE(helper->totalSystemInfo.find("\nInter count 0\nTime: 00:0"), std::string::npos);
    EXPECT_NE(helper->totalSystemInfo.find("<color=orange> FPS: 20</color>"), std::string::npos);

    // A show followed by a hide adds one to the count, not two.
    Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(true);
    Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(false);
    EXPECT_EQ(helper->interShownCount, 1);
}

TEST_F(TestHelperTest, SliderCutsToAWholeNumberBeforeHalving) {
    auto helper = AddHelper();
    // 2.6 is cut to 2 and halved to 1. Halving alone would give 1.3, and rounding first would give
    // 1.5.
    helper->OnSliderMoved(2.6f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(helper->firstChange);
    helper->OnSliderMoved(6);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 3.0f);
    Step();
    EXPECT_TRUE(Drawn("<b>Scale x3</b>"));
    EXPECT_TRUE(Drawn("Hide"));
    // The time scale is static engine state, so the 3 set above is put back to 1.
    engine::Time::SetTimeScale(1);
}

TEST_F(TestHelperTest, ErrorsButtonLogAndCopy) {
    auto helper = AddHelper();
    EXPECT_FALSE(Drawn("ERRORS: 1"));
    engine::Log::Warning("only a warning");
    // Four frames and some blank lines go in. The list keeps the first three frames that are not
    // blank, so "at D" is dropped.
    engine::Log::Write(engine::LogType::Error, "first fault", "\nat A\n\nat B\nat C\nat D\n");
    Step();
    EXPECT_EQ(helper->errorsCount, 1);
    EXPECT_EQ(helper->errorsList, "-- first fault\n > at A\n > at B\n > at C\n\n");
    ASSERT_TRUE(Drawn("ERRORS: 1"));

    ASSERT_TRUE(test::Input::ClickOverlay("Click to copy"));
    StepFrames(3);
    EXPECT_EQ(engine::App::GetClipboardText(), helper->errorsList);

    auto events = engine::ui::EventSystem::Current();
    ASSERT_TRUE(test::Input::ClickOverlay("ERRORS: 1"));
    StepFrames(3);
    EXPECT_TRUE(helper->openErrorsLog);
    EXPECT_FALSE(events->Enabled()) << "taps stay with the overlay";
    EXPECT_FALSE(Drawn("Hide"));
    helper->CloseErrorsLog();
    EXPECT_TRUE(events->Enabled());
    log().Clear();
}

TEST_F(TestHelperTest, DraggedButtonKeepsTheGrabPoint) {
    auto helper = AddHelper();
    const engine::Rect start = helper->mainBtnRect;
    // A grab 5 px right of the centre, in overlay coordinates (y down).
    const engine::Vector2 grab(start.Center().x + 5, start.Center().y);
    // Pointer y runs up and overlay y runs down, hence the flip against the screen height of 720.
    test::Input::Press({grab.x, 720 - grab.y});
    Step();
    EXPECT_TRUE(helper->drag);
    test::Input::MoveTo({grab.x + 100, 720 - (grab.y + 40)});
    Step();
    // The button moves by the pointer's travel of 100 and 40. Centring it on the pointer would add
    // the 5 px of the grab and give start.x + 105.
    EXPECT_NEAR(helper->mainBtnRect.x, start.x + 100, 1e-3);
    EXPECT_NEAR(helper->mainBtnRect.y, start.y + 40, 1e-3);
    test::Input::Release();
    StepFrames(2);
    EXPECT_FALSE(helper->drag);
}

}  // namespace
