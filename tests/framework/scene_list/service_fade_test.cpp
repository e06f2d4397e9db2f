/*
 * Drives the screen fader alone, without the scene loader's own transitions. The fixture copies
 * the shipped fader template into a temporary root, starts the runtime and registers one recording
 * receiver. Receivers and fade callbacks write to the same events list, so the tests can check the
 * order between them as well as their number. Frames are then stepped by hand while alpha, fill
 * amount and active state are compared. The last fixture leaves the template out, so that only the
 * notifications and callbacks remain.
 */
#include "framework/scenes/service_fade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "framework/core/service_container.h"
#include "framework/scenes/loading_indicator.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/framework/core/runtime_fixture.h"
#include "engine/runtime/runtime.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Zell::IFadeCallbackReceiver;
using Zell::ServiceFade;

std::filesystem::path RealDataDir() {
    if (const char* dir = std::getenv("TIBBY_DATA_DIR"); dir && *dir) return dir;
    return engine::DefaultDataRoot();
}

// Writes "name:event" into a list shared with the other recorders and the callbacks. The entry is
// made before the optional throw, so a failing receiver still shows that it was told.
struct Recorder : IFadeCallbackReceiver {
    Recorder(std::vector<std::string>& log_, std::string name_) : log(log_), name(std::move(name_)) {}
    void OnScreenBeganToGetDark() override {
        log.push_back(name + ":dark");
        if (throws) throw engine::Exception("receiver failed");
    }
    void OnScreenBecameFullyVisible() override { log.push_back(name + ":visible"); }
    std::vector<std::string>& log;
    std::string name;
    bool throws = false;
};
// Behaves like its base, but its separate type lets the lookup and removal by type be tested.
struct OtherRecorder : Recorder {
    using Recorder::Recorder;
};

class FadeTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The template has to be in place before Start, since the fader is built from it.
        if (withTemplate)
            std::filesystem::copy_file(RealDataDir() / "Resources" / "FadeScreen.template.json",
                                       root / "Resources" / "FadeScreen.template.json");
        // The loader's own start-up would fade on its own; these tests drive the fader alone.
        WriteSettings(R"({"static_awake_initialization": false})");
        Start();
        Step();
        receiver = std::make_shared<Recorder>(events, "r");
        ServiceFade::AddReceiver(receiver);
    }

    // The name is captured by value because the action runs long after this call has returned.
    engine::Action<> Callback(const std::string& name = "callback") {
        return [this, name] { events.push_back(name); };
    }
    ServiceFade& Fader() { return *ServiceFade::Instance(); }
    float Alpha() { return Fader().FadeGroup()->Alpha(); }
    bool FaderActive() { return Fader().GetSceneObject().ActiveSelf(); }

    bool withTemplate = true;
    std::vector<std::string> events;
    std::shared_ptr<Recorder> receiver;
};

TEST_F(FadeTest, TemplateBuildsTheFaderHiddenAsFirstChildOfTheServiceCanvas) {
    // An alpha of 0 leaves the fader object inactive. SetAlpha tells the receivers nothing, which
    // the empty events list confirms at the end.
    ServiceFade::SetAlpha(0);
    ASSERT_TRUE(ServiceFade::Instance());
    auto& fader = Fader();
    EXPECT_FALSE(FaderActive());
    EXPECT_EQ(fader.GetSceneObject().GetTransform().SiblingIndex(), 0);
    EXPECT_EQ(fader.GetSceneObject().GetTransform().Parent(),
              &Zell::ServiceContainer::canvas()->GetTransform());
    EXPECT_TRUE(fader.FadeGroup());
    EXPECT_TRUE(fader.Background());
    ASSERT_TRUE(fader.ImageFillAmount());
    EXPECT_EQ(fader.Children().size(), 4u);
    EXPECT_EQ(fader.DefaultColor(), engine::Color::Black());
    EXPECT_TRUE(events.empty());
}

TEST_F(FadeTest, ColourFadeRunsOnRealTimeWhilePausedAndCallsBackOnce) {
    engine::Time::SetTimeScale(0);
    auto handle = ServiceFade::FadeScreen(1, 0.5f, Callback());
    EXPECT_FALSE(handle.IsNone());
    // The notification about darkening comes inside the FadeScreen call, before the first frame.
    EXPECT_THAT(events, ElementsAre("r:dark"));
    EXPECT_TRUE(FaderActive());
    EXPECT_LT(Alpha(), 0.1f);

    // After 0.4 of 0.5 seconds a steady fade is near 0.8, and the limits leave room for frame
    // steps. The next 0.15 seconds bring the total to 0.55, past the end, so the callback must
    // have run.
    RunFor(0.4f);
    EXPECT_GT(Alpha(), 0.7f);
    EXPECT_LT(Alpha(), 1.0f);
    EXPECT_THAT(events, ElementsAre("r:dark"));
    RunFor(0.15f);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_THAT(events, ElementsAre("r:dark", "callback"));
    // The finished job is dropped, so a later fade has nothing to interrupt.
    EXPECT_FALSE(ServiceFade::fadeJob());

    ServiceFade::FadeScreen(0, 0.5f, Callback("back"));
    RunFor(0.6f);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(FaderActive());
    // On the way back the receivers hear of the visible screen only at the end, and before the
    // fade's own callback.
    EXPECT_THAT(events, ElementsAre("r:dark", "callback", "r:visible", "back"));
}

TEST_F(FadeTest, NewFadeFinishesTheRunningOneAndStartsFromItsAlpha) {
    ServiceFade::FadeScreen(1, 0.5f, Callback("first"));
    // Half of the duration puts alpha near 0.5, far enough from both ends to tell a continued fade
    // from one that restarts at 0 or 1.
    RunFor(0.25f);
    const float reached = Alpha();
    ASSERT_GT(reached, 0.3f);
    ASSERT_LT(reached, 0.7f);

    ServiceFade::FadeScreen(0, 0.5f, Callback("second"));
    // The interrupted fade does not lose its callback: it runs inside the second FadeScreen call.
    // A caller waiting for it is therefore released although the screen never became fully dark.
    EXPECT_THAT(events, ElementsAre("r:dark", "first"));
    EXPECT_THAT(Messages(engine::LogType::Warning),
                Contains(HasSubstr("ServieFade \u25BA The current dimming operation is interrupted")));
    // The new job's first step ran at once: one frame of travel downwards.
    EXPECT_LT(Alpha(), reached);
    // Together with the check above this leaves a band of 0.05 below the reached value, so a jump
    // straight to 0 is ruled out.
    EXPECT_GT(Alpha(), reached - 0.05f);
    RunFor(0.6f);
    EXPECT_THAT(events, ElementsAre("r:dark", "first", "r:visible", "second"));
}

TEST_F(FadeTest, SetAlphaFinishesTheColourJobWithoutNotifications) {
    ServiceFade::FadeScreen(1, 1, Callback());
    StepFrames(3);
    // The running job is ended and its callback runs, but no "visible" or further "dark" follows.
    // Half a second later alpha is still 0.3, so nothing of the old job goes on writing to it.
    ServiceFade::SetAlpha(0.3f);
    EXPECT_FLOAT_EQ(Alpha(), 0.3f);
    EXPECT_THAT(events, ElementsAre("r:dark", "callback"));
    EXPECT_TRUE(FaderActive());
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(Alpha(), 0.3f);
}

// With no duration there is no job: the handle is None, and the notification, the callback and the
// final state are all there when the call returns.
TEST_F(FadeTest, ZeroDurationFadesAreImmediate) {
    struct Case {
        bool fill;
        float target;
        bool active;
        const char* told;
    };
    // Targets 1 and 0 alternate, so each case starts from the opposite state and a fade that did
    // nothing would be noticed.
    const Case cases[] = {
        {false, 1, true, "r:dark"},
        {false, 0, false, "r:visible"},
        {true, 1, true, "r:dark"},
        {true, 0, false, "r:visible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fill ? "fill " : "colour ") + std::to_string(c.target));
        events.clear();
        auto handle = c.fill ? ServiceFade::FadeScreenFillAmount(c.target, 0, Callback(), false)
                             : ServiceFade::FadeScreen(c.target, 0, Callback());
        EXPECT_TRUE(handle.IsNone());
        EXPECT_THAT(events, ElementsAre(c.told, "callback"));
        EXPECT_EQ(FaderActive(), c.active);
        // A fill fade reaches its target in the image's fill amount, a colour fade in the group's
        // alpha.
        if (c.fill)
            EXPECT_EQ(Fader().ImageFillAmount()->FillAmount(), c.target);
        else
            EXPECT_EQ(Alpha(), c.target);
    }
}

TEST_F(FadeTest, ColourChoice) {
    struct Case {
        engine::Color given;
        engine::Color shown;
    };
    // A colour with all four parts 0 counts as not given and becomes the fader's default, black.
    // Opaque black differs from it only in its alpha and is taken as given.
    const Case cases[] = {
        {engine::Color(0, 0, 0, 0), engine::Color::Black()},
        {engine::Color(0, 0, 0, 1), engine::Color(0, 0, 0, 1)},
        {engine::Color(1, 0, 0, 1), engine::Color(1, 0, 0, 1)},
    };
    // The fader's own colour, whatever the previous fade used.
    for (const auto& c : cases) {
        ServiceFade::FadeScreen(1, 0, nullptr, c.given);
        EXPECT_EQ(Fader().Background()->Color(), c.shown);
    }
}

TEST_F(FadeTest, FillFadeWipesCappedPerFrameShowsLoadingThenHolds) {
    engine::Time::SetTimeScale(0);
    ServiceFade::FadeScreenFillAmount(1, 1, Callback(), true);
    EXPECT_THAT(events, ElementsAre("r:dark"));
    auto& fader = Fader();
    // The wipe is drawn by the fill image alone, so the group and the background are switched off
    // while it runs.
    EXPECT_FALSE(fader.FadeGroup()->Enabled());
    EXPECT_FALSE(fader.Background()->Enabled());
    auto image = fader.ImageFillAmount();
    EXPECT_TRUE(image->GetSceneObject().ActiveSelf());

    int frames = 0;
    float last = image->FillAmount();
    while (image->FillAmount() < 1 && frames < 200) {
        Step();
        ++frames;
        // The cap is 0.02 of the screen per frame, however long the frame took; the small extra
        // term allows for float rounding.
        EXPECT_LE(image->FillAmount() - last, 0.02f + 1e-5f);
        last = image->FillAmount();
        // The loading elements wait for full cover. Even the frame that brings the fill to 1
        // leaves them hidden, and the Step after the loop shows them.
        EXPECT_FALSE(fader.Children()[3]->ActiveSelf());
    }
    // 0.02 a frame from the first step at creation: 50 steps, 49 of them frames.
    EXPECT_GE(frames, 48);
    EXPECT_LE(frames, 50);
    Step();
    for (auto& child : fader.Children()) EXPECT_TRUE(child->ActiveSelf());
    // The full cover is held for about half a second before the callback: at 0.45 seconds it is
    // still missing, and at 0.55 it has run.
    RunFor(0.45f);
    EXPECT_THAT(events, ElementsAre("r:dark"));
    RunFor(0.1f);
    EXPECT_THAT(events, ElementsAre("r:dark", "callback"));

    ServiceFade::FadeScreenFillAmount(0, 1, Callback("open"), true);
    EXPECT_TRUE(RunUntil([&] { return events.size() == 4; }, 3));
    EXPECT_THAT(events, ElementsAre("r:dark", "callback", "r:visible", "open"));
    EXPECT_EQ(image->FillAmount(), 0);
    EXPECT_FALSE(FaderActive());
}

// A new transition may start while the last fill wipe still opens the screen:
// the new fade takes over at once and the old wipe never hides the fader.
TEST_F(FadeTest, NewFadeDuringAFillFadeBackTakesOver) {
    for (const bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "fill" : "colour");
        // A cover without duration fills the image at once, so the wipe back in the next call has
        // a whole screen to open.
        ServiceFade::FadeScreenFillAmount(1, 0, nullptr, false);
        ServiceFade::FadeScreenFillAmount(0, 1, Callback("back"), false);
        // At no more than 0.02 a step, the first step and five frames have opened about 0.12 at
        // most, so the wipe is still running when the new fade arrives.
        StepFrames(5);
        events.clear();
        if (fill)
            ServiceFade::FadeScreenFillAmount(1, 1, Callback("cover"), false);
        else
            ServiceFade::FadeScreen(1, 0.5f, Callback("cover"));
        // The order is left open here and checked exactly after the loop, where a "visible" from
        // the abandoned wipe would also appear.
        EXPECT_THAT(events, ::testing::IsSupersetOf({"back", "r:dark"}));
        // Longer than the old wipe would have needed to open the screen.
        bool alwaysShown = true;
        // A full wipe takes 50 steps, so 90 frames go well past the point where the old one would
        // have hidden the fader.
        for (int frame = 0; frame < 90; ++frame) {
            Step();
            alwaysShown = alwaysShown && FaderActive();
        }
        EXPECT_TRUE(alwaysShown);
        EXPECT_THAT(events, ElementsAre("back", "r:dark", "cover"));
        // Opens the screen again at once, so the second pass starts from a hidden fader.
        ServiceFade::FadeScreen(0, 0, nullptr);
    }
}

TEST_F(FadeTest, LoadingElementsToggleAndFollowProgress) {
    ServiceFade::FadeScreen(1, 0, nullptr);
    auto& fader = Fader();
    ServiceFade::ShowLoadingUI();
    for (auto& child : fader.Children()) EXPECT_TRUE(child->ActiveSelf());

    auto percent = fader.GetSceneObject().GetComponentInChildren<Zell::SceneManagement::LoadingPercent>(true);
    auto indicator =
        fader.GetSceneObject().GetComponentInChildren<Zell::SceneManagement::LoadingIndicator>(true);
    auto rect =
        fader.GetSceneObject().GetComponentInChildren<Zell::SceneManagement::LoadingProgressRect>(true);
    ASSERT_TRUE(percent && indicator && rect);
    ASSERT_TRUE(percent->percent_field);
    ASSERT_TRUE(indicator->indicator);
    ASSERT_TRUE(rect->transform);
    // Without a progress value the text is empty and both bars are at zero width.
    EXPECT_EQ(percent->percent_field->GetText(), "");
    EXPECT_EQ(indicator->indicator->FillAmount(), 0);
    EXPECT_EQ(rect->transform->AnchorMax(), engine::Vector2(0, 1));

    Zell::SceneManagement::SceneLoaderBase::ChangeLoadProgress(0.5f);
    EXPECT_EQ(percent->percent_field->GetText(), "50.0%");
    EXPECT_EQ(indicator->indicator->FillAmount(), 0.5f);
    // Progress moves only the x part of the anchor: 0.5 gives (0.5, 1), so the bar grows sideways
    // at full height.
    EXPECT_EQ(rect->transform->AnchorMax(), engine::Vector2(0.5f, 1));

    ServiceFade::HideLoadingUI();
    for (auto& child : fader.Children()) EXPECT_FALSE(child->ActiveSelf());
    // Hidden elements do not follow the progress, so the text keeps 50.0% although 0.9 was
    // reported.
    Zell::SceneManagement::SceneLoaderBase::ChangeLoadProgress(0.9f);
    EXPECT_EQ(percent->percent_field->GetText(), "50.0%");
    // Enabled again mid-transition: empty until the next value.
    ServiceFade::ShowLoadingUI();
    EXPECT_EQ(percent->percent_field->GetText(), "");
}

TEST_F(FadeTest, ReceiversRegisterOnceAreToldInOrderAndSurviveAFailingOne) {
    auto failing = std::make_shared<OtherRecorder>(events, "bad");
    failing->throws = true;
    auto last = std::make_shared<Recorder>(events, "last");
    ServiceFade::AddReceiver(failing);
    // SetUp has already added this receiver. The repeated add is ignored and does not move it, so
    // it is still told once and first.
    ServiceFade::AddReceiver(receiver);
    ServiceFade::AddReceiver(last);
    // A null receiver is ignored as well; the calls below reach three receivers, not four.
    ServiceFade::AddReceiver(nullptr);

    ServiceFade::CallEventBeganToGetDark();
    // The exception of "bad" goes to the log and does not stop the round, so "last" is still told.
    EXPECT_THAT(events, ElementsAre("r:dark", "bad:dark", "last:dark"));
    EXPECT_THAT(Messages(engine::LogType::Exception), Contains(HasSubstr("ServiceFade")));

    EXPECT_EQ(ServiceFade::FindReceiver<OtherRecorder>(), failing);
    // The failing receiver is a Recorder too, but the other one was registered earlier and is
    // found first.
    EXPECT_EQ(ServiceFade::FindReceiver<Recorder>(), receiver);
    ServiceFade::RemoveReceiver<OtherRecorder>();
    EXPECT_EQ(ServiceFade::FindReceiver<OtherRecorder>(), nullptr);
    // Removal works by type, as above, or by address as here. Only "last" remains for the next
    // notification.
    ServiceFade::RemoveReceiver(receiver.get());
    events.clear();
    ServiceFade::CallEventBecameFullyVisible();
    EXPECT_THAT(events, ElementsAre("last:visible"));
}

TEST_F(FadeTest, FinishedJobCallbackFailureIsLogged) {
    ServiceFade::FadeScreen(1, 1, [] { throw engine::Exception("callback failed"); });
    // Two frames into a fade of one second the job is still running, so the next fade has to
    // finish it and call its throwing callback.
    StepFrames(2);
    ServiceFade::FadeScreen(0, 0, Callback());
    EXPECT_THAT(Messages(engine::LogType::Exception), Contains(HasSubstr("Service Fade Callback")));
    // The exception stays inside the interrupted fade: the new one still notifies the receivers
    // and runs its own callback.
    EXPECT_THAT(events, ElementsAre("r:dark", "r:visible", "callback"));
}

class FadeWithoutTemplateTest : public FadeTest {
protected:
    FadeWithoutTemplateTest() { withTemplate = false; }
};

TEST_F(FadeWithoutTemplateTest, OnlyNotificationsAndCallbacksHappen) {
    struct Case {
        bool fill;
        float target;
        std::vector<std::string> expected;
    };
    // A target of 0.5 is neither dark nor fully visible, so it gives the callback alone.
    const Case cases[] = {
        {false, 1, {"r:dark", "callback"}},   {false, 0, {"r:visible", "callback"}},
        {false, 0.5f, {"callback"}},          {true, 1, {"r:dark", "callback"}},
        {true, 0, {"r:visible", "callback"}},
    };
    for (const auto& c : cases) {
        events.clear();
        auto handle = c.fill ? ServiceFade::FadeScreenFillAmount(c.target, 1, Callback(), true)
                             : ServiceFade::FadeScreen(c.target, 1, Callback());
        // The fades ask for one second, yet no job exists without a fader. The callback has
        // already run when the call returns, so callers waiting for it are not left hanging.
        EXPECT_TRUE(handle.IsNone());
        EXPECT_EQ(events, c.expected);
    }
    EXPECT_FALSE(ServiceFade::Instance().IsSet());
    EXPECT_THAT(Messages(engine::LogType::Warning),
                Contains(HasSubstr("Prefab not found to path FadeScreen")));
}

}  // namespace
