// Sequences: placement, nested completions and inserted callbacks.
#include <gtest/gtest.h>

#include "tests/engine/tween/tween_fixture.h"

namespace {

using namespace engine::tween;

class SequenceTest : public test::TweenTest {
protected:
    // A linear 0 -> 1 tween of `value` that logs its start and completion.
    Tween Child(const char* name, float& value, float duration) {
        // The start value comes from the getter and is 0 for a fresh variable. Both value and name
        // are kept by reference or pointer and have to outlive the tween.
        return To<float>([&value] { return value; }, [&value](float x) { value = x; }, 1.0f, duration)
            .SetEase(Ease::Linear)
            .OnStart([this, name] { log.push_back(std::string(name) + ":start"); })
            .OnComplete([this, name] { log.push_back(std::string(name) + ":complete"); });
    }
    engine::Action<> Mark(const char* name) {
        return engine::Action<>([this, name] { log.push_back(name); });
    }
    // Adds the sequence's own entries, so a test can see where they fall among those of its
    // children.
    Sequence Logged(Sequence s) {
        return s.SetEase(Ease::Linear)
            .OnStart(Mark("seq:start"))
            .OnStepComplete(Mark("seq:step"))
            .OnComplete(Mark("seq:complete"))
            .OnKill(Mark("seq:kill"));
    }
};

TEST_F(SequenceTest, PlacementAndEverythingPassedInOnePass) {
    float a = 0, b = 0, c = 0;
    Sequence s = Logged(NewSequence());
    // A covers 0 to 1, cb sits at 1, B covers 1 to 2, and Join starts C together with B, so it
    // ends at 1.5. "ins" goes to an absolute time, and the last interval extends the end to 2.5.
    s.Append(Child("A", a, 1.0f))
        .AppendCallback(Mark("cb"))
        .Append(Child("B", b, 1.0f))
        .Join(Child("C", c, 0.5f))
        .InsertCallback(0.5f, Mark("ins"))
        .AppendInterval(0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    s.SetTimeScale(10.0f);  // 0.25 s of frame time covers the whole timeline
    Frame(0.25f);
    // Even in a single pass the entries keep timeline order: C completes at 1.5, ahead of B at 2,
    // though B was added first.
    EXPECT_EQ(
        Take(),
        "seq:start A:start ins A:complete cb B:start C:start C:complete B:complete seq:step seq:complete "
        "seq:kill");
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, PrependInsertAndIntervalsShiftTheTimeline) {
    float a = 0, b = 0, c = 0;
    Sequence s = Logged(NewSequence());
    // Each prepend pushes back what is already there: A moves from 0 to 0.5, then to 1. Insert
    // comes last and takes 0.25 as a time on the shifted timeline; inserted any earlier, C would
    // have been moved too.
    s.Append(Child("A", a, 1.0f))
        .PrependInterval(0.5f)
        .Prepend(Child("B", b, 0.5f))
        .Insert(0.25f, Child("C", c, 0.25f));
    // B [0, 0.5], C [0.25, 0.5], interval [0.5, 1], A [1, 2]
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
    Frame(0.25f);
    // C starts in the frame that lands exactly on its position, with its value still 0.
    EXPECT_EQ(Take(), "seq:start B:start C:start");
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(c, 0.0f);
    Frame(0.25f);
    EXPECT_EQ(Take(), "B:complete C:complete");
    // At 0.75 the playhead is inside the interval, where nothing may happen.
    Frame(0.25f);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(a, 0.0f);
    Frame(0.25f);
    EXPECT_EQ(Take(), "A:start");
    Frames(4, 0.25f);
    EXPECT_EQ(Take(), "A:complete seq:step seq:complete seq:kill");
}

// One expected log text per frame; the number of entries also decides how many frames the test
// runs.
struct LoopRow {
    const char* name;
    LoopType type;
    std::vector<std::string> frames;
};

class SequenceLoops : public SequenceTest, public ::testing::WithParamInterface<LoopRow> {};

// Callbacks at 0, 0.5 and 1 over two loops of a one-second sequence, 0.25 s per frame.
TEST_P(SequenceLoops, InsertedCallbacksForwardAndBack) {
    Sequence s = NewSequence()
                     .SetEase(Ease::Linear)
                     .SetLoops(2, GetParam().type)
                     .OnStepComplete(Mark("step"))
                     .OnComplete(Mark("complete"));
    // The interval makes the sequence one second long, so the callback appended last lands at 1,
    // while the inserted one goes back to 0.5 without extending anything.
    s.InsertCallback(0, Mark("c0"))
        .AppendInterval(1)
        .InsertCallback(0.5f, Mark("c5"))
        .AppendCallback(Mark("c1"));
    for (size_t i = 0; i < GetParam().frames.size(); ++i) {
        Frame(0.25f);
        EXPECT_EQ(Take(), GetParam().frames[i]) << "frame " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SequenceLoops,
    ::testing::Values(
        LoopRow{"Yoyo", LoopType::Yoyo, {"c0", "c5", "", "c1 step", "", "c5", "", "c0 step complete"}},
        LoopRow{
            "Restart", LoopType::Restart, {"c0", "c5", "", "c1 step c0", "", "c5", "", "c1 step complete"}},
        LoopRow{"IncrementalActsAsRestart",
                LoopType::Incremental,
                {"c0", "c5", "", "c1 step c0", "", "c5", "", "c1 step complete"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceTest, RestartLoopsRewindAndReuseStartValues) {
    float a = 0;
    Sequence s = NewSequence().SetEase(Ease::Linear).SetLoops(2);
    s.Append(Child("A", a, 0.5f)).AppendInterval(0.5f);
    Frames(2, 0.25f);
    EXPECT_EQ(a, 1.0f);
    a = 7;  // a later loop reuses the start value read the first time
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(Take(), "A:start A:complete");
    // The rewind at 1 s puts back the 0 read in the first loop and discards the 7. OnStart is not
    // logged again for the second loop.
    EXPECT_EQ(a, 0.0f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(SequenceTest, NestedLoopsCountAndEndlessNestedPlaysOnce) {
    float a = 0, b = 0;
    Sequence s = NewSequence().SetEase(Ease::Linear).SetLoops(-1);
    s.Append(Child("A", a, 0.25f).SetLoops(4, LoopType::Yoyo));
    s.Append(Child("B", b, 0.25f).SetLoops(-1));
    EXPECT_EQ(errors.size(), 1u);  // the endless nested tween
    // Four loops of A take 1 s, and the endless B is cut down to a single 0.25 s loop.
    EXPECT_FLOAT_EQ(s.Duration(false), 1.25f);
    Frames(2, 0.25f);
    EXPECT_EQ(a, 0.0f);  // two yoyo loops: back at the start
    Frames(2, 0.25f);
    EXPECT_EQ(a, 0.0f);
    Frame(0.125f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    Frame(0.125f);  // the loop ends exactly: the next one starts in the same pass
    // A reports completion once, after its fourth loop, not after each one.
    EXPECT_EQ(Take(), "A:start A:complete B:start B:complete");
    Frame(0.125f);
    EXPECT_EQ(Take(), "");  // second loop: A is running again
    EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(SequenceTest, LockedOnceStartedAndNestedTweensAreNotControlledDirectly) {
    float a = 0, b = 0;
    Tween child = Child("A", a, 1.0f);
    Sequence s = NewSequence().Append(child);
    Frame(0.25f);
    // Rejected with an error because the sequence has already run a frame; the duration stays at
    // 1.
    s.Append(Child("B", b, 1.0f));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    // Pausing and killing a nested tween are both refused, each with its own error, which brings
    // the count to 3.
    child.Pause();
    child.Kill();
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_TRUE(child.IsActive());
    // A tween started by a sequence callback is not part of it.
    float c = 0;
    // The frame must run before t is killed, since only then does the callback create C. C still
    // advances afterwards, whereas killing s takes its child along.
    Sequence t = NewSequence().AppendCallback([&] { Child("C", c, 1.0f); });
    Frame(0.25f);
    t.Kill();
    s.Kill();
    EXPECT_FALSE(child.IsActive());
    Frame(0.25f);
    EXPECT_GT(c, 0.0f);
}

TEST_F(SequenceTest, SequenceEaseMapsTheWholeTimeline) {
    float a = 0, b = 0;
    Sequence s = NewSequence().SetEase(Ease::InQuad);
    s.Append(Child("A", a, 0.5f)).Append(Child("B", b, 0.5f));
    Frame(0.25f);  // playhead 0.25^2 = 0.0625
    // A lasts 0.5 s, so the eased playhead of 0.0625 is 0.125 of the way through it.
    EXPECT_FLOAT_EQ(a, 0.125f);
    Frame(0.25f);  // 0.25
    EXPECT_FLOAT_EQ(a, 0.5f);
    Frame(0.25f);  // 0.5625
    // B begins at 0.5: (0.5625 - 0.5) / 0.5 = 0.125.
    EXPECT_FLOAT_EQ(b, 0.125f);
}

TEST_F(SequenceTest, AnUneasedSequenceKeepsItsTimesInSecondsWhateverTheDefaultEase) {
    float a = 0;
    // No ease is set here, and that is the point: an eased playhead would move the times checked
    // below.
    Sequence s = NewSequence();
    s.Append(Child("A", a, 1.5f)).InsertCallback(1.0f, Mark("at1"));
    Frames(25, 0.02f);
    // 25 frames make 0.5 s, a third of the 1.5 s tween. The tolerance allows for rounding in the
    // summed steps.
    EXPECT_NEAR(a, 1.0f / 3.0f, 1e-4f);
    // 49 frames reach 0.98 s, just short of the callback at 1; two more reach 1.02 and run it.
    Frames(24, 0.02f);
    EXPECT_EQ(Take(), "A:start");
    Frames(2, 0.02f);
    EXPECT_EQ(Take(), "at1");
}

}  // namespace
