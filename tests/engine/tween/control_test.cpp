// Complete, kill, pause and play; unscaled time; safe mode and exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/object.h"
#include "tests/engine/tween/tween_fixture.h"

namespace {

using namespace engine::tween;

struct Dummy : engine::Object {};

// Each test starts tweens through the fixture, steps time with Frame and compares the text from
// Take, which also empties the log, so a check sees only what happened since the previous one.
class ControlTest : public test::TweenTest {
protected:
    // The lambda keeps the bare pointer, not a copy of the text, so name has to outlive the
    // action; the string literals passed in these tests do.
    engine::Action<> Mark(const char* name) {
        return engine::Action<>([this, name] { log.push_back(name); });
    }
    // Builds a tween that reports each stage of its life under one name. It is linear so that
    // expected values can be worked out by hand: 0.25 s of a 1 s tween to 10 gives 2.5. The value
    // is captured by reference and must stay alive as long as the tween can still run.
    Tween Logged(float& value, float end, float duration, const char* name) {
        std::string n = name;
        return To<float>([&value] { return value; }, [&value](float x) { value = x; }, end, duration)
            .SetEase(Ease::Linear)
            .OnStart([this, n] { log.push_back(n + ":start"); })
            .OnUpdate([this, n, &value] { log.push_back(n + ":update@" + Num(value)); })
            .OnStepComplete([this, n] { log.push_back(n + ":step"); })
            .OnComplete([this, n] { log.push_back(n + ":complete"); })
            .OnKill([this, n] { log.push_back(n + ":kill"); });
    }
};

TEST_F(ControlTest, CompleteKillAndEndless) {
    float a = 0, b = 0, c = 0, d = 0;
    Tween ta = Logged(a, 10, 1, "a").SetLoops(2, LoopType::Yoyo);
    Tween tb = Logged(b, 10, 1, "b");
    Tween tc = Logged(c, 10, 1, "c").SetLoops(-1);
    Tween td = Logged(d, 10, 1, "d");
    // Brings all four tweens to 2.5, a quarter of the way. Their start and update entries are then
    // dropped, leaving the log to the calls below.
    Frame(0.25f);
    Take();
    ta.Complete(true);  // jumps to the end of the last loop: the start, for two yoyo loops
    EXPECT_EQ(Take(), "a:update@0 a:step a:complete a:kill");
    EXPECT_EQ(a, 0.0f);
    // With false the tween still jumps to 10 and is killed, but no callback runs, not even OnKill.
    tb.Complete(false);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(b, 10.0f);
    EXPECT_FALSE(tb.IsActive());
    tc.Complete();  // endless: nothing
    EXPECT_TRUE(tc.IsActive());
    EXPECT_EQ(Take(), "");
    tc.Kill(true);  // endless: killed without completing
    EXPECT_EQ(Take(), "c:kill");
    EXPECT_FLOAT_EQ(c, 2.5f);
    // A finite tween killed with true completes first: it moves to 10 and reports update, step and
    // complete before the kill.
    td.Kill(true);
    EXPECT_EQ(Take(), "d:update@10 d:step d:complete d:kill");
    // Killed handles stay dead: no callbacks, no logs, zero answers.
    for (Tween t : {ta, tb, tc, td}) {
        t.Complete();
        t.Play();
        t.Restart();
        EXPECT_FALSE(t.IsActive());
        EXPECT_FALSE(t.IsPlaying());
        EXPECT_EQ(t.Elapsed(), 0.0f);
    }
    Frame(0.25f);
    EXPECT_EQ(Take(), "");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ControlTest, KillWithoutCompletionRunsOnlyOnKill) {
    float a = 0;
    Tween t = Logged(a, 10, 1, "a");
    Frame(0.25f);
    Take();
    // Without an argument Kill leaves the value where the last frame put it, at 2.5, and reports
    // neither step nor complete.
    t.Kill();
    EXPECT_EQ(Take(), "a:kill");
    EXPECT_FLOAT_EQ(a, 2.5f);
}

TEST_F(ControlTest, SequenceCompleteRunsWhatWasAheadInTimeOrder) {
    float a = 0, b = 0;
    Sequence s = NewSequence()
                     .SetEase(Ease::Linear)
                     .OnUpdate(Mark("seq:update"))
                     .OnStepComplete(Mark("seq:step"))
                     .OnComplete(Mark("seq:complete"))
                     .OnKill(Mark("seq:kill"));
    Tween ta =
        To<float>([&] { return a; }, [&](float x) { a = x; }, 1.0f, 1.0f).OnComplete(Mark("A:complete"));
    Tween tb = To<float>([&] { return b; }, [&](float x) { b = x; }, 1.0f, 1.0f)
                   .OnStart(Mark("B:start"))
                   .OnComplete(Mark("B:complete"));
    Sequence inner = NewSequence()
                         .AppendInterval(0.25f)
                         .AppendCallback(Mark("inner:cb"))
                         .OnComplete(Mark("inner:complete"));
    // Placed out of time order on purpose: "early" is added fourth but lies at 0.1. A fills 0 to
    // 1, B 1 to 2, and the inner sequence 1 to 1.25 with its callback at its very end.
    s.Append(ta)
        .InsertCallback(1.5f, Mark("cb"))
        .Insert(1.0f, tb)
        .InsertCallback(0.1f, Mark("early"))
        .Insert(1.0f, inner);
    Frame(0.25f);
    EXPECT_EQ(Take(), "early seq:update");
    s.Complete(true);
    // After the sequence's own update, entries follow the time at which each item is finished: A
    // at 1, inner at 1.25, cb at 1.5, B at 2. B begins at 1, yet its start is logged only together
    // with its completion, after cb. "early" is absent because the first frame already ran it.
    EXPECT_EQ(
        Take(),
        "seq:update A:complete inner:cb inner:complete cb B:start B:complete seq:step seq:complete seq:kill");
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(ControlTest, PauseAllChangesOnlyPlayingAndTheCallerResumesThatSet) {
    float v[4] = {};
    auto make = [&](int i) {
        return To<float>([&v, i] { return v[i]; }, [&v, i](float x) { v[i] = x; }, 1.0f, 1.0f);
    };
    Tween playing = make(0);
    // Paused before the global call, so it must be neither counted by PauseAll nor resumed with
    // the others.
    Tween prePaused = make(1).Pause();
    Tween unscaled = make(2).SetUpdate(UpdateType::Normal, true);
    Sequence seq = NewSequence().Append(make(3));
    Tween call = DelayedCall(5, Mark("call"));
    float w = 0;
    // With zero duration it completes in the first frame, and with auto-kill off it stays alive.
    // PauseAll must still skip it, as it is not playing.
    To<float>([&] { return w; }, [&](float x) { w = x; }, 1.0f, 0.0f).SetAutoKill(false);
    Frame(0.25f);  // `done` completes and stays
    auto before = PausedTweens();
    // Four are playing: the plain tween, the unscaled one, the sequence and the delayed call. The
    // tween nested in the sequence is not counted on its own.
    EXPECT_EQ(PauseAll(), 4);
    auto after = PausedTweens();
    EXPECT_EQ(after.size(), 5u);
    EXPECT_EQ(PlayingCount(), 0);
    // The tweens paused by this call are those in the second list but not in the first: 5 minus
    // prePaused leaves 4. Handles compare equal when they mean the same tween, which is what makes
    // the search work.
    std::vector<Tween> ours;
    for (auto& t : after)
        if (std::find(before.begin(), before.end(), t) == before.end()) ours.push_back(t);
    EXPECT_EQ(ours.size(), 4u);
    EXPECT_EQ(std::count(ours.begin(), ours.end(), prePaused), 0);
    for (auto& t : ours) t.Play();
    EXPECT_TRUE(playing.IsPlaying() && unscaled.IsPlaying() && seq.IsPlaying() && call.IsPlaying());
    EXPECT_FALSE(prePaused.IsPlaying());
    EXPECT_EQ(PlayingCount(), 4);
    // Only prePaused is still paused, so PlayAll changes one tween; the return value counts
    // changes, not all tweens that play.
    EXPECT_EQ(PlayAll(), 1);
}

TEST_F(ControlTest, PlayAndPauseCallbacksAndIdsAndTargets) {
    float a = 0, b = 0;
    auto owner = std::make_shared<Dummy>();
    Tween t =
        Logged(a, 10, 1, "a").OnPlay(Mark("a:play")).OnPause(Mark("a:pause")).SetId("walk").SetTarget(*owner);
    Logged(b, 10, 1, "u").SetId(7);
    EXPECT_TRUE(IsTweening("walk"));
    EXPECT_TRUE(IsTweening(*owner));
    EXPECT_TRUE(IsTweening(7));
    EXPECT_FALSE(IsTweening(8));
    // A std::string and a literal find the same id. The second call returns 0 because the tween is
    // already paused, and OnPause is logged once.
    EXPECT_EQ(Pause(std::string("walk")), 1);
    EXPECT_EQ(Pause("walk"), 0);
    EXPECT_EQ(Take(), "a:pause");
    Frame(0.25f);
    EXPECT_EQ(Take(), "u:start u:update@2.5");
    EXPECT_EQ(Play(*owner), 1);
    EXPECT_EQ(Take(), "");  // not started yet: OnPlay comes with the start
    Frame(0.25f);
    // The paused frame did not count for "a", which starts now and reaches 2.5 while "u" is at 5.
    // OnPlay follows OnStart.
    EXPECT_EQ(Take(), "a:start a:play a:update@2.5 u:update@5");
    // Once the tween has started, pausing and playing report at once, without waiting for a frame.
    t.TogglePause();
    t.TogglePause();
    EXPECT_EQ(Take(), "a:pause a:play");
    EXPECT_EQ(Kill(7), 1);
    EXPECT_EQ(Kill(*owner), 1);
    EXPECT_EQ(Take(), "u:kill a:kill");
    EXPECT_FALSE(IsTweening("walk"));
}

TEST_F(ControlTest, UnscaledTimeAtTimeScaleZero) {
    float scaled = 0, unscaled = 0, fixed = 0;
    To<float>([&] { return scaled; }, [&](float x) { scaled = x; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    To<float>([&] { return unscaled; }, [&](float x) { unscaled = x; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetUpdate(UpdateType::Late, true);
    To<float>([&] { return fixed; }, [&](float x) { fixed = x; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetUpdate(UpdateType::Fixed);
    DelayedCall(0.5f, Mark("call"), true);
    engine::Time::SetTimeScale(0);
    // Half a second of unscaled time: the late tween gets halfway and the unscaled 0.5 s call
    // comes due, while the scaled one stands still.
    Frames(2, 0.25f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(fixed, 0.0f);  // no fixed steps at time scale 0
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    EXPECT_EQ(Take(), "call");
    engine::Time::SetTimeScale(1);
    Settings::timeScale = 0.5f;
    Frame(0.1f);  // five fixed steps of 0.02, each scaled by the global tween scale
    EXPECT_FLOAT_EQ(fixed, 0.05f);
    // The normal pass takes the 0.1 s in one step, and 0.1 × 0.5 gives the same 0.05 as the fixed
    // steps.
    EXPECT_FLOAT_EQ(scaled, 0.05f);
}

TEST_F(ControlTest, SafeModeTargetDestroyedMidTween) {
    float a = 0, b = 0;
    auto owner = std::make_shared<Dummy>();
    Tween t = Logged(a, 10, 1, "a").SetTarget(*owner);
    // The nested tween shares the target, so destroying it must end the sequence around it as
    // well.
    Sequence s = NewSequence().Append(Logged(b, 10, 1, "b").SetTarget(*owner)).OnKill(Mark("seq:kill"));
    Frame(0.25f);
    Take();
    owner->MarkDestroyed();
    Frame(0.25f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(Take(), "");  // no callbacks, OnKill included
    // The setter is not called again once the target is destroyed: the value stays at 2.5 from the
    // frame before.
    EXPECT_FLOAT_EQ(a, 2.5f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ControlTest, ExceptionsKillTheTween) {
    float a = 0, b = 0;
    // A null reference thrown by the setter ends the tween without an error entry; any error
    // counted below comes from the other tween.
    Tween nullRef =
        To<float>([&] { return a; }, [](float) { throw engine::NullReferenceException("gone"); }, 1, 1)
            .OnKill(Mark("nullRef:kill"));
    Tween other = To<float>([&] { return b; }, [&](float x) { b = x; }, 1, 1)
                      .OnUpdate([] { throw engine::InvalidOperationException("bad state"); })
                      .OnKill(Mark("other:kill"));
    Frame(0.25f);
    EXPECT_FALSE(nullRef.IsActive());
    EXPECT_FALSE(other.IsActive());
    // Neither OnKill runs when an exception ends the tween, whether it came from the setter or
    // from a callback.
    EXPECT_EQ(Take(), "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("InvalidOperationException: bad state"), std::string::npos);
    // At this level the next exception is not reported, so the count stays at 1.
    Settings::logLevel = LogLevel::Silent;
    To<float>([&] { return b; }, [&](float) { throw engine::InvalidOperationException("quiet"); }, 1, 1);
    Frame(0.25f);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ControlTest, RestartAndGotoWithAutoKillOff) {
    float a = 0;
    Tween t = Logged(a, 10, 1, "a").SetAutoKill(false);
    Frames(4, 0.25f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    Take();
    // Goto moves the value at once but does not resume a completed tween, so the frame after it
    // leaves 5 unchanged.
    t.Goto(0.5f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_FALSE(t.IsPlaying());
    Frame(0.25f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    t.Restart();
    EXPECT_EQ(a, 0.0f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(a, 2.5f);
    // One entry for the Goto, the Restart and the frame together: the two calls log nothing here,
    // and OnStart does not run a second time.
    EXPECT_EQ(Take(), "a:update@2.5");
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.25f);
    EXPECT_FLOAT_EQ(t.Progress(), 0.25f);
}

}  // namespace
