// One recorder per frame phase over two frames, then a frame at time scale 0.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "tests/support/engine_test.h"
#include "tests/support/hook_recorder.h"

namespace {

using Strings = std::vector<std::string>;

// Engine areas plug into these phases; the hooks record only while a test points them at a log.
test::HookLog* g_Log = nullptr;
// Both the pointer and the log it points at may be unset, and then the hook stays silent.
void Note(const char* what) {
    if (g_Log && *g_Log) (*g_Log)->push_back(what);
}
ENGINE_FRAME_HOOK(FrameStart, [] { Note("frame-start"); });
ENGINE_FRAME_HOOK(Input, [] { Note("input"); });
// This hook and the next run as part of a fixed step, so at time scale 0 they fall silent with
// FixedUpdate.
ENGINE_FRAME_HOOK(FixedStep, [] { Note("physics"); });
ENGINE_FRAME_HOOK(FixedCallbacks, [] { Note("contacts"); });
ENGINE_FRAME_HOOK(Animation, [] { Note("animation"); });
ENGINE_FRAME_HOOK(Particles, [] { Note("particles"); });
ENGINE_FRAME_HOOK(Render, [] { Note("render"); });
ENGINE_FRAME_HOOK(Overlay, [] { Note("overlay"); });

// The log handle is taken by value because a reference parameter could dangle once the routine is
// suspended.
engine::Routine EveryFrame(test::HookLog log) {
    for (;;) {
        co_yield nullptr;
        log->push_back("routine");
    }
}
engine::Routine EndOfFrame(test::HookLog log) {
    for (;;) {
        co_yield engine::WaitForEndOfFrame{};
        log->push_back("end-of-frame");
    }
}
engine::Routine AfterFixed(test::HookLog log) {
    for (;;) {
        co_yield engine::WaitForFixedUpdate{};
        log->push_back("wait-fixed");
    }
}

// The getter and setter do nothing useful: the tween exists for its OnUpdate call. Its 100 seconds
// far outlast the test's three short frames, so it cannot complete and drop out of the order.
engine::tween::Tween Recording(test::HookLog log, const char* what, engine::tween::UpdateType type) {
    return engine::tween::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 100.0f)
        .SetUpdate(type)
        .OnUpdate(engine::Action<>([log, what] { log->push_back(what); }));
}

class FrameOrder : public test::EngineTest {
protected:
    void TearDown() override {
        // g_Log holds the address of a local in the test body, which is gone by now. It is cleared
        // before the base teardown so that no hook can follow it.
        g_Log = nullptr;
        test::EngineTest::TearDown();
    }
};

TEST_F(FrameOrder, PhasesRunInTheDecidedOrder) {
    auto log = test::NewHookLog();
    auto r = test::HookRecorder::Make("R", log);
    // D destroys itself in its own Start, inside the fixed step. Its OnDisable and OnDestroy are
    // expected only after the particles and before render, which pins down where delayed
    // destruction happens in a frame.
    auto doomed = test::HookRecorder::Make("D", log, [](test::HookRecorder& d) {
        d.RecordFrameHooks(false).On("Start", [](test::HookRecorder& self) { engine::Destroy(self); });
    });
    r->StartCoroutine(EveryFrame(log));
    r->StartCoroutine(EndOfFrame(log));
    r->StartCoroutine(AfterFixed(log));
    Recording(log, "tween", engine::tween::UpdateType::Normal);
    Recording(log, "late-tween", engine::tween::UpdateType::Late);
    Recording(log, "fixed-tween", engine::tween::UpdateType::Fixed);
    // Drops what the recorders logged while being created, so the comparison starts with the frame
    // itself.
    log->clear();
    g_Log = &log;

    // The delta equals the fixed delta, so the frame holds exactly one fixed step and each fixed
    // entry appears once.
    Step(0.02f);
    const Strings frame1 = {
        "frame-start", "input",
        // fixed step: pending Starts, FixedUpdate, fixed tweens, physics, callbacks, fixed waits
        "R:Start", "D:Start", "R:FixedUpdate", "fixed-tween", "physics", "contacts", "wait-fixed", "R:Update",
        "routine", "tween", "animation", "R:LateUpdate", "late-tween", "particles", "D:OnDisable",
        "D:OnDestroy", "render", "R:OnOverlayGUI", "overlay", "end-of-frame"};
    EXPECT_EQ(*log, frame1);

    log->clear();
    Step(0.02f);
    const Strings frame2 = {"frame-start",    "input",        "R:FixedUpdate", "fixed-tween", "physics",
                            "contacts",       "wait-fixed",   "R:Update",      "routine",     "tween",
                            "animation",      "R:LateUpdate", "late-tween",    "particles",   "render",
                            "R:OnOverlayGUI", "overlay",      "end-of-frame"};
    EXPECT_EQ(*log, frame2);

    engine::Time::SetTimeScale(0);
    log->clear();
    Step(0.02f);
    // Without scaled time no fixed step comes due, so its whole group vanishes while per-frame
    // callbacks still run once.
    for (const char* fixed : {"R:FixedUpdate", "fixed-tween", "physics", "contacts", "wait-fixed"})
        EXPECT_EQ(std::count(log->begin(), log->end(), fixed), 0) << fixed;
    for (const char* running : {"R:Update", "routine", "R:LateUpdate", "end-of-frame"})
        EXPECT_EQ(std::count(log->begin(), log->end(), running), 1) << running;
    EXPECT_FALSE(doomed);
}

}  // namespace
