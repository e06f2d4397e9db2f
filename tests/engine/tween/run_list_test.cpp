// A tween stepped from the run arrays against its twin that is touched
// through its handle before every pass, so the pass walks its record instead:
// values, callbacks and answers must not tell them apart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/core/object.h"
#include "tests/engine/tween/tween_fixture.h"

namespace {

using namespace engine::tween;

struct Dummy : engine::Object {};

// One tween with everything it writes to. The setter and callbacks keep a pointer to this object,
// so it must not move or be copied once Build has run. Each twin has its own target, so killing by
// target or destroying it touches one twin at a time.
struct Twin {
    float value = 0;
    std::vector<std::string> log;
    Tweener<float> tween;
    std::shared_ptr<Dummy> target = std::make_shared<Dummy>();
};

// One way of setting up and disturbing a tween. Setup runs on both twins before the first frame;
// an action runs on both just before the pass of its frame.
struct Case {
    const char* name;
    std::function<void(Tweener<float>&, Twin&)> setup;
    std::vector<std::pair<int, std::function<void(Twin&)>>> actions;  // at frame
    bool throwAbove5 = false;
    bool killSelfAbove5 = false;
};

std::string Text(float v) {
    return std::to_string(v);
}

// A custom ease with visible jumps: 0.6 × 4 = 2.4 is cut to 2 and gives 0.5, while 1 still gives
// exactly 1.
float QuarterSteps(float t) {
    return static_cast<float>(static_cast<int>(t * 4)) / 4.0f;
}

class RunListTest : public test::TweenTest, public ::testing::WithParamInterface<Case> {
protected:
    void Build(Twin& w, const Case& c) {
        Twin* p = &w;
        const bool throws = c.throwAbove5, killsSelf = c.killSelfAbove5;
        w.tween = To<float>([p] { return p->value; },
                            [p, throws, killsSelf](float x) {
                                // Stored before the throw or the kill, so the value that caused it
                                // stays visible and can be compared between the twins.
                                p->value = x;
                                if (throws && x > 5) throw engine::InvalidOperationException("too far");
                                // Kills the tween from inside its own setter, while the pass is
                                // still working on it. The handle is already set by then, because
                                // Build assigns it before any frame runs.
                                if (killsSelf && x > 5) p->tween.Kill();
                            },
                            10, 1)
                      .OnUpdate([p] { p->log.push_back("update@" + Num(p->value)); })
                      .OnStepComplete([p] { p->log.push_back("step"); })
                      .OnComplete([p] { p->log.push_back("complete"); })
                      .OnKill([p] { p->log.push_back("kill"); });
        // Runs after the handle is stored and the callbacks are attached, so a setup can change
        // the tween and also use the twin's target.
        c.setup(w.tween, w);
    }
};

TEST_P(RunListTest, ArraysStepAsTheRecordWalks) {
    const Case& c = GetParam();
    Twin fast, walked;
    Build(fast, c);
    Build(walked, c);
    // 150 frames of 11 to 27 ms add up to about 2.85 s: enough for two one-second loops to finish,
    // while three loops are still in their last one at the end.
    for (int frame = 0; frame < 150; ++frame) {
        for (auto& [at, action] : c.actions)
            if (at == frame) {
                action(fast);
                action(walked);
            }
        // Any control disarms; this one changes nothing.
        walked.tween.SetTimeScale(walked.tween.TimeScale());
        // The uneven step repeats every five frames, so loop ends fall at varying points within a
        // frame instead of always on its edge.
        Frame(0.011f + 0.004f * static_cast<float>(frame % 5));
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Compared exactly, not within a tolerance: both ways of stepping must give the same
        // float, or small differences would build up unseen.
        ASSERT_EQ(fast.value, walked.value);
        ASSERT_EQ(fast.log, walked.log);
        ASSERT_EQ(fast.tween.IsActive(), walked.tween.IsActive());
        ASSERT_EQ(fast.tween.IsPlaying(), walked.tween.IsPlaying());
        ASSERT_EQ(fast.tween.Elapsed(), walked.tween.Elapsed());
        ASSERT_EQ(fast.tween.Progress(), walked.tween.Progress());
        ASSERT_EQ(fast.tween.CompletedLoops(), walked.tween.CompletedLoops());
    }
    // Two twins that never ran would agree on everything, so the log must also hold something.
    EXPECT_FALSE(fast.log.empty());
}

// Turns a control on a plain handle into an action on a twin. The function works on a copy of the
// handle, which still reaches the same tween.
auto Do(std::function<void(Tween&)> f) {
    return [f](Twin& w) {
        Tween t = w.tween;
        f(t);
    };
}

const Case kCases[] = {
    {"restart_loops", [](Tweener<float>& t, Twin&) { t.SetLoops(3).SetEase(Ease::Linear); }, {}},
    {"endless_yoyo_out_back", [](Tweener<float>& t, Twin&) { t.SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBack); },
     {}},
    {"incremental_snapped", [](Tweener<float>& t, Twin&) { t.SetLoops(3, LoopType::Incremental).SetSnapping(); },
     {}},
    {"custom_ease_and_delay", [](Tweener<float>& t, Twin&) { t.SetEase(&QuarterSteps).SetDelay(0.3f); }, {}},
    {"relative_from", [](Tweener<float>& t, Twin&) { t.SetRelative().From(2.0f).SetEase(Ease::InOutBounce); }, {}},
    {"unscaled_under_slow_time",
     [](Tweener<float>& t, Twin&) {
         // Setup runs once for each twin, so this global is set twice to the same value. The tween
         // itself uses unscaled time and should not slow down.
         engine::Time::SetTimeScale(0.5f);
         t.SetUpdate(true).SetLoops(2, LoopType::Yoyo);
     },
     {}},
    {"late_pass_twice_as_fast", [](Tweener<float>& t, Twin&) { t.SetUpdate(UpdateType::Late).SetTimeScale(2); },
     {}},
    {"moved_to_late_while_running", [](Tweener<float>& t, Twin&) { t.SetLoops(2); },
     {{20, Do([](Tween& t) { t.SetUpdate(UpdateType::Late); })}}},
    {"pause_then_play", [](Tweener<float>& t, Twin&) { t.SetLoops(2); },
     {{15, Do([](Tween& t) { t.Pause(); })}, {30, Do([](Tween& t) { t.Play(); })}}},
    {"goto_and_restart", [](Tweener<float>& t, Twin&) { t.SetLoops(3, LoopType::Yoyo); },
     {{20, Do([](Tween& t) { t.Goto(1.4f, true); })}, {50, Do([](Tween& t) { t.Restart(); })}}},
    {"time_scale_changed_mid_loop", [](Tweener<float>& t, Twin&) { t.SetLoops(-1); },
     {{25, Do([](Tween& t) { t.SetTimeScale(0.3f); })}}},
    {"global_time_scale_changed", [](Tweener<float>& t, Twin&) { t.SetLoops(-1); },
     {{25, [](Twin&) { Settings::timeScale = 1.5f; }}}},
    {"complete_mid_loop", [](Tweener<float>& t, Twin&) { t.SetLoops(3); },
     {{40, Do([](Tween& t) { t.Complete(); })}}},
    {"killed_by_target", [](Tweener<float>& t, Twin& w) { t.SetLoops(-1).SetTarget(*w.target); },
     {{30, [](Twin& w) { Kill(*w.target); }}}},
    {"target_destroyed", [](Tweener<float>& t, Twin& w) { t.SetLoops(-1).SetTarget(*w.target); },
     {{30, [](Twin& w) { w.target->MarkDestroyed(); }}}},
    {"setter_throws", [](Tweener<float>& t, Twin&) { t.SetEase(Ease::Linear); }, {}, true},
    {"setter_kills_its_tween", [](Tweener<float>& t, Twin&) { t.SetEase(Ease::Linear); }, {}, false, true},
    {"on_update_replaced", [](Tweener<float>& t, Twin&) { t.SetLoops(2); },
     {{20, [](Twin& w) {
          // Swaps the callback in mid-run. The different prefix shows from which frame the new one
          // is used, and both twins must switch in the same frame.
          Twin* p = &w;
          w.tween.OnUpdate([p] { p->log.push_back("other@" + Text(p->value)); });
      }}}},
};

INSTANTIATE_TEST_SUITE_P(Tweens, RunListTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tweens made and killed by running ones while a pass walks the arrays.
class RunArraysTest : public test::TweenTest {};

TEST_F(RunArraysTest, SurviveTweensMadeAndKilledMidPass) {
    // Sized up front for all forty tweens, because they hold pointers into it and a growing vector
    // would leave those dangling. The first 20 slots belong to the endless tweens, the last 20 to
    // those made later.
    std::vector<float> values(40);
    std::vector<Tween> made;
    for (int i = 0; i < 20; ++i) {
        float* v = &values[i];
        To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1, 0.5f + 0.05f * static_cast<float>(i))
            .SetLoops(-1, LoopType::Yoyo)
            .OnStepComplete([&, i] {
                // The size serves as the next free slot: with 3 already made, the new tween writes
                // to values[23]. The limit of 20 keeps the index within the 40 values.
                if (made.size() < 20) {
                    float* w = &values[20 + made.size()];
                    made.push_back(To<float>([w] { return *w; }, [w](float x) { *w = x; }, 1, 0.3f));
                }
                // Tweens 0, 3, 6 and so on kill the first made tween during the pass, and do so
                // again at every later step, when the handle may long be dead.
                if (i % 3 == 0 && !made.empty()) made.front().Kill();
            });
    }
    // About 3.3 s. The endless tweens last 0.5 to 1.45 s per loop, which gives more than enough
    // steps to make all twenty and let the 0.3 s tweens finish.
    Frames(200, 1.0f / 60.0f);
    EXPECT_EQ(made.size(), 20u);
    EXPECT_EQ(PlayingCount(), 20);  // the made ones are done or killed
    for (int i = 0; i < 20; ++i) {
        EXPECT_GE(values[i], 0.0f);
        EXPECT_LE(values[i], 1.0f);
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
