// Frames keep running whatever callers throw, set or register from inside a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/main_thread.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/runtime/runtime.h"
#include "tests/support/engine_test.h"

namespace {

using FrameGuard = test::EngineTest;

// The two throwing items use a const char* and an int, so a handler for std::exception alone would
// miss them. Each must cost one logged error and nothing else: the items around them run, and the
// in-frame flag is cleared afterwards.
TEST_F(FrameGuard, PostedWorkThrowingAnyTypeIsLoggedAndFramesGoOn) {
    std::string ran;
    engine::MainThread::Post([&] { ran += "a"; });
    engine::MainThread::Post([] { throw "text"; });
    engine::MainThread::Post([] { throw 42; });
    engine::MainThread::Post([&] { ran += "b"; });
    Step();
    EXPECT_EQ(ran, "ab") << "the rest of the batch runs";
    EXPECT_EQ(log().Count(engine::LogType::Error), 2) << log().Dump();
    EXPECT_FALSE(runtime().InFrame());
    StepFrames(2);
    EXPECT_EQ(engine::Time::FrameCount(), 3);
}

struct FixedCounter : engine::Behaviour {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
};

struct TimeCase {
    const char* name;
    void (*set)();
};

// NaN needs its own row because it compares false with every number, so a simple range check can
// let it through.
const TimeCase kRefused[] = {
    {"InfiniteScale", [] { engine::Time::SetTimeScale(std::numeric_limits<float>::infinity()); }},
    {"NaNScale", [] { engine::Time::SetTimeScale(std::nanf("")); }},
    {"DenormalFixedDelta", [] { engine::Time::SetFixedDelta(std::numeric_limits<float>::denorm_min()); }},
    {"TinyFixedDelta", [] { engine::Time::SetFixedDelta(5e-5f); }},
    {"InfiniteFixedDelta", [] { engine::Time::SetFixedDelta(std::numeric_limits<float>::infinity()); }},
};

TEST_F(FrameGuard, TimeSettingsThatWouldStallTheFrameAreRefused) {
    auto c = engine::SceneObject::Create("C")->AddComponent<FixedCounter>();
    for (const auto& row : kRefused) {
        SCOPED_TRACE(row.name);
        log().Clear();
        row.set();
        EXPECT_EQ(log().Count(engine::LogType::Error), 1);
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
        EXPECT_EQ(engine::Time::FixedDelta(), 0.02f);
        c->fixed = 0;
        // The old settings must still be in force: 0.1 seconds at scale 1 holds five fixed steps
        // of 0.02.
        Step(0.1f);
        EXPECT_EQ(c->fixed, 5);
    }
}

// At scale 10 a 1/3 second frame would be worth 166 fixed steps. The cap is the longest frame over
// the fixed delta, (1/3) / 0.02 = 16.67, rounded up to 17, whatever the scale. The second frame at
// each scale would show a surplus carried over from the first.
TEST_F(FrameGuard, FixedStepsOfOneFrameAreCappedByTheLongestFrame) {
    auto c = engine::SceneObject::Create("C")->AddComponent<FixedCounter>();
    for (const float scale : {10.0f, 1000.0f, 1e30f}) {
        engine::Time::SetTimeScale(scale);
        for (int frame = 0; frame < 2; ++frame) {
            c->fixed = 0;
            Step(1.0f / 3.0f);
            EXPECT_EQ(c->fixed, 17) << "scale " << scale;
        }
    }
    engine::Time::SetTimeScale(1);
    c->fixed = 0;
    Step(0.02f);
    EXPECT_EQ(c->fixed, 1) << "the surplus was dropped, not kept for later frames";
}

// If accepted, 1e-7 would ask for over three million fixed steps in a 1/3 second frame.
class TinyFixedDelta : public test::EngineTest {
    void Configure(engine::RuntimeOptions& o) override { o.fixedDelta = 1e-7f; }
};

TEST_F(TinyFixedDelta, OptionIsRefusedForTheDefault) {
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "fixedDelta")) << log().Dump();
    EXPECT_EQ(engine::Time::FixedDelta(), 0.02f);
}

// Hooks live for the whole process: they act only while a test arms them.
bool g_Armed = false;
int g_LateRuns = 0;

TEST_F(FrameGuard, HookRegisteredFromAHookJoinsFromTheNextPass) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        const std::string tag = "registering hook";  // read after the registrations
        // The closure owns its copy of tag. Forty registrations can make the hook storage grow
        // while this hook is running, so reading tag afterwards checks that the running closure
        // was not moved or freed.
        engine::FrameHooks::Register(engine::FramePhase::Input, [tag] {
            if (!g_Armed) return;
            // Disarmed before registering, so the second Step runs the 40 new hooks without adding
            // 40 more.
            g_Armed = false;
            for (int i = 0; i < 40; ++i)
                engine::FrameHooks::Register(engine::FramePhase::Input, [] { ++g_LateRuns; }, i % 3 - 1);
            EXPECT_EQ(tag, "registering hook");
        });
    }
    g_LateRuns = 0;
    g_Armed = true;
    Step();
    EXPECT_EQ(g_LateRuns, 0);
    Step();
    EXPECT_EQ(g_LateRuns, 40);
}

}  // namespace
