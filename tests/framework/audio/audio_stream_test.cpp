/*
 * Follows single sounds from start to end: callback order, sequences with pauses, repeats,
 * pausing, volume fades and reported times. The helpers watch the first stream of the FX group,
 * which a test's first request creates and later ones reuse once it is idle. Time moves by Step
 * and RunFor in fixed frames, so most checks sit some way off the moment a clip starts or ends.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/time/time.h"
#include "tests/framework/audio/audio_fixture.h"

namespace audiotest {
namespace {

using engine::LogType;

class AudioStreamTest : public AudioTest {
protected:
    // The clip the FX group's first stream plays now ("" when silent).
    std::string Current() {
        // The group has no streams until a first sound is started.
        if (Fx().Elements().empty()) return "";
        auto& s = *Fx().Elements()[0];
        // In a pause between clips the source is not playing, so a sequence reads as silent there.
        return s.Source()->IsPlaying() ? s.GetClipName() : "";
    }

    // Clip starts on the FX group's first source over `seconds` of 0.05 s frames.
    int CountStarts(float seconds) {
        int starts = 0;
        std::string lastName;
        float lastPos = 0;
        bool wasPlaying = false;
        for (float t = 0; t < seconds; t += 0.05f) {
            // Element 0 is read unchecked, so a sound must have been started before. Sampling
            // comes ahead of the step, which is how a clip already playing at the call counts as
            // the first start.
            auto& src = *Fx().Elements()[0]->Source();
            const bool playing = src.IsPlaying();
            const std::string name = src.Clip() ? src.Clip()->Name() : "";
            // A start shows in one of three ways: silence turns into sound, the clip changes, or
            // the position jumps back. A looping 0.2 s clip read at 0.15 and then at 0.0 counts
            // once more, with no silent frame between.
            if (playing && (!wasPlaying || name != lastName || src.Time() < lastPos)) ++starts;
            wasPlaying = playing;
            lastName = name;
            lastPos = src.Time();
            Step(0.05f);
        }
        return starts;
    }

    // Steps in 0.1 s frames and records the current clip after each.
    std::vector<std::string> Timeline(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            Step(0.1f);
            out.push_back(Current());
        }
        return out;
    }
};

TEST_F(AudioStreamTest, CallbackOrderByHowTheSoundEnds) {
    struct Case {
        const char* name;
        bool loop;
        std::function<void(PlayingSoundPtr&)> end;  // null: let it run out
        std::vector<std::string> expected;
    };
    // Stop is reported before complete, and complete is kept for sounds that run out. With the
    // loop switched off, the current pass of the clip plays to its end, so that case ends like a
    // natural one.
    const std::vector<Case> cases = {
        {"natural end", false, nullptr, {"stop", "complete"}},
        {"forced stop", false, [](PlayingSoundPtr& h) { h->Stop(); }, {"stop"}},
        {"looping, never completes", true, nullptr, {}},
        {"looping, then stopped", true, [](PlayingSoundPtr& h) { h->Stop(); }, {"stop"}},
        {"looping, loop switched off",
         true,
         [](PlayingSoundPtr& h) { h->Loop(false); },
         {"stop", "complete"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        auto h = Request({MakeClip("Clip", 0.5f)})
                     .Loop(c.loop)
                     .OnStop(Note("stop"))
                     .OnComplete(Note("complete"))
                     .Start();
        // 0.2 s into a 0.5 s clip, so the end action meets a sound that is still playing.
        RunFor(0.2f, 0.1f);
        if (c.end) c.end(h);
        RunFor(2.0f, 0.1f);
        EXPECT_EQ(calls, c.expected) << c.name;
        // The handle empties in exactly the cases that expect callbacks; the untouched loop keeps
        // its sound.
        EXPECT_EQ(h == nullptr, !c.expected.empty()) << c.name;
        // Ends the endless case, so that it does not play on into the next one. The "stop" it
        // records is dropped by the clear at the top of the loop.
        h->Stop();
    }
}

TEST_F(AudioStreamTest, CompletionCallbackThatThrowsIsLoggedAndTheRestOfTheRunGoesOn) {
    auto h = Request({MakeClip("Clip", 0.2f)})
                 .OnComplete(engine::Action<>([] { throw engine::Exception("bad"); }))
                 .OnStop(Note("stop"))
                 .Start();
    RunFor(0.5f, 0.1f);
    // Stop runs before the throwing callback, and the handle still empties after it.
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    EXPECT_TRUE(log().Contains(LogType::Exception, "Audio On Complete"));
    EXPECT_TRUE(h == nullptr);
}

TEST_F(AudioStreamTest, ACompletionCallbackMayStartTheNextSoundOnTheSameStream) {
    // Declared ahead of the request because the callback assigns it by reference during RunFor.
    PlayingSoundPtr next;
    auto h = Request({MakeClip("First", 0.2f)})
                 .OnComplete(engine::Action<>([&] {
                     next = Request({MakeClip("Second", 0.2f)}).OnComplete(Note("second done")).Start();
                 }))
                 .Start();
    RunFor(0.3f, 0.1f);
    ASSERT_TRUE(next != nullptr);
    // The stream already counts as free while its completion callback runs, so the pool hands it
    // out again instead of adding a second one.
    EXPECT_EQ(next->Stream(), Fx().Elements()[0]);
    RunFor(0.5f, 0.1f);
    // Tidying up after the first sound must not cut off or complete the second, which reports its
    // own end once.
    EXPECT_EQ(calls, std::vector<std::string>{"second done"});
}

TEST_F(AudioStreamTest, SequenceWithPausesBeforeEachClip) {
    // The returned handle is dropped at once; the sound plays on without it.
    Request({MakeClip("One", 0.3f), MakeClip("Two", 0.3f)})
        .Intervals({0.5f, 0.5f})
        .OnComplete(Note("complete"))
        .Start();
    // 0.5 s pause, One for 0.3 s, 0.5 s pause, Two for 0.3 s; samples at 0.1 s steps.
    auto line = Timeline(16);
    // Entry i is taken after (i + 1) x 0.1 s. By the plain sum One plays from 0.5 to 0.8 s and Two
    // from 1.3 to 1.6 s, so entries 2 and 10, at 0.3 and 1.1 s, fall in pauses and entry 6, at 0.7
    // s, in One. Entry 15 is at 1.6 s and still finds Two, so the sequence runs slightly behind
    // that sum.
    EXPECT_EQ(line[2], "");
    EXPECT_EQ(line[6], "One");
    EXPECT_EQ(line[10], "");
    EXPECT_EQ(line[15], "Two");
    EXPECT_TRUE(calls.empty());
    RunFor(0.6f, 0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"complete"});
}

TEST_F(AudioStreamTest, PauseAfterTheLastClipDelaysCompletion) {
    // Each interval is the pause before the clip at the same index. The third entry has no clip,
    // so it becomes a 1 s pause after the last one.
    auto h = Request({MakeClip("One", 0.2f), MakeClip("Two", 0.2f)})
                 .Intervals({0, 0, 1})
                 .OnComplete(Note("complete"))
                 .Start();
    EXPECT_TRUE(h->IsSequence());
    RunFor(0.6f, 0.1f);  // both clips over
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(h != nullptr);
    RunFor(1.2f, 0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"complete"});
}

TEST_F(AudioStreamTest, RepeatCounts) {
    struct Case {
        int repeats;
        int clips;
        float run;
        int starts;  // at least, for the endless case
        bool completes;
    };
    // For a finite count the starts are repeats x clips, 2 x 2 = 4 and 3 x 1 = 3, and 0 repeats
    // still plays the list once. -1 is endless: two 0.2 s clips could start at most 15 times in 3
    // s, and the bound of 10 leaves room for frames lost between them.
    for (Case c : {Case{2, 2, 2.0f, 4, true}, Case{3, 1, 2.0f, 3, true}, Case{0, 2, 2.0f, 2, true},
                   Case{-1, 1, 3.0f, 1, false}, Case{-1, 2, 3.0f, 10, false}}) {
        calls.clear();
        std::vector<ClipRef> clips = {MakeClip("A", 0.2f), MakeClip("B", 0.2f)};
        clips.resize(static_cast<size_t>(c.clips));
        auto h = Request(clips).Loops(c.repeats).OnComplete(Note("complete")).Start();
        const int starts = CountStarts(c.run);
        EXPECT_EQ(!calls.empty(), c.completes) << "repeats " << c.repeats;
        if (c.completes)
            EXPECT_EQ(starts, c.starts) << "repeats " << c.repeats;
        else
            EXPECT_GE(starts, c.starts);
        // A finished handle reports no loop; the endless ones still do.
        EXPECT_EQ(h->Loop(), !c.completes) << "repeats " << c.repeats;
        h->Stop();
    }
}

TEST_F(AudioStreamTest, RepeatCountOfAStartedSingleClipCannotBeRaised) {
    auto once = Request({MakeClip("Beep", 0.3f)}).OnComplete(Note("complete")).Start();
    // The call is refused with an error and the running sound stays as it was: one start and one
    // completion.
    once->Loops(3);
    EXPECT_TRUE(log().Contains(LogType::Error,
                               "Set repetitions not supported for started single play. Try set "
                               "number of repetitions before Start playback."));
    EXPECT_EQ(CountStarts(1.0f), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"complete"});
}

TEST_F(AudioStreamTest, PausedSoundHoldsWhereItIs) {
    struct Case {
        const char* name;
        // A factory, so that each case builds its request when it runs.
        std::function<AudioHandler()> request;
    };
    // Each is paused 0.3 s in with at least 0.4 s of sound still to play.
    const std::vector<Case> cases = {
        {"single clip", [] { return Request({MakeClip("Clip", 0.7f)}); }},
        // Paused in the pause between the clips: the next clip must wait too.
        {"sequence",
         [] {
             return Request({MakeClip("A", 0.2f), MakeClip("B", 0.4f)}).Intervals({0, 0.5f});
         }},
    };
    for (const auto& c : cases) {
        calls.clear();
        auto h = c.request().OnComplete(Note("complete")).Start();
        RunFor(0.3f, 0.1f);
        h->Pause(true);
        EXPECT_TRUE(h->IsPaused()) << c.name;
        // Longer than the sound left in either case, so a clock that kept running through the
        // pause would reach completion here.
        RunFor(1.0f, 0.1f);
        EXPECT_TRUE(calls.empty()) << c.name;
        EXPECT_FALSE(h->Stream()->Source()->IsPlaying()) << c.name;
        h->Pause(false);
        RunFor(0.2f, 0.1f);
        EXPECT_TRUE(calls.empty()) << c.name;
        // Playing time now totals 0.3 + 0.2 + 0.6 = 1.1 s, which covers both the 0.7 s clip and
        // the sequence of 0.2 + 0.5 + 0.4 s.
        RunFor(0.6f, 0.1f);
        EXPECT_EQ(calls, std::vector<std::string>{"complete"}) << c.name;
        h->Pause(true);  // finished handle: ignored
    }
}

TEST_F(AudioStreamTest, OutputPauseHoldsSoundsThatDoNotIgnoreIt) {
    engine::audio::Listener::SetPaused(true);
    // Started during the pause: still at position 0, which must not read as its end.
    auto held = Request({MakeClip("Held", 0.3f)}).OnComplete(Note("held")).Start();
    auto free = Request({MakeClip("Free", 0.3f)}).IgnorePause(true).OnComplete(Note("free")).Start();
    RunFor(1.0f, 0.1f);
    // The free sound plays through the listener's pause, while the held one neither ends nor loses
    // its handle.
    EXPECT_EQ(calls, std::vector<std::string>{"free"});
    EXPECT_TRUE(held != nullptr);
    engine::audio::Listener::SetPaused(false);
    RunFor(0.5f, 0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"free", "held"}));
}

TEST_F(AudioStreamTest, SequencePausesUseGameTimeUnlessPauseIsIgnored) {
    // With game time stopped, the 0.5 s pause before "Scaled" cannot run down. The request that
    // ignores pauses counts real time, so it completes within the 1.5 s.
    engine::Time::SetTimeScale(0);
    Request({MakeClip("Scaled", 0.2f)}).Intervals({0.5f}).OnComplete(Note("scaled")).Start();
    Request({MakeClip("Real", 0.2f)}).Intervals({0.5f}).IgnorePause(true).OnComplete(Note("real")).Start();
    RunFor(1.5f, 0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"real"});
    engine::Time::SetTimeScale(1);
    RunFor(1.5f, 0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(AudioStreamTest, VolumeFadeReachesTheTargetAndCallsBack) {
    auto h = Request({MakeClip("Long", 10)}).Start();
    h->FadeVolume(0.2f, 0.4f, Note("faded"));
    RunFor(0.2f, 0.05f);
    EXPECT_GT(h->Volume(), 0.2f);
    EXPECT_LT(h->Volume(), 1.0f);
    RunFor(0.4f, 0.05f);
    // The fade lands on the target itself, and its callback runs once.
    EXPECT_FLOAT_EQ(h->Volume(), 0.2f);
    EXPECT_EQ(calls, std::vector<std::string>{"faded"});

    h->FadeVolume(3.0f, 0, Note("at once"));  // no duration: set as given, called at once
    EXPECT_FLOAT_EQ(h->Volume(), 3.0f);
    EXPECT_EQ(calls.back(), "at once");

    // While the game is paused only a sound that ignores the pause fades.
    engine::Time::SetTimeScale(0);
    auto free = Request({MakeClip("Free", 10)}).IgnorePause(true).Start();
    h->FadeVolume(0, 0.2f);
    free->FadeVolume(0, 0.2f);
    RunFor(0.5f, 0.05f);
    EXPECT_FLOAT_EQ(free->Volume(), 0.0f);
    // h was left at 3.0 above, so a value over 0.9 shows that its fade to 0 has not run through.
    EXPECT_GT(h->Volume(), 0.9f);
}

TEST_F(AudioStreamTest, TimeLeftAndLength) {
    auto h = Request({MakeClip("Clip", 2.0f)}).Pitch(2).Start();
    // Clip length over pitch: 2 s / 2 = 1 s.
    EXPECT_FLOAT_EQ(h->Length(), 1.0f);
    Step(0.25f);
    EXPECT_NEAR(h->TimeLeft(), 0.5f, 1e-4f);  // 2 s / pitch 2 - 0.5 s played
    EXPECT_EQ(static_cast<float>(*h), h->TimeLeft());

    auto seq = Request({MakeClip("A", 1.0f), MakeClip("B", 0.5f)}).Intervals({0.25f}).Start();
    const float length = seq->Length();
    // A fixed 0.1 s, two frame deltas, the interval and both clips. With a delta of 0.25 s that is
    // 0.1 + 0.5 + 0.25 + 1.5 = 2.35 s. Delta is read before another frame passes, so it matches
    // the one used for the length.
    EXPECT_NEAR(length, 0.1f + 2 * engine::Time::Delta() + 0.25f + 1.5f, 1e-4f);
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(seq->TimeLeft(), length);  // a sequence reports its fixed length
}

}  // namespace
}  // namespace audiotest
