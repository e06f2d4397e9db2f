/*
 * Checks a group's stream container: stored settings, volume and mute, the solo rule, pooling of
 * sources, queries and stops by name, and the hooks for outside players. Tests start requests that
 * land in the FX group unless LikeMusic sends them to the music group, step some frames, then read
 * the handle, the source or the recorded callbacks. A handle compares equal to nullptr once its
 * sound is over, which is how a stop is seen here. Expected FX source volumes carry the group
 * multiplier 0.8.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "framework/core/zell_debug.h"
#include "tests/framework/audio/audio_fixture.h"

namespace audiotest {
namespace {

using engine::LogType;

TEST(AudioGroupNames, DefaultNames) {
    EXPECT_EQ(Zell::Audio::GetDefaultNameGroup(0), "FX");
    EXPECT_EQ(Zell::Audio::GetDefaultNameGroup(1), "VOICE");
    EXPECT_EQ(Zell::Audio::GetDefaultNameGroup(2), "MUSIC");
    // An index beyond the three named groups falls back to "Id " plus the number.
    EXPECT_EQ(Zell::Audio::GetDefaultNameGroup(7), "Id 7");
}

class AudioGroupTest : public AudioTest {};

TEST_F(AudioGroupTest, StoredMuteAndVolumeAreReadOnCreation) {
    struct Case {
        int storedMute;
        bool muted;
    };
    // Of these stored values just 1 reads as muted. The 2 case shows that the integer is not a
    // plain zero or non-zero flag.
    for (Case c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
        engine::Store().SetInt("zellgroupmutedFX", c.storedMute);
        engine::Store().SetFloat("zellgroupvolumeFX", 0.4f);
        // The container reads the store while it is being built, so the groups are rebuilt after
        // the keys are written.
        MakeGroups();
        EXPECT_EQ(Fx().IsMuted(), c.muted) << "stored " << c.storedMute;
        EXPECT_FLOAT_EQ(Fx().Volume(), 0.4f);
        // Nothing is stored for VOICE, so it shows the defaults: not muted, volume 1.
        EXPECT_FALSE(Voice().IsMuted());
        EXPECT_FLOAT_EQ(Voice().Volume(), 1.0f);
    }
    EXPECT_EQ(Fx().SourceParent()->Name(), "[FX] AudioSources");
    EXPECT_TRUE(Music().Solo());
    EXPECT_TRUE(Music().IsMusicLike());
    EXPECT_FALSE(Fx().Solo());
}

TEST_F(AudioGroupTest, SavedVolumeAndMuteSurviveARestartUnsavedDoNot) {
    // The type of the second argument matters: a bool asks for the value to be saved, while a
    // float, as in the fade tests below, is a duration in seconds.
    Fx().SetVolume(0.25f, true);
    Voice().Mute(true, true);
    Music().SetVolume(0.5f);  // not saved
    Music().Mute(true);
    Step();
    ASSERT_TRUE(store->Saved().count("zellgroupvolumeFX"));
    ASSERT_TRUE(store->Saved().count("zellgroupmutedVOICE"));
    EXPECT_FALSE(store->Saved().count("zellgroupvolumeMUSIC"));

    // Rebuilding the containers stands for the restart: the new ones know nothing but what was
    // stored.
    MakeGroups();
    EXPECT_FLOAT_EQ(Fx().Volume(), 0.25f);
    EXPECT_TRUE(Voice().IsMuted());
    EXPECT_FLOAT_EQ(Music().Volume(), 1.0f);
    EXPECT_FALSE(Music().IsMuted());

    // A saved unmute has to replace the stored mute, or the group would come back muted.
    Voice().Mute(false, true);
    MakeGroups();
    EXPECT_FALSE(Voice().IsMuted());
}

TEST_F(AudioGroupTest, SourcesFollowGroupVolumeAndMute) {
    std::vector<float> changes;
    Fx().OnGroupVolumeChanged += engine::Action<float>([&](float f) { changes.push_back(f); });
    std::vector<bool> mutes;
    Fx().OnGroupMuted += engine::Action<bool>([&](bool m) { mutes.push_back(m); });

    auto h = Request({MakeClip("Click", 5)}).Volume(0.5f).Start();
    auto src = h->Stream()->Source();
    EXPECT_FLOAT_EQ(src->Volume(), 0.8f * 0.5f);  // multiplier x group x own

    Fx().SetVolume(0.5f);
    EXPECT_FLOAT_EQ(src->Volume(), 0.8f * 0.5f * 0.5f);
    // The event carries multiplier x group, 0.8 x 0.5 = 0.4, without the sound's own 0.5.
    EXPECT_EQ(changes, std::vector<float>{0.8f * 0.5f});

    Fx().SetVolume(1.5f);  // not clamped
    EXPECT_FLOAT_EQ(Fx().Volume(), 1.5f);

    Fx().Mute(true);
    EXPECT_TRUE(src->Mute());
    Fx().Mute(false);
    EXPECT_FALSE(src->Mute());
    EXPECT_EQ(mutes, (std::vector<bool>{true, false}));

    // A throwing listener is logged; the volume still changes.
    Fx().OnGroupVolumeChanged += engine::Action<float>([](float) { throw engine::Exception("boom"); });
    Fx().SetVolume(0.3f);
    EXPECT_FLOAT_EQ(Fx().Volume(), 0.3f);
    EXPECT_TRUE(log().Contains(LogType::Exception, "Audio group FX"));
}

TEST_F(AudioGroupTest, GroupFadeStepsEveryFifthOfASecondOfRealTime) {
    std::vector<float> changes;
    Fx().OnGroupVolumeChanged += engine::Action<float>([&](float f) { changes.push_back(f); });
    // Going from 1 to 0 in 1 s with a step each 0.2 s makes five steps of 0.2. The first is taken
    // inside this call, so the volume is 0.8 before a frame has passed.
    Fx().SetVolume(0.0f, 1.0f);
    EXPECT_FLOAT_EQ(Fx().Volume(), 0.8f);  // first step at once
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0], 0.8f * 0.8f);

    std::vector<float> seen;
    for (int frame = 0; frame < 12; ++frame) {
        Step(0.1f);
        seen.push_back(Fx().Volume());
    }
    // Frames last 0.1 s, so the volume moves on every second one: still 0.8 after 0.1 s, 0.6 after
    // 0.2 s, and 0 at index 7, after 0.8 s. The fade ends a step early because its first step came
    // at once.
    const std::vector<float> expected = {0.8f, 0.6f, 0.6f, 0.4f, 0.4f, 0.2f,
                                         0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i;
    // One event for each of the five steps; the frames after the target was reached add none.
    EXPECT_EQ(changes.size(), 5u);

    // The target is clamped for a fade, kept as given without one.
    Fx().SetVolume(1.5f, 0.2f);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(Fx().Volume(), 1.0f);
}

TEST_F(AudioGroupTest, GroupFadeRunsWhileTheGameIsPaused) {
    engine::Time::SetTimeScale(0);
    // Two steps of 0.5: one at once and one 0.2 s later, both counted in real time because game
    // time stands still.
    Fx().SetVolume(0.0f, 0.4f);
    RunFor(0.6f, 0.1f);
    EXPECT_FLOAT_EQ(Fx().Volume(), 0.0f);
}

TEST_F(AudioGroupTest, SoloGroupStopsOlderSoundsUnlessTheyAwaitCompletion) {
    auto first = Request({MakeClip("TrackA", 10)}).LikeMusic().OnStop(Note("stop A")).Start();
    auto second = Request({MakeClip("TrackB", 10)}).LikeMusic().Start();
    // The older sound is stopped inside the second Start(), so its handle is empty and its stop
    // callback has run without a frame in between.
    EXPECT_TRUE(first == nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"stop A"});
    EXPECT_TRUE(second->IsPlaying());

    // The OnComplete listener is what protects this sound: the next Start() leaves it playing
    // beside the new one and logs an error instead of dropping the callback. TrackB had no such
    // listener and is stopped.
    auto waited = Request({MakeClip("TrackC", 10)}).LikeMusic().OnComplete(Note("done C")).Start();
    EXPECT_TRUE(second == nullptr);
    auto fourth = Request({MakeClip("TrackD", 10)}).LikeMusic().Start();
    EXPECT_TRUE(waited->IsPlaying());
    EXPECT_TRUE(fourth->IsPlaying());
    EXPECT_TRUE(log().Contains(LogType::Error,
                               "[MUSIC] Sound TrackC cannot be stopped due to SOLO playback, as it has "
                               "listeners for OnComplete."));

    // A group that is not solo keeps both.
    auto a = Request({MakeClip("A", 10)}).Start();
    auto b = Request({MakeClip("B", 10)}).Start();
    EXPECT_TRUE(a->IsPlaying() && b->IsPlaying());
}

TEST_F(AudioGroupTest, PoolReusesIdleSourcesAndGrowsOnlyWhenAllPlay) {
    auto a = Request({MakeClip("A", 0.2f)}).Start();
    auto b = Request({MakeClip("B", 0.2f)}).Start();
    EXPECT_EQ(Fx().Elements().size(), 2u);
    RunFor(0.5f);
    EXPECT_TRUE(a == nullptr && b == nullptr);
    // The sounds run one after another, each over before the next starts, so an idle source is at
    // hand every time and the pool stays at two.
    for (int i = 0; i < 5; ++i) {
        auto c = Request({MakeClip("C", 0.1f)}).Start();
        RunFor(0.3f);
    }
    auto d = Request({MakeClip("D", 1)}).Start();
    auto e = Request({MakeClip("E", 1)}).Start();
    EXPECT_EQ(Fx().Elements().size(), 2u);
    EXPECT_EQ(Fx().SourceParent()->Components().size(), 3u);  // transform + two sources
    EXPECT_NE(d->Stream(), e->Stream());
}

TEST_F(AudioGroupTest, QueriesAndStopsMatchNamesIgnoringCase) {
    // Turns on audio debug output for the StopSound log text checked further down.
    Zell::Utility::ZellDebugExtensions::SetEnabled(Zell::Utility::ZellDebug::Audio, true);
    auto h = Request({MakeClip("Door Knock", 5)}).Start();
    auto seq = Request({MakeClip("Intro", 5), MakeClip("Bell", 5)}).Start();
    EXPECT_TRUE(Fx().IsSoundPlaying("door knock"));
    EXPECT_FALSE(Fx().IsSoundPlaying("bell"));       // not the current clip
    EXPECT_TRUE(Fx().IsSoundPlaying("BELL", true));  // anywhere in the sequence
    EXPECT_FALSE(Fx().IsSoundPlaying(""));
    // GetPlaying looks through the whole sequence: it finds "bell" while "Intro" is the current
    // clip, where IsSoundPlaying needs its second argument for that.
    EXPECT_TRUE(Fx().GetPlaying("bell") == seq);
    EXPECT_TRUE(Fx().GetPlaying("nothing") == nullptr);
    EXPECT_EQ(Fx().GetAllPlaying().size(), 2u);
    // Handles that were dropped leave the stream's stop callbacks.
    EXPECT_EQ(h->Stream()->OnStop.Count(), 1);

    log().Clear();
    // An empty name is no wildcard: nothing is stopped, counted or logged.
    EXPECT_EQ(Fx().StopSound(""), 0);
    EXPECT_TRUE(log().Lines().empty());

    int hooked = 0;
    // The hook gets the name as the caller typed it and the count by reference. It sees the 1
    // sound the group stopped itself and adds 10, and StopSound returns the sum, 11.
    Fx().OnStopSound += engine::Action<const std::string&, int&>([&](const std::string& name, int& count) {
        EXPECT_EQ(name, "door KNOCK");
        hooked = count;
        count += 10;
    });
    EXPECT_EQ(Fx().StopSound("door KNOCK"), 11);
    EXPECT_EQ(hooked, 1);
    EXPECT_TRUE(log().Contains("StopSound door KNOCK with fade 0"));
    EXPECT_TRUE(h == nullptr);
    EXPECT_TRUE(seq != nullptr);
}

TEST_F(AudioGroupTest, OutsidePlayersCountThroughTheHooks) {
    EXPECT_FALSE(Fx().IsSoundPlayingAny());
    // IsSoundPlayingAny asks the hook with an empty name, which is why the lambda answers to that
    // as well as to "Ext". A count above zero means playing, even though the group has no stream
    // of its own.
    Fx().OnSoundPlayingRequest += engine::Action<const std::string&, int&>(
        [](const std::string& name, int& count) { count += name.empty() || name == "Ext" ? 1 : 0; });
    EXPECT_TRUE(Fx().IsSoundPlayingAny());
    EXPECT_TRUE(Fx().IsSoundPlaying("Ext"));
    EXPECT_FALSE(Fx().IsSoundPlaying("Other"));
}

TEST_F(AudioGroupTest, StopSoundsWithFadeLowersThenStops) {
    auto h = Request({MakeClip("Long", 10)}).OnStop(Note("stop")).Start();
    Fx().StopSounds(0.5f);
    EXPECT_TRUE(h != nullptr);
    RunFor(0.25f, 0.05f);
    EXPECT_TRUE(h != nullptr);
    // Halfway through the fade. The 0.8 is a loose bound on the sound's own volume, which began at
    // 1; it is not the group multiplier.
    EXPECT_LT(h->Volume(), 0.8f);
    RunFor(0.5f, 0.05f);
    EXPECT_TRUE(h == nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});

    // An idle stream is left alone: a fade left on it would stop its next sound.
    Request({MakeClip("Short", 0.1f)}).Start();
    RunFor(0.3f, 0.05f);
    ASSERT_FALSE(Fx().IsSoundPlayingAny());
    Fx().StopSounds(0.5f);
    // Takes over the idle stream, then runs for 1 s, twice the 0.5 s fade, so a leftover fade
    // would have shown by then.
    auto next = Request({MakeClip("Next", 10)}).Start();
    RunFor(1.0f, 0.05f);
    EXPECT_TRUE(next->IsPlaying());
    EXPECT_FLOAT_EQ(next->Volume(), 1.0f);
}

TEST_F(AudioGroupTest, PooledSoundsOutliveASceneChangeOwnSourcesDoNot) {
    auto music = Request({MakeClip("Theme", 30)}).LikeMusic().Loop(true).Start();
    // Speaker belongs to the current scene and is destroyed with it, and its source goes too,
    // whereas the group's source parent survives the load.
    auto speaker = engine::SceneObject::Create("Speaker")->AddComponent<engine::audio::Source>();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    auto local = Request({MakeClip("Local", 30)}).OnStop(Note("local stop")).Start(speaker);
#pragma GCC diagnostic pop
    ASSERT_TRUE(engine::SceneManager::LoadScene("Next"));
    RunFor(0.5f, 0.1f);
    EXPECT_TRUE(Music().SourceParent());
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(local == nullptr);
    // Losing the source still runs the stop callback.
    EXPECT_EQ(calls, std::vector<std::string>{"local stop"});
}

TEST_F(AudioGroupTest, TimeScaleReachesPitchOnlyWhenTheGroupFollowsIt) {
    auto h = Request({MakeClip("Long", 10)}).Pitch(1.5f).Start();
    auto free = Request({MakeClip("Free", 10)}).IgnorePause(true).Start();
    engine::Time::SetTimeScale(0.5f);
    Step();
    // By default the group ignores the time scale, so the pitch stays as requested.
    EXPECT_FLOAT_EQ(h->Stream()->Source()->Pitch(), 1.5f);
    Fx().SetHandleTimeScale(true);
    Step();
    // Requested pitch x time scale, 1.5 x 0.5 = 0.75. The sound that ignores pauses keeps its own
    // pitch.
    EXPECT_FLOAT_EQ(h->Stream()->Source()->Pitch(), 0.75f);
    EXPECT_FLOAT_EQ(free->Stream()->Source()->Pitch(), 1.0f);
    Fx().SetHandleTimeScale(false);
    // Switching the option off restores the pitch within the call, with no frame needed.
    EXPECT_FLOAT_EQ(h->Stream()->Source()->Pitch(), 1.5f);
}

}  // namespace
}  // namespace audiotest
