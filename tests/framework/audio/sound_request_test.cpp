/*
 * Checks the request builder and the handle it gives back. A request collects clips and options,
 * Start turns them into a sound, and the request stays tied to that sound: later setters either
 * reach it or are refused while it plays. Other tests cover requests that are empty, refused at
 * the gate or joined to a playing duplicate, handles used after their sound has ended, and sounds
 * on a caller's own source. The last test runs as a development build, where misuse is logged as
 * errors.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/scene_object.h"
#include "engine/routine/routine.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/zell_debug.h"
#include "tests/framework/audio/audio_fixture.h"

namespace audiotest {
namespace {

using engine::LogType;

class SoundRequestTest : public AudioTest {};

TEST_F(SoundRequestTest, ShapingSettersAreRefusedWhileTheSoundPlays) {
    struct Case {
        // The setting's name as it appears in the error text.
        const char* field;
        std::function<void(AudioHandler&)> set;
        std::function<bool(const AudioHandler&)> unchanged;
    };
    // Each row tries one change and then checks that the default is still there. "Intervals"
    // stands twice because Intervals and AddIntervals report under the same name.
    const std::vector<Case> cases = {
        {"Group", [](AudioHandler& r) { r.LikeVoice(); }, [](auto& r) { return r.GroupIndex() == 0; }},
        {"AllowDuplicate", [](AudioHandler& r) { r.AllowDuplicate(false); },
         [](auto& r) { return r.DuplicatesAllowed(); }},
        {"Ignore Pause", [](AudioHandler& r) { r.SetIgnorePause(true); },
         [](auto& r) { return !r.IgnorePauseFlag(); }},
        {"Intervals", [](AudioHandler& r) { r.Intervals({1.0f}); },
         [](auto& r) { return r.IntervalList().empty(); }},
        {"Intervals", [](AudioHandler& r) { r.AddIntervals({1.0f}); },
         [](auto& r) { return r.IntervalList().empty(); }},
        {"StartTime", [](AudioHandler& r) { r.StartTime(2); },
         [](auto& r) { return r.StartTimeSeconds() == 0; }},
    };
    for (const auto& c : cases) {
        auto request = Request({MakeClip("Long", 10)});
        auto h = request.Start();
        // Drops whatever Start() logged, so the error found below comes from the setter.
        log().Clear();
        c.set(request);
        EXPECT_TRUE(
            log().Contains(LogType::Error, std::string("Can't be changed ") + c.field + " after start"))
            << c.field;
        EXPECT_TRUE(c.unchanged(request)) << c.field;
        h->Stop();
        // Once the sound is over the request can be shaped again.
        log().Clear();
        // The same setter on the same request is now accepted: the ban lasts as long as the sound,
        // not as long as the request.
        c.set(request);
        EXPECT_EQ(log().Count(LogType::Error), 0) << c.field;
    }
}

TEST_F(SoundRequestTest, LiveSettersReachThePlayingSound) {
    auto request = Request({MakeClip("Long", 10)});
    auto h = request.Start();
    request.Volume(0.5f).Pitch(1.25f).Loop(true);
    EXPECT_FLOAT_EQ(h->Volume(), 0.5f);
    EXPECT_FLOAT_EQ(h->Pitch(), 1.25f);
    EXPECT_TRUE(h->Loop());
    // An endless loop reads as a repeat count of -1.
    EXPECT_EQ(h->Loops(), -1);
    request.Volume(-3);  // a negative volume means 1, on the handle too
    EXPECT_FLOAT_EQ(h->Volume(), 1.0f);
    // Callbacks added to the request after Start() still reach the running sound. A forced stop
    // then reports stop without complete.
    request.OnStop(Note("stop")).OnComplete(Note("complete"));
    h->Stop();
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(log().Count(LogType::Error), 0);
}

TEST_F(SoundRequestTest, RequestValuesBeforeStart) {
    auto r = Request({MakeClip("A", 1)});
    EXPECT_FLOAT_EQ(r.Volume(-3).Volume(), 1.0f);
    r.Loop(true);
    EXPECT_EQ(r.Repeats(), -1);
    // A finite count replaces the endless loop, so Loop() turns false while Repeats() gives 4.
    r.Loops(4);
    EXPECT_FALSE(r.Loop());
    EXPECT_EQ(r.Repeats(), 4);
    r.AddIntervals({}).AddIntervals({0.5f, 0.25f}).AddIntervals({1.0f});
    // AddIntervals adds index by index and extends the list where needed: an empty list changes
    // nothing, then {0.5, 0.25} plus {1.0} gives {1.5, 0.25}.
    EXPECT_EQ(r.IntervalList(), (std::vector<float>{1.5f, 0.25f}));
    auto h = r.Loops(0).Volume(-3).Start();
    EXPECT_FLOAT_EQ(h->Stream()->Source()->Volume(), 0.8f);  // volume 1 x FX multiplier
    r.DisableWarning();
}

TEST_F(SoundRequestTest, StartTimeWrapsAroundTheClip) {
    struct Case {
        float start;
        float position;
    };
    // A start past the end wraps by the clip length, 2.25 s in a 1 s clip giving 0.25, while a
    // negative one becomes 0 instead of wrapping backwards.
    for (Case c : {Case{0.5f, 0.5f}, Case{2.25f, 0.25f}, Case{-1.0f, 0.0f}}) {
        auto h = Request({MakeClip("Clip", 1.0f)}).StartTime(c.start).Start();
        EXPECT_NEAR(h->Time(), c.position, 1e-4f) << c.start;
        h->Stop();
    }
}

TEST_F(SoundRequestTest, ARequestWithoutClipsStillCallsBackNextFrame) {
    AudioHandler empty;
    auto h = empty.OnStop(Note("stop")).OnComplete(Note("complete")).Start();
    EXPECT_TRUE(h == nullptr);
    // Start() itself calls nothing back, so the caller can finish its set-up before the callbacks
    // arrive.
    EXPECT_TRUE(calls.empty());
    Step();
    // Complete comes first here, the reverse of a sound that really played.
    EXPECT_EQ(calls, (std::vector<std::string>{"complete", "stop"}));
}

TEST_F(SoundRequestTest, ClosedPlayGateGivesOnlyTheStopCallbackASecondLater) {
    gateOpen = false;
    auto h =
        Request({MakeClip("Voice", 1)}).LikeVoice().OnStop(Note("stop")).OnComplete(Note("complete")).Start();
    EXPECT_TRUE(h == nullptr);
    // 0.9 s is just short of the one second delay; the next 0.2 s goes past it.
    RunFor(0.9f, 0.1f);
    EXPECT_TRUE(calls.empty());
    RunFor(0.2f, 0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    // Runs on well past the clip's length to show that complete does not follow late.
    RunFor(2.0f, 0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    // The gate is asked before a stream is made, so a refused request leaves the group empty.
    EXPECT_TRUE(Voice().Elements().empty());
}

TEST_F(SoundRequestTest, DuplicateRequestJoinsThePlayingSound) {
    auto clip = MakeClip("Hello", 5);
    auto first = Request({clip}).LikeVoice().AllowDuplicate(false).Start();
    // A different clip object whose name differs in case: duplicates are matched by name, ignoring
    // case.
    auto second = Request({MakeClip("hello", 5)})
                      .LikeVoice()
                      .AllowDuplicate(false)
                      .Volume(0.5f)
                      .OnComplete(Note("second"))
                      .Start();
    EXPECT_TRUE(first == second);
    EXPECT_EQ(Voice().Elements().size(), 1u);
    EXPECT_FLOAT_EQ(first->Volume(), 0.5f);  // the joined request's volume applies
    // The second request's completion callback now hangs on the first one's sound and runs when
    // that ends, after 5 s.
    RunFor(6.0f, 0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"second"});

    // Duplicates allowed: two copies at once.
    auto a = Request({clip}).Start();
    auto b = Request({clip}).Start();
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    a->Stop();
    b->Stop();
    // Finished handles all compare equal to null, to the empty handle and so to each other.
    // Equality tells sounds apart only while they play.
    EXPECT_TRUE(a == b);  // both finished
    EXPECT_TRUE(a == Zell::Audio::PlayingSound::Empty());
    EXPECT_TRUE(PlayingSoundPtr() == a);
}

TEST_F(SoundRequestTest, FinishedHandleGivesDefaultsAndDefersCallbacks) {
    // The guard's message is a plain log entry of the audio debug channel, so the channel is
    // switched on before entries are counted.
    Zell::Utility::ZellDebugExtensions::SetEnabled(Zell::Utility::ZellDebug::Audio, true);
    auto h = Request({MakeClip("Short", 0.1f)}).Start();
    RunFor(0.3f, 0.1f);
    ASSERT_TRUE(h == nullptr);
    log().Clear();
    EXPECT_FLOAT_EQ(h->Volume(), 1.0f);
    // With no stream left to ask, the time left falls back to the full 0.1 s length, not to zero.
    EXPECT_FLOAT_EQ(h->TimeLeft(), 0.1f);
    EXPECT_FLOAT_EQ(h->Length(), 0.1f);
    EXPECT_FALSE(h->IsPlaying());
    EXPECT_EQ(log().Count(LogType::Log), 2);  // Volume and TimeLeft are guarded; Length and IsPlaying are not
    EXPECT_TRUE(log().Contains("Can not access the stream because it is already completed!"));

    h->OnComplete(Note("complete")).OnStop(Note("stop"));
    // Stopping a finished sound adds no second "stop". The callbacks attached to it wait for the
    // next frame and run complete first, as for a request without clips.
    h->Stop();
    EXPECT_TRUE(calls.empty());
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"complete", "stop"}));

    log().Clear();
    Zell::Audio::PlayingSound::Empty()->Volume();
    EXPECT_EQ(log().Count(LogType::Log), 0);  // the empty handle never warns
}

TEST_F(SoundRequestTest, StartPhraseDrivesTheAnimationAndSkipsAMutedVoiceGroup) {
    std::vector<bool> talking;
    engine::Action<bool> animate([&](bool on) { talking.push_back(on); });
    auto r = Request({MakeClip("Line", 0.3f)});
    // StartPhrase moves the request to the voice group by itself and calls animate(true) before
    // returning; animate(false) follows when the clip is over.
    auto h = r.StartPhrase(animate);
    EXPECT_EQ(r.GroupIndex(), 1);
    EXPECT_TRUE(h != nullptr);
    EXPECT_EQ(talking, std::vector<bool>{true});
    RunFor(0.6f, 0.1f);
    EXPECT_EQ(talking, (std::vector<bool>{true, false}));

    Voice().Mute(true);
    talking.clear();
    auto muted = Request({MakeClip("Line", 0.3f)});
    // A muted voice group gives nullptr and leaves the animation alone, so no true is sent that
    // would lack its false.
    EXPECT_EQ(muted.StartPhrase(animate), nullptr);
    EXPECT_TRUE(talking.empty());
    muted.DisableWarning();
}

TEST_F(SoundRequestTest, OwnSourceStreamLeavesTheGroupWhenItStops) {
    auto obj = engine::SceneObject::Create("Speaker");
    auto src = obj->AddComponent<engine::audio::Source>();
    Fx().SetVolume(0.5f);
    auto request = Request({MakeClip("Own", 0.2f)}).OnComplete(Note("complete"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    auto h = request.Start(src);
#pragma GCC diagnostic pop
    // A stream on a caller's own source is listed in the group while it plays, so the group volume
    // applies to it: 0.8 x 0.5.
    EXPECT_EQ(Fx().Elements().size(), 1u);
    EXPECT_FLOAT_EQ(src->Volume(), 0.8f * 0.5f);
    engine::Ref<engine::audio::Source> out;
    // TryGetSource hands out pooled sources but not the caller's own; the pooled case at the end
    // of the test gives the opposite answer.
    EXPECT_FALSE(h->TryGetSource(out));
    EXPECT_TRUE(h->Stream()->IsAttachedTo(*obj));
    RunFor(0.5f, 0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"complete"});
    EXPECT_TRUE(Fx().Elements().empty());

    // A source that dies with its object ends the sound: both callbacks, and the stream leaves.
    const std::vector<std::pair<const char*, std::vector<float>>> shapes = {{"single clip", {}},
                                                                            {"sequence", {0.1f}}};
    for (const auto& [shape, intervals] : shapes) {
        calls.clear();
        auto other = engine::SceneObject::Create("Doomed");
        auto doomed = other->AddComponent<engine::audio::Source>();
        auto request = Request({MakeClip("Own", 5)})
                           .Intervals(intervals)
                           .OnStop(Note("stop"))
                           .OnComplete(Note("complete"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        auto gone = request.Start(doomed);
#pragma GCC diagnostic pop
        // Long enough for the 0.1 s pause to pass, far too short for the 5 s clip, so the source
        // is lost in the middle of the sound.
        RunFor(0.2f, 0.1f);
        engine::Destroy(*other);
        RunFor(0.2f, 0.1f);
        EXPECT_EQ(calls, (std::vector<std::string>{"stop", "complete"})) << shape;
        EXPECT_TRUE(gone == nullptr) << shape;
        EXPECT_TRUE(Fx().Elements().empty()) << shape;
    }

    auto pooled = Request({MakeClip("Pooled", 1)}).Start();
    EXPECT_TRUE(pooled->TryGetSource(out));
    EXPECT_EQ(out.Get(), pooled->Stream()->Source().Get());
}

// The handle is taken by value so that the suspended routine keeps its own copy. The flag is a
// plain pointer and must outlive the routine.
engine::Routine WaitFor(PlayingSoundPtr handle, bool* done) {
    co_yield handle->Wait();
    *done = true;
}

TEST_F(SoundRequestTest, AHandleIsARoutineWait) {
    bool done = false;
    auto h = Request({MakeClip("Clip", 0.3f)}).Start();
    Zell::CoroutineHandler::Start(std::make_shared<engine::Routine>(WaitFor(h, &done)));
    RunFor(0.2f, 0.1f);
    EXPECT_FALSE(done);
    RunFor(0.3f, 0.1f);
    EXPECT_TRUE(done);

    // A refused sound waits for the gate to open again.
    gateOpen = false;
    done = false;
    auto refused = Request({MakeClip("Clip", 0.3f)}).Start();
    Zell::CoroutineHandler::Start(std::make_shared<engine::Routine>(WaitFor(refused, &done)));
    // Longer than the 0.3 s clip, so the wait is shown to depend on the gate and not on the time
    // the clip would have taken.
    RunFor(0.5f, 0.1f);
    EXPECT_FALSE(done);
    gateOpen = true;
    Step();
    EXPECT_TRUE(done);
}

class DevelopmentSoundRequestTest : public AudioTest {
protected:
    // Set in the constructor because the test framework runs it before SetUp, where the run is
    // started.
    DevelopmentSoundRequestTest() { developmentBuild = true; }
};

TEST_F(DevelopmentSoundRequestTest, MisuseWarnings) {
    const std::string looping =
        "You are trying to add a listener to the OnComplete event, while the sound is in "
        "the loop.";
    {
        auto h = Request({MakeClip("Loop", 1)}).Loop(true).Start();
        h->OnComplete(Note("complete"));
        EXPECT_TRUE(log().Contains(LogType::Error, looping));
        h->Stop();
        // The callback was attached despite the error, but a stopped loop does not complete.
        EXPECT_TRUE(calls.empty());
    }
    log().Clear();
    { auto never = Request({MakeClip("Forgotten", 1)}); }
    EXPECT_TRUE(log().Contains(LogType::Error, "Sound won't be played because you did not call Start()\n"));

    // A request kept from a chain warns once, where the kept copy ends.
    log().Clear();
    {
        AudioHandler kept = Request({MakeClip("Kept", 1)}).LikeVoice();
        // LikeVoice works on a temporary that is already gone here. It must not warn for the copy
        // that lives on, or a kept request would be reported twice.
        EXPECT_EQ(log().Count(LogType::Error), 0);
    }
    EXPECT_EQ(log().Count(LogType::Error), 1);

    log().Clear();
    { auto started = Request({MakeClip("Started", 1)}).Start(); }
    EXPECT_EQ(log().Count(LogType::Error), 0);

    std::vector<PlayingSoundPtr> many;
    // No frame has passed, so "Started" still holds stream 0 although its handle was dropped, and
    // N0 takes stream 1. The 17 sounds here push the group past the 16 named in the message.
    for (int i = 0; i < 17; ++i) many.push_back(Request({MakeClip("N" + std::to_string(i), 5)}).Start());
    EXPECT_TRUE(log().Contains(LogType::Error, "Too many [16] sound streams are created for FX group.\n"));
    EXPECT_TRUE(log().Contains(LogType::Error, "List active streams now:\n0. Started\n1. N0\n"));
}

}  // namespace
}  // namespace audiotest
