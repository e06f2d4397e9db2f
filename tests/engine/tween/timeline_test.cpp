// Per-frame values and callback order of single tweens.
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/math/vector.h"

#include "tests/engine/tween/tween_fixture.h"

namespace {

using namespace engine::tween;

// Plays single tweens through the fixture's frames and checks the value after each pass along with
// the order of callbacks. In the table tests a row configures one float tween from 0 to 10, its
// callbacks append to the fixture's log, and the joined log of each frame is compared with the
// row's text. The plain tests below cover what one row cannot express: when start values are read,
// tweens created during a pass, other value types, and the From, relative, speed-based and
// snapping options.
struct TimelineRow {
    const char* name;
    float duration;
    int loops;
    LoopType loopType;
    Ease ease;
    float delay;
    float timeScale;  // the tween's own; turns a clamped hitch into a long pass
    std::vector<float> deltas;
    std::vector<std::string> frames;  // callbacks as name@value, then "=value"
};

using TweenBasics = test::TweenTest;

class Timeline : public test::TweenTest, public ::testing::WithParamInterface<TimelineRow> {};

TEST_P(Timeline, ValuesAndCallbackOrder) {
    const auto& row = GetParam();
    float v = 0;
    // Captures v by reference, so each entry shows the value at the moment the callback runs.
    // "start@0" therefore means that nothing had been written yet.
    auto at = [&](const char* name) { return [this, name, &v] { log.push_back(name + ("@" + Num(v))); }; };
    Tween t = To<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f, row.duration)
                  .SetLoops(row.loops, row.loopType)
                  .SetEase(row.ease)
                  .SetDelay(row.delay)
                  .SetTimeScale(row.timeScale)
                  .OnStart(at("start"))
                  .OnPlay(at("play"))
                  .OnUpdate(at("update"))
                  .OnComplete(at("complete"))
                  .OnKill(at("kill"));
    // Added separately because the callback needs the handle t itself to ask for the loop count,
    // and t exists only once the chain above has returned.
    t.OnStepComplete(
        [this, &v, t] { log.push_back("step" + std::to_string(t.CompletedLoops()) + "@" + Num(v)); });
    // The two lists run in parallel, one expected text per delta; stopping here keeps the loop
    // from indexing past the shorter one.
    ASSERT_EQ(row.deltas.size(), row.frames.size());
    for (size_t i = 0; i < row.deltas.size(); ++i) {
        Frame(row.deltas[i]);
        std::string got = Take();
        // The value is read after the pass. A frame in which no callback ran gives just "=10" or
        // "=0", as after completion or during the delay.
        got += (got.empty() ? "=" : " =") + Num(v);
        EXPECT_EQ(got, row.frames[i]) << row.name << ", frame " << i + 1;
    }
    EXPECT_TRUE(errors.empty());
}

const float kHitch = 5.0f;  // clamped to 1/3 s; with time scale 3 the pass covers one second

// When a pass crosses a loop end, the step is logged at the end value before the update; at the
// final end the update comes first, then step, complete and kill. In the hitch row the scaled
// times add up to 0.5, 1.5, 1.75, 2.75 and 3 loops, hence 5, 5, 7.5, 7.5 and 10. In the
// several-loops row a hitch takes the tween from 0.5 to 4.5 loops, so four steps fall in one pass.
// The delay row has 0.5625 - 0.5 = 0.0625 s left over, which gives 0.625.
INSTANTIATE_TEST_SUITE_P(
    Tweens, Timeline,
    ::testing::Values(
        TimelineRow{"single",
                    1,
                    1,
                    LoopType::Restart,
                    Ease::Linear,
                    0,
                    1,
                    {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
                    {"start@0 play@0 update@2.5 =2.5", "update@5 =5", "update@7.5 =7.5",
                     "update@10 step1@10 complete@10 kill@10 =10", "=10"}},
        TimelineRow{"restart loops with a hitch",
                    1,
                    3,
                    LoopType::Restart,
                    Ease::Linear,
                    0,
                    3,
                    {1.0f / 6, 1.0f / 3, 1.0f / 12, kHitch, 1.0f / 12},
                    {"start@0 play@0 update@5 =5", "step1@10 update@5 =5", "update@7.5 =7.5",
                     "step2@10 update@7.5 =7.5", "update@10 step3@10 complete@10 kill@10 =10"}},
        TimelineRow{
            "yoyo runs back and ends at the start",
            1,
            2,
            LoopType::Yoyo,
            Ease::Linear,
            0,
            1,
            {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
            {"start@0 play@0 update@2.5 =2.5", "update@5 =5", "update@7.5 =7.5", "step1@10 update@10 =10",
             "update@7.5 =7.5", "update@5 =5", "update@2.5 =2.5", "update@0 step2@0 complete@0 kill@0 =0"}},
        TimelineRow{"yoyo back pass is the eased reversed time",
                    1,
                    2,
                    LoopType::Yoyo,
                    Ease::InQuad,
                    0,
                    1,
                    {0.25f, 0.25f, 0.25f, 0.25f},
                    {"start@0 play@0 update@0.625 =0.625", "update@2.5 =2.5", "update@5.625 =5.625",
                     "step1@10 update@10 =10"}},
        TimelineRow{"incremental",
                    0.5f,
                    3,
                    LoopType::Incremental,
                    Ease::Linear,
                    0,
                    1,
                    {0.25f, 0.3125f, 0.3125f, 0.3125f, 0.3125f},
                    {"start@0 play@0 update@5 =5", "step1@10 update@11.25 =11.25", "update@17.5 =17.5",
                     "step2@20 update@23.75 =23.75", "update@30 step3@30 complete@30 kill@30 =30"}},
        TimelineRow{"several loop ends in one pass",
                    0.25f,
                    -1,
                    LoopType::Restart,
                    Ease::Linear,
                    0,
                    3,
                    {1.0f / 24, kHitch},
                    {"start@0 play@0 update@5 =5", "step1@10 step2@10 step3@10 step4@10 update@5 =5"}},
        TimelineRow{"zero duration",
                    0,
                    2,
                    LoopType::Restart,
                    Ease::Linear,
                    0,
                    1,
                    {0.25f},
                    {"start@0 play@0 step1@10 update@10 step2@10 complete@10 kill@10 =10"}},
        TimelineRow{"endless zero duration completes one loop per pass",
                    0,
                    -1,
                    LoopType::Restart,
                    Ease::Linear,
                    0,
                    1,
                    {0.25f, 0.25f},
                    {"start@0 play@0 step1@10 update@10 =10", "step2@10 update@10 =10"}},
        TimelineRow{"out quad",
                    1,
                    1,
                    LoopType::Restart,
                    Ease::OutQuad,
                    0,
                    1,
                    {0.25f, 0.25f},
                    {"start@0 play@0 update@4.375 =4.375", "update@7.5 =7.5"}},
        TimelineRow{"delay, then start with the leftover",
                    1,
                    1,
                    LoopType::Restart,
                    Ease::Linear,
                    0.5f,
                    1,
                    {0.25f, 0.3125f, 0.25f},
                    {"=0", "start@0 play@0 update@0.625 =0.625", "update@3.125 =3.125"}}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here, so spaces and commas are
        // replaced. Row names must still differ after that. The cast is needed because isalnum is
        // undefined for negative char values.
        for (auto& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(TweenBasics, NewTweensWaitForTheNextPass) {
    float a = 0, b = 0;
    To<float>([&] { return a; }, [&](float x) { a = x; }, 1.0f, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        if (b == 0 && a > 0)
            To<float>([&] { return b; }, [&](float x) { b = x; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    });
    Frame(0.25f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_EQ(b, 0.0f);  // created during the pass
    // The inner tween takes its first step in this pass, so b trails a by one frame: 0.25 while a
    // is at 0.5.
    Frame(0.25f);
    EXPECT_FLOAT_EQ(b, 0.25f);
}

TEST_F(TweenBasics, StartValuesAreReadAtStartNotCreation) {
    float v = 0;
    To<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f);
    v = 4;  // before the start
    // Still inside the 0.25 s delay, so the tween must not write and the outside change to 4
    // survives.
    Frame(0.125f);
    EXPECT_EQ(v, 4.0f);
    v = 6;  // during the delay
    Frame(0.25f);
    // 0.375 s have passed, 0.125 of them after the delay. The start is the 6 set last, so the
    // value is 6 + 4 * 0.125 = 6.5; a start read at creation would have been 0.
    EXPECT_FLOAT_EQ(v, 6.0f + 4.0f * 0.125f);
}

TEST_F(TweenBasics, IntTruncatesTowardZero) {
    int up = 0, down = 0;
    To<int>([&] { return up; }, [&](int x) { up = x; }, 10, 1.0f).SetEase(Ease::Linear);
    To<int>([&] { return down; }, [&](int x) { down = x; }, -10, 1.0f).SetEase(Ease::Linear);
    // The exact values are 2.9 and -2.9. Rounding would give 3 and -3, and flooring would give -3
    // for the second, so both signs are needed to pin down truncation.
    Frame(0.29f);
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, -2);
    // Brings the time to 1.04 s, past the end, where the exact end values must be written.
    Frames(3, 0.25f);
    EXPECT_EQ(up, 10);
    EXPECT_EQ(down, -10);
}

TEST_F(TweenBasics, OtherValueTypes) {
    engine::Vector2 p{0, 0};
    engine::Color c{0, 0, 0, 1};
    engine::Quat q = engine::Quat::Identity();
    To<engine::Vector2>([&] { return p; }, [&](engine::Vector2 x) { p = x; }, {4, -2}, 1.0f).SetEase(Ease::Linear);
    To<engine::Color>([&] { return c; }, [&](engine::Color x) { c = x; }, {1, 0.5f, 0, 0}, 1.0f)
        .SetEase(Ease::Linear);
    To<engine::Quat>([&] { return q; }, [&](engine::Quat x) { q = x; }, engine::Quat::Euler(0, 0, 90), 1.0f)
        .SetEase(Ease::Linear);
    // A quarter of the way on every component. The colour's alpha falls from 1 to 0.75 while red
    // and green rise, so the channels are seen to move independently.
    Frame(0.25f);
    EXPECT_EQ(p, engine::Vector2(1, -0.5f));
    EXPECT_EQ(c, engine::Color(0.25f, 0.125f, 0, 0.75f));
    // The angle goes through a quaternion and back, hence a tolerance instead of an exact
    // comparison: 90 * 0.25 = 22.5.
    EXPECT_NEAR(q.EulerAngles().z, 22.5f, 1e-3f);
}

TEST_F(TweenBasics, FromRelativeSpeedBasedSnapping) {
    float a = 5, b = 5, c = 5, d = 0, e = 0;
    // Takes the tween by value. A Tween is a handle, so setting the ease on a copy changes the
    // running tween.
    auto linear = [](Tween t) { t.SetEase(Ease::Linear); };
    // From(): jumps to the given end now and plays back to the current value.
    Tween ta = To<float>([&] { return a; }, [&](float x) { a = x; }, 10.0f, 1.0f).From();
    EXPECT_EQ(a, 10.0f);
    // From(value): jumps to the value, plays to the end.
    Tween tb = To<float>([&] { return b; }, [&](float x) { b = x; }, 10.0f, 1.0f).From(2.0f);
    EXPECT_EQ(b, 2.0f);
    // Relative: end = start + given, start read at start.
    Tween tc = To<float>([&] { return c; }, [&](float x) { c = x; }, 3.0f, 1.0f).SetRelative();
    // Changed after the tween was set up but before its first pass, so the end is 6 + 3 = 9 and
    // not 5 + 3 = 8.
    c = 6;
    // Speed-based: 10 units at 5 per second take 2 seconds.
    Tween td = To<float>([&] { return d; }, [&](float x) { d = x; }, 10.0f, 5.0f).SetSpeedBased();
    Tween te = To<float>([&] { return e; }, [&](float x) { e = x; }, 10.0f, 1.0f).SetSnapping();
    // Applied before the first frame, so all five run linearly from their start.
    for (Tween t : {ta, tb, tc, td, te}) linear(t);
    Frame(0.25f);
    // a runs from 10 back to the 5 it held at creation, which gives 8.75 here. b ignores its old 5
    // and runs from 2 to 10, which gives 4.
    EXPECT_FLOAT_EQ(a, 10.0f - 5.0f * 0.25f);
    EXPECT_FLOAT_EQ(b, 2.0f + 8.0f * 0.25f);
    EXPECT_FLOAT_EQ(c, 6.0f + 3.0f * 0.25f);
    EXPECT_FLOAT_EQ(d, 10.0f * 0.125f);
    // The 5 passed at creation was a speed. Once the tween has started, Duration() reports the
    // seconds worked out from it.
    EXPECT_FLOAT_EQ(td.Duration(), 2.0f);
    EXPECT_EQ(e, 2.0f);  // 2.5 rounded to even
    // 1.25 s in all: past the end for the one-second tweens, but only 0.625 of the way for d,
    // which takes 2 s and stands at 6.25.
    Frames(4, 0.25f);
    EXPECT_EQ(a, 5.0f);
    EXPECT_EQ(b, 10.0f);
    EXPECT_EQ(c, 9.0f);
    EXPECT_FLOAT_EQ(d, 6.25f);
}

}  // namespace
