/*
 * Checks when routines resume, in what order they run and when their coroutine frames are
 * released. A table of waits drives one parameterised test that records the frame and step of
 * resumption; the other tests let small coroutines write to a log and compare it entry by entry.
 * StartCoroutine runs a body up to its first suspension before returning, and later progress comes
 * from stepping frames. The coroutines write through raw pointers into variables owned by the test
 * body.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/runtime/runtime.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;
using engine::Yield;

class Host : public engine::Behaviour {};

struct Resume {
    int frame = -1;
    int step = -1;
};

Routine WaitOnce(Yield wait, Resume* out) {
    co_yield wait;
    out->frame = engine::Time::FrameCount();
    out->step = engine::Runtime::Current().CurrentStep();
}

struct WaitCase {
    const char* name;
    std::function<Yield()> wait;
    float timeScale;
    std::vector<float> deltas;  // repeated last value until the limit
    int expectedFrame;          // -1: still waiting after 30 frames
    int expectedStep;
};

// A scaled wait started before frame 1 is expected one frame later than its length over the delta:
// 0.5 / 0.1 gives 5, yet the row says 6, and 1.0 at half speed gives 20, then 21. The realtime
// wait has no extra frame and expects 5. In the hitch row each 5 second delta counts as 1/3, so
// three frames cover the second and frame 4 resumes. Ordinary waits resume in step 4, fixed waits
// in 2, end of frame in 12.
const WaitCase kWaits[] = {
    {"NextFrame", [] { return Yield(engine::NextFrame); }, 1, {1 / 60.0f}, 1, 4},
    {"Null", [] { return Yield(nullptr); }, 1, {1 / 60.0f}, 1, 4},
    {"Seconds", [] { return Yield(engine::WaitForSeconds{0.5f}); }, 1, {0.1f}, 6, 4},
    {"SecondsNotDriftingOnFloatSums", [] { return Yield(engine::WaitForSeconds{0.3f}); }, 1, {0.1f}, 4, 4},
    {"SecondsAtHalfSpeed", [] { return Yield(engine::WaitForSeconds{1.0f}); }, 0.5f, {0.1f}, 21, 4},
    {"SecondsAtScaleZero", [] { return Yield(engine::WaitForSeconds{0.5f}); }, 0, {0.1f}, -1, -1},
    {"ZeroSecondsAtScaleZero", [] { return Yield(engine::WaitForSeconds{0}); }, 0, {0.1f}, 1, 4},
    {"SecondsAfterHitchIsClamped", [] { return Yield(engine::WaitForSeconds{1.0f}); }, 1, {5.0f}, 4, 4},
    {"RealtimeAtScaleZero", [] { return Yield(engine::WaitForSecondsRealtime{0.5f}); }, 0, {0.1f}, 5, 4},
    {"EndOfFrame", [] { return Yield(engine::WaitForEndOfFrame{}); }, 1, {1 / 60.0f}, 1, 12},
    {"FixedUpdate", [] { return Yield(engine::WaitForFixedUpdate{}); }, 1, {0.02f}, 1, 2},
    {"FixedUpdateWaitsForAStep", [] { return Yield(engine::WaitForFixedUpdate{}); }, 1, {0.01f}, 2, 2},
    {"FixedUpdateAtScaleZero", [] { return Yield(engine::WaitForFixedUpdate{}); }, 0, {0.02f}, -1, -1},
    {"UntilTrue", [] { return Yield(engine::WaitUntil{[] { return true; }}); }, 1, {0.1f}, 1, 4},
    {"UntilFourthFrame",
     [] { return Yield(engine::WaitUntil{[] { return engine::Time::FrameCount() >= 4; }}); },
     1,
     {0.1f},
     4,
     4},
    {"WhileBeforeThirdFrame",
     [] { return Yield(engine::WaitWhile{[] { return engine::Time::FrameCount() < 3; }}); },
     1,
     {0.1f},
     3,
     4},
};

class RoutineWaits : public test::EngineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, ResumeFrameAndStep) {
    const auto& c = GetParam();
    auto host = engine::SceneObject::Create("Host")->AddComponent<Host>();
    engine::Time::SetTimeScale(c.timeScale);
    Resume r;
    host->StartCoroutine(WaitOnce(c.wait(), &r));
    // r.frame leaves -1 when the routine resumes, which ends the loop in that frame. Rows
    // expecting -1 use up the 30 frames.
    for (int frame = 1; frame <= 30 && r.frame < 0; ++frame)
        Step(c.deltas[std::min<size_t>(static_cast<size_t>(frame - 1), c.deltas.size() - 1)]);
    EXPECT_EQ(r.frame, c.expectedFrame);
    EXPECT_EQ(r.step, c.expectedStep);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoutineWaits, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- other rules ----

class Routines : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        host = engine::SceneObject::Create("Host")->AddComponent<Host>();
    }
    Ref<Host> host;
};

// One wait object is yielded twice. Had it kept its first deadline, the second yield would be due
// at once and not five frames later, at 11.
Routine SameWaitTwice(std::vector<int>* frames) {
    engine::WaitForSeconds w{0.5f};
    co_yield w;
    frames->push_back(engine::Time::FrameCount());
    co_yield w;
    frames->push_back(engine::Time::FrameCount());
}

TEST_F(Routines, YieldingTheSameWaitAgainRestartsIt) {
    std::vector<int> frames;
    host->StartCoroutine(SameWaitTwice(&frames));
    StepFrames(20, 0.1f);
    EXPECT_EQ(frames, (std::vector<int>{6, 11}));
}

// As a coroutine local, it logs when the body ends, throws or has its suspended frame destroyed.
// The vector must outlive that frame.
struct Guard {
    std::vector<std::string>* log;
    std::string name;
    ~Guard() { log->push_back(name + " destroyed"); }
};

Routine Throwing(std::vector<std::string>* log) {
    Guard g{log, "thrower"};
    co_yield nullptr;
    throw engine::InvalidOperationException("boom");
}

Routine Ticking(std::vector<std::string>* log) {
    for (;;) {
        co_yield nullptr;
        log->push_back("tick " + std::to_string(engine::Time::FrameCount()));
    }
}

Routine WaitFor(RoutineHandle h, std::vector<std::string>* log) {
    co_yield h;
    log->push_back("waiter resumed " + std::to_string(engine::Time::FrameCount()));
}

// Unwinding destroys the thrower's guard first in frame 1. The ticker still gets its turn, and the
// waiter resumes in that same frame, since an exception counts as an end for whoever waits on the
// handle.
TEST_F(Routines, ExceptionEndsOnlyThatRoutineAndReleasesItsWaiter) {
    std::vector<std::string> log;
    RoutineHandle thrower = host->StartCoroutine(Throwing(&log));
    host->StartCoroutine(Ticking(&log));
    host->StartCoroutine(WaitFor(thrower, &log));
    StepFrames(2);
    EXPECT_FALSE(thrower.IsRunning());
    EXPECT_TRUE(this->log().Contains(engine::LogType::Exception, "InvalidOperationException: boom"));
    EXPECT_EQ(log, (std::vector<std::string>{"thrower destroyed", "tick 1", "waiter resumed 1", "tick 2"}));
}

// self points at a handle that is assigned when StartCoroutine returns, so it must not be read
// before the first yield.
Routine StopsItself(Host* host, RoutineHandle* self, std::vector<std::string>* log) {
    Guard g{log, "frame"};
    co_yield nullptr;
    // The body is still executing, so its frame cannot be freed yet. The stop takes hold at the
    // next co_yield, where g is destroyed.
    host->StopCoroutine(*self);
    log->push_back("still inside the step");
    co_yield nullptr;
    log->push_back("must not run");
}

TEST_F(Routines, StopFromInsideEndsAfterTheStep) {
    std::vector<std::string> log;
    RoutineHandle h;
    h = host->StartCoroutine(StopsItself(host.Get(), &h, &log));
    StepFrames(3);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"still inside the step", "frame destroyed"}));
}

Routine LongWait(std::vector<std::string>* log) {
    Guard g{log, "frame"};
    co_yield engine::WaitForSeconds{10};
    log->push_back("must not run");
}

// Each action must stop the routine and destroy its frame before returning: both checks follow the
// call with no frame stepped in between.
TEST_F(Routines, HostDisabledDeactivatedOrDestroyedEndsRoutinesAtTheCall) {
    struct Case {
        const char* name;
        std::function<void(Host&)> act;
    };
    const Case cases[] = {
        {"disable", [](Host& h) { h.SetEnabled(false); }},
        {"deactivate", [](Host& h) { h.GetSceneObject().SetActive(false); }},
        {"destroy", [](Host& h) { engine::Destroy(h); }},
        {"destroy object", [](Host& h) { engine::Destroy(h.GetSceneObject()); }},
    };
    for (auto& c : cases) {
        auto h = engine::SceneObject::Create("H")->AddComponent<Host>();
        std::vector<std::string> log;
        RoutineHandle r = h->StartCoroutine(LongWait(&log));
        Step();
        c.act(*h);
        EXPECT_FALSE(r.IsRunning()) << c.name;
        EXPECT_EQ(log, (std::vector<std::string>{"frame destroyed"})) << c.name;
        RunFor(11);
    }
}

// A refused start gives an empty handle and a logged error, unlike a routine that finishes at
// once, whose handle is set but not running.
TEST_F(Routines, StartingOnAnInactiveHostStartsNothing) {
    host->GetSceneObject().SetActive(false);
    std::vector<std::string> log;
    RoutineHandle h = host->StartCoroutine(Ticking(&log));
    EXPECT_TRUE(h.IsNone());
    EXPECT_TRUE(this->log().Contains(engine::LogType::Error, "StartCoroutine: Host is inactive"));
}

// co_return is what makes this a coroutine; with an empty body it would be a plain function that
// returns no Routine.
Routine EndsAtOnce() {
    co_return;
}

TEST_F(Routines, RoutineEndingInItsFirstStepIsNotRunning) {
    RoutineHandle h = host->StartCoroutine(EndsAtOnce());
    EXPECT_FALSE(h.IsNone());
    EXPECT_FALSE(h.IsRunning());
    host->StopCoroutine(h);  // finished: no-op
    host->StopCoroutine(RoutineHandle());
}

Routine Child(std::vector<std::string>* log) {
    log->push_back("child step 1");
    co_yield nullptr;
    log->push_back("child step 2");
}

// The child takes its first step inside the parent's yield. When it ends in frame 1, the parent
// goes on in the same pass, not a frame later.
Routine Parent(std::vector<std::string>* log) {
    log->push_back("parent before");
    co_yield Child(log);
    log->push_back("parent after " + std::to_string(engine::Time::FrameCount()));
}

class CountdownWait : public engine::CustomWait {
public:
    explicit CountdownWait(int n) : m_Left(n) {}
    bool KeepWaiting() override { return m_Left-- > 0; }

private:
    int m_Left;
};

Routine WaitsOnCustom(std::vector<std::string>* log) {
    co_yield std::make_shared<CountdownWait>(2);
    log->push_back("custom done " + std::to_string(engine::Time::FrameCount()));
}

TEST_F(Routines, NestedChildrenRunAtOnceAndHandBackInTheSamePass) {
    std::vector<std::string> log;
    host->StartCoroutine(Parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent before", "child step 1"}));
    Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"parent before", "child step 1", "child step 2", "parent after 1"}));

    log.clear();
    host->StartCoroutine(WaitsOnCustom(&log));
    // One frame has passed already, so these are frames 2 to 4. Resuming in frame 3 fits one poll
    // at the yield (2 > 0), one in frame 2 (1 > 0) and one in frame 3 (0 > 0, done).
    StepFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"custom done 3"}));
}

Routine Chain(int depth, int* leaves) {
    if (depth == 0) {
        ++*leaves;
        co_return;
    }
    co_yield Chain(depth - 1, leaves);
}

// 100001 routines start and finish inside one StartCoroutine call. Resuming each child from within
// its parent's resume would nest that many native calls, so the hand-over has to be flat.
TEST_F(Routines, LongSynchronousChainsDoNotGrowTheStack) {
    int leaves = 0;
    RoutineHandle h = host->StartCoroutine(Chain(100000, &leaves));
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(h.IsRunning());
}

Routine Counter(int n, bool throwAtEnd) {
    for (int i = 0; i < n; ++i) co_yield engine::WaitForSeconds{static_cast<float>(i)};
    if (throwAtEnd) throw engine::ArgumentException("done badly");
}

// Before the first MoveNext the body has not run and Current reads as a next-frame wait.
// Counter(2, true) then yields 0 seconds, yields 1 second and throws on the third call. Having
// thrown, it is finished, so the fourth returns false.
TEST_F(Routines, HandSteppingSeesWaitsAndExceptions) {
    Routine r = Counter(2, true);
    EXPECT_TRUE(r.Current().IsNextFrame());
    ASSERT_TRUE(r.MoveNext());
    ASSERT_TRUE(r.Current().Is<engine::WaitForSeconds>());
    EXPECT_TRUE(r.MoveNext());
    EXPECT_EQ(std::get<engine::WaitForSeconds>(r.Current().Get()).seconds, 1.0f);
    EXPECT_THROW(r.MoveNext(), engine::ArgumentException);
    EXPECT_FALSE(r.MoveNext());
    EXPECT_THROW(r.Reset(), engine::NotSupportedException);
}

Routine Nested(std::shared_ptr<engine::IEnumerator> inner) {
    co_yield inner;
}

// Stopping ends the parent, but a child's frame lives as long as a shared_ptr to it. Here inner is
// the last owner, so the guard logs at reset and not at the stop.
TEST_F(Routines, StoppingAParentStopsItsChildren) {
    std::vector<std::string> log;
    auto inner = std::make_shared<Routine>(LongWait(&log));
    RoutineHandle h = host->StartCoroutine(Nested(inner));
    Step();
    host->StopCoroutine(h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(log, (std::vector<std::string>{}));  // the outside still holds the child's frame
    inner.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"frame destroyed"}));

    log.clear();
    auto top = std::make_shared<Routine>(LongWait(&log));
    host->StartCoroutine(top);
    host->StopCoroutine(*top);
    top.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"frame destroyed"}));
}

}  // namespace
