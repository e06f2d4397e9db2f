/*
 * Checks delayed and repeating calls, coroutines tied to a scene or kept across scenes, completion
 * callbacks, and an instruction that moves a value smoothly over time. Tests start a routine with
 * a counting action, let simulated frames of fixed length pass, and compare the counters. Time is
 * checked a little before and after each due moment, not on it, so that the rounding of frame
 * steps does not matter. Calls with no delay take the next-frame queue instead of a coroutine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/time/time.h"
#include "engine/scene/scene.h"
#include "framework/core/coroutine_extensions.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/delayed_call_handler.h"
#include "framework/core/do_smooth_instruction.h"
#include "tests/framework/core/runtime_fixture.h"

using engine::Action;
using engine::ActionKey;
using Zell::CoroutineHandler;
using Zell::DelayedCallHandler;

namespace {

class RoutinesTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
    }
    Action<> Count(int& n) {
        // The counter's address makes the key unique, so actions on different counters never count
        // as equal. The counter is held by reference and must outlive the routine.
        return Action<>(ActionKey(nullptr, "count" + std::to_string(reinterpret_cast<uintptr_t>(&n))),
                        [&n] { ++n; });
    }
    // Steps 1/10 s frames until `seconds` have passed.
    void RunFor(float seconds) { runtime().RunFor(seconds, 0.1f); }
};

TEST_F(RoutinesTest, ZeroDelayGoesToTheNextFrameWithoutHandle) {
    int n = 0;
    Step();  // a frame with a real delta
    // There is no coroutine behind such a call and so nothing to stop, which the empty handle
    // shows.
    auto handle = DelayedCallHandler::Invoke(this, Count(n), 0.0f);
    EXPECT_TRUE(handle.IsNone());
    EXPECT_EQ(n, 0);
    Step();
    EXPECT_EQ(n, 1);
}

TEST_F(RoutinesTest, RealTimeCountsWhileScaledTimeStands) {
    // With a scale of 0 scaled time stands still, so only calls that count real time can come due.
    engine::Time::SetTimeScale(0);
    Step();
    int real = 0, scaled = 0, delayed = 0;
    EXPECT_FALSE(DelayedCallHandler::Invoke(this, Count(real), 0.5f, true).IsNone());
    DelayedCallHandler::Invoke(this, Count(scaled), 0.5f, false);
    // Given no clock argument, this form counts real time: it fires below while the scale is still
    // 0.
    DelayedCallHandler::DelayedCall(Count(delayed), 0.5f);
    RunFor(0.4f);
    EXPECT_EQ(real, 0);
    // Now 0.7 s have passed in total, beyond the 0.5 s delay, after 0.4 s had not been enough.
    RunFor(0.3f);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(scaled, 0);
    // The scaled call has waited 0 s so far. It needs its full 0.5 s from here on, and 0.7 s are
    // given.
    engine::Time::SetTimeScale(1);
    RunFor(0.7f);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(real, 1);
}

TEST_F(RoutinesTest, RepeatingCallsAndArgumentErrors) {
    int n = 0;
    // An interval of zero is refused for repeating calls, unlike a zero delay for a single call. A
    // missing action is refused in both forms.
    EXPECT_THROW(DelayedCallHandler::InvokeRepeating(this, Count(n), 0.0f), engine::ArgumentException);
    EXPECT_THROW(DelayedCallHandler::InvokeRepeating(this, Action<>(), 1.0f), engine::ArgumentNullException);
    EXPECT_THROW(DelayedCallHandler::Invoke(this, Action<>(), 1.0f), engine::ArgumentNullException);

    for (bool realtime : {false, true}) {
        n = 0;
        auto handle = DelayedCallHandler::InvokeRepeating(this, Count(n), 1.0f, realtime);
        // The first call comes after one full interval, not at the start. The checks fall at 0.8,
        // 1.2 and 2.2 s and expect 0, 1 and 2 calls.
        RunFor(0.8f);
        EXPECT_EQ(n, 0) << realtime;
        RunFor(0.4f);
        EXPECT_EQ(n, 1) << realtime;
        RunFor(1.0f);
        EXPECT_EQ(n, 2) << realtime;
        DelayedCallHandler::StopDelayedCall(handle);
        // Two more calls would come due in this time if the handle had not stopped the routine.
        RunFor(2.0f);
        EXPECT_EQ(n, 2) << realtime;
    }
}

TEST_F(RoutinesTest, SceneBoundCallsDieWithTheirScene) {
    int bound = 0, kept = 0, failing = 0;
    DelayedCallHandler::Invoke(this, Count(bound), 1.0f);
    // The last argument keeps the call alive across scene loads; the call above leaves it out and
    // is lost with its scene.
    DelayedCallHandler::Invoke(this, Count(kept), 1.0f, false, true);
    CoroutineHandler::Start(engine::WaitForSeconds{0.5f},
                            Action<>(ActionKey(nullptr, "bad"),
                                     [&] {
                                         ++failing;
                                         throw engine::InvalidOperationException("x");
                                     }),
                            false, true);
    auto host = CoroutineHandler::coroutinesOnScene();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->GetSceneObject().Name(), "CoroutineOnScene");

    engine::SceneManager::LoadScene("Next");
    // The load takes effect in this step, and the host object goes away together with the old
    // scene and its routines.
    Step();
    EXPECT_FALSE(CoroutineHandler::coroutinesOnScene());
    RunFor(2.0f);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(kept, 1);
    // A repeating callback that throws is logged each time and keeps repeating.
    EXPECT_GE(failing, 3);
    EXPECT_EQ(Messages(engine::LogType::Exception).size(), static_cast<size_t>(failing));
    EXPECT_EQ(Messages(engine::LogType::Exception)[0], "CoroutineHandler InvalidOperationException - x");

    // The next scene-bound start makes a fresh host in the active scene.
    DelayedCallHandler::Invoke(this, Count(bound), 0.5f);
    ASSERT_TRUE(CoroutineHandler::coroutinesOnScene());
    EXPECT_EQ(CoroutineHandler::coroutinesOnScene()->GetSceneObject().GetScene().Name(), "Next");
    RunFor(1.0f);
    EXPECT_EQ(bound, 1);
}

TEST_F(RoutinesTest, OnCompleteWaitsForTheRoutine) {
    int done = 0, inner = 0;
    // The completion callback hangs on the handle of this call, so neither counter may move at 0.5
    // s and both must have by 1.5 s.
    auto target = DelayedCallHandler::DelayedCallScaled(Count(inner), 1.0f);
    Zell::CoroutineExtensions::OnComplete(target, Count(done));
    RunFor(0.5f);
    EXPECT_EQ(done, 0);
    RunFor(1.0f);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(done, 1);
}

TEST_F(RoutinesTest, SmoothInstruction) {
    struct Case {
        const char* what;
        float from, to, duration;
        int loops;
        bool yoyo;
        std::vector<float> expected;  // reported values, 0.25 s frames
    };
    // Reports start after the first frame, never with the start value itself. One pass from 0 to
    // 10 in 2 s gives 10 * 0.25 / 2 = 1.25 first. The loop count is the number of passes, with 0
    // also meaning one pass; yoyo runs the second pass backwards. With zero duration only the end
    // value is reported.
    const Case table[] = {
        {"one pass", 0, 10, 2, 0, false, {1.25f, 2.5f, 3.75f, 5, 6.25f, 7.5f, 8.75f, 10}},
        {"there and back", 0, 1, 1, 2, true, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}},
        {"two restarts", 0, 1, 0.5f, 2, false, {0.5f, 1, 0.5f, 1}},
        {"zero duration", 3, 10, 0, 0, false, {10}},
        {"downward", 1, 0, 0.5f, 0, false, {0.5f, 0}},
    };
    for (auto& c : table) {
        std::vector<float> seen;
        int completed = 0;
        auto smooth = std::make_shared<Zell::DoSmoothInstruction>(
            c.from, c.to, c.duration,
            Action<float>(ActionKey(nullptr, "f"), [&](float v) { seen.push_back(v); }));
        smooth->SetLoop(c.loops, c.yoyo).OnComplete(Count(completed));
        runtime().Step(0.25f);  // the first step runs inside Start with this frame's delta
        CoroutineHandler::Start(smooth);
        // The longest case needs eight frames, so the limit only ends a run whose completion never
        // comes.
        for (int i = 0; i < 40 && completed == 0; ++i) runtime().Step(0.25f);
        EXPECT_EQ(completed, 1) << c.what;
        ASSERT_EQ(seen.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], c.expected[i], 1e-4f) << c.what << " " << i;
    }
}

}  // namespace
