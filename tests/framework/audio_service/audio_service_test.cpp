/*
 * Drives the audio service through its two static entry points in a running engine and checks
 * volume, name lookup, queues, overlap rules, scene changes and teardown. Each test first leaves
 * the start-up scene, which installs the sound storage, and then compares handles, group contents,
 * the listener and the settings store. Settings are committed a frame after the call, so store
 * checks follow a Step. The transition tests add their own loader handlers behind those of the
 * service, and this order decides what they observe.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/base/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/selectable.h"
#include "framework/ads/ads_interop.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_stream.h"
#include "framework/localization/languages.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/framework/audio_service/audio_service_fixture.h"
#include "tests/support/hook_recorder.h"

namespace {

using engine::LogType;
using Zell::AudioController;
using Zell::StreamGroup;
using Zell::Audio::AudioControllerBase;
using Zell::Audio::IsFinished;
using Zell::SceneManagement::SceneLoaderBase;

using ServiceTest = zelltest::AudioServiceTest;

// Counts only elements that are playing now, so a finished element still held by the group does
// not raise the result.
int PlayingIn(StreamGroup group) {
    int n = 0;
    for (auto& s : AudioController::GetGroup(group).Elements())
        if (s->IsPlaying()) ++n;
    return n;
}

// ---- first use ----

struct StartCase {
    // Without a value the key is never written, which tests the default volume.
    std::optional<float> stored;
    float volume;
    bool advertMuted;
};

class FirstUseTest : public ServiceTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FirstUseTest, StoredMainVolumeAppliesFromTheStart) {
    // The value has to be in the store before the start, because the service takes its first
    // volume from there.
    if (GetParam().stored) store->SetFloat("ZellMainVolume", *GetParam().stored);
    StartInNext();
    EXPECT_FLOAT_EQ(AudioControllerBase::GetVolume(), GetParam().volume);
    EXPECT_FLOAT_EQ(engine::audio::Listener::Volume(), GetParam().volume);
    EXPECT_EQ(Zell::ADS::Core::AdsInterop::muteSounds(), GetParam().advertMuted);
    EXPECT_FALSE(AudioControllerBase::IsPaused());
    for (auto* g : AudioControllerBase::GetGroups()) {
        EXPECT_FLOAT_EQ(g->Volume(), 1.0f) << g->Name();
        EXPECT_FALSE(g->IsMuted()) << g->Name();
    }
}

// A missing key gives full volume. A stored 0.005 is applied unchanged as 0.005 but already counts
// as silence for adverts, while 0.5 does not, so the advert mute depends on a small threshold and
// not on exact zero.
INSTANTIATE_TEST_SUITE_P(Volumes, FirstUseTest,
                         ::testing::Values(StartCase{std::nullopt, 1.0f, false},
                                           StartCase{0.005f, 0.005f, true}, StartCase{0.5f, 0.5f, false}));

TEST_F(ServiceTest, GroupsFollowTheSettingsRecord) {
    StartInNext();
    auto all = AudioControllerBase::GetGroups();
    // Order matters as well as content: the position in this list is the settings order, FX,
    // VOICE, MUSIC. The filtered lists keep that order, and the indexes just outside a list of
    // three, 3 and -1, must throw.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->Name(), "FX");
    EXPECT_EQ(all[1]->Name(), "VOICE");
    EXPECT_EQ(all[2]->Name(), "MUSIC");
    auto music = AudioControllerBase::GetGroups(true);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0]->Name(), "MUSIC");
    auto sounds = AudioControllerBase::GetGroups(false);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]->Name(), "FX");
    EXPECT_EQ(sounds[1]->Name(), "VOICE");
    EXPECT_THROW(AudioControllerBase::GetGroup(3), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(AudioControllerBase::GetGroup(-1), engine::ArgumentOutOfRangeException);
}

// ---- main volume ----

TEST_F(ServiceTest, UnsavedVolumeChangesOnlyTheOutput) {
    StartInNext();
    AudioControllerBase::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(engine::audio::Listener::Volume(), 0.5f);
    // A save would be committed in this frame, so the missing key afterwards shows that none was
    // requested.
    Step();
    EXPECT_FALSE(store->HasKey("ZellMainVolume"));
    EXPECT_FALSE(Zell::ADS::Core::AdsInterop::muteSounds());
}

// A sound-off choice must survive the app being killed right after it.
TEST_F(ServiceTest, SavedVolumeIsCommittedNextFrameAndMutesAdverts) {
    StartInNext();
    // The second argument asks for the choice to be stored; the first one mutes.
    AudioControllerBase::Mute(true, true);
    EXPECT_TRUE(AudioControllerBase::IsMuted());
    EXPECT_TRUE(Zell::ADS::Core::AdsInterop::muteSounds());
    EXPECT_FALSE(AudioControllerBase::IsEnabledSounds());
    Step();
    // Only what was committed during the one Step above may be relied on after the crash.
    store->Crash();
    ASSERT_TRUE(store->Saved().count("ZellMainVolume"));
    EXPECT_FLOAT_EQ(store->Saved().at("ZellMainVolume").f, 0.0f);

    // Unmuting has to undo the advert mute too, or adverts would stay silent after the player
    // turns sound back on.
    AudioControllerBase::Mute(false, true);
    EXPECT_FALSE(Zell::ADS::Core::AdsInterop::muteSounds());
    EXPECT_TRUE(AudioControllerBase::IsEnabledSounds());
}

TEST_F(ServiceTest, PauseIsTheOutputPause) {
    StartInNext();
    AudioControllerBase::Pause(true);
    EXPECT_TRUE(engine::audio::Listener::Paused());
    EXPECT_TRUE(AudioControllerBase::IsPaused());
    AudioControllerBase::Pause(false);
    EXPECT_FALSE(engine::audio::Listener::Paused());
}

// ---- names ----

TEST_F(ServiceTest, VoicesComeInThePlayersLanguageThenFromTheSharedClips) {
    StartInNext();
    // The lengths below only tell the languages apart if the run really starts in English.
    ASSERT_EQ(Languages::GetLanguage(), Languages::Language::English);
    auto hello = AudioControllerBase::GetSound("hello");
    ASSERT_TRUE(hello);
    // Both languages have a clip called "Hello", so the length identifies the one found: 2 seconds
    // is English and 3 is Russian.
    EXPECT_FLOAT_EQ(hello->Length(), 2.0f);
    EXPECT_TRUE(AudioControllerBase::GetSound("EFFECT"));
    // The fallback goes to the shared clips only; a name that exists just in another language is
    // not found.
    EXPECT_FALSE(AudioControllerBase::GetSound("OnlyRussian"));

    Languages::SetLanguage(Languages::Language::Russian);
    // The new language gets one frame to take effect before names are looked up again.
    Step();
    hello = AudioControllerBase::GetSound("Hello");
    ASSERT_TRUE(hello);
    EXPECT_FLOAT_EQ(hello->Length(), 3.0f);
    EXPECT_TRUE(AudioControllerBase::GetSound("onlyrussian"));
    EXPECT_TRUE(AudioControllerBase::GetSound("Effect"));
}

struct QueueCase {
    const char* label;
    std::vector<std::string> names;
    std::vector<std::string> clips;  // lower-case names expected
    // Entry i is the pause before clip i, and one extra entry at the end holds a pause after the
    // last clip. A single clip without pauses gives an empty list.
    std::vector<float> intervals;
    const char* error;  // logged error, or null
};

class QueueTest : public ServiceTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueTest, NamesAndPausesBecomeClipsAndIntervals) {
    StartInNext();
    // Drops start-up messages, so a matching error must come from this request.
    log().Clear();
    const auto& c = GetParam();
    // The request is only built and inspected here; nothing starts it.
    auto request = AudioControllerBase::Play(c.names);
    request.DisableWarning();
    std::vector<std::string> clips;
    for (auto& clip : request.Clips()) clips.push_back(clip ? clip->Name() : "<none>");
    // Clips keep the spelling of their asset, for example "Effect", so names are lowered before
    // comparing. The cast to unsigned char is needed because tolower is undefined for negative
    // values.
    for (auto& n : clips)
        for (auto& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(clips, c.clips);
    EXPECT_EQ(request.IntervalList(), c.intervals);
    // A null error skips the log check; it does not demand an empty log.
    if (c.error) {
        EXPECT_TRUE(log().Contains(LogType::Error, c.error)) << log().Dump();
    }
}

// Pauses collect until the next clip that is found. In {"Effect", "||0.5", "Short", "||1"}, Effect
// gets 0, Short gets 0.5 and the leftover 1 becomes the trailing entry. A missing name does not
// use up the pending pause, so {"||1", "x", "Short"} gives {1}, and neighbouring pauses add up:
// 0.25 + 0.5 = 0.75. A list with one entry is looked up as a name even when it looks like a pause.
INSTANTIATE_TEST_SUITE_P(
    Queues, QueueTest,
    ::testing::Values(
        QueueCase{"OneName", {"effect"}, {"effect"}, {}, nullptr},
        QueueCase{"PausesBetweenAndAfter",
                  {"Effect", "||0.5", "Short", "||1"},
                  {"effect", "short"},
                  {0, 0.5f, 1},
                  nullptr},
        QueueCase{"LeadingPause", {"||0.5", "Short"}, {"short"}, {0.5f}, nullptr},
        QueueCase{"MissingNameSkipped", {"Effect", "x", "Short"}, {"effect", "short"}, {0, 0}, nullptr},
        QueueCase{"PauseCarriesOverMissingName", {"||1", "x", "Short"}, {"short"}, {1}, nullptr},
        QueueCase{
            "NonNumberPauseIgnored", {"Effect", "||soon", "Short"}, {"effect", "short"}, {0, 0}, nullptr},
        QueueCase{"PausesAddUp", {"||0.25", "||0.5", "Short"}, {"short"}, {0.75f}, nullptr},
        QueueCase{"SingleEntryIsNeverAPause", {"||2"}, {}, {}, "Sound [||2] not found!"},
        QueueCase{"NothingFound", {"x", "||1", "y"}, {}, {}, "No sound was found for a queue! Sound Names: "},
        QueueCase{"Empty", {}, {}, {}, "ArgumentNull - Audio clip names can not be empty!"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ServiceTest, ClipRequestsRefuseEmptyListsAndNullFirstClips) {
    StartInNext();
    // The spelled-out vector type selects the overload for clips; an empty brace list would not
    // say whether names or clips are meant.
    auto empty = AudioControllerBase::Play(std::vector<AudioControllerBase::ClipRef>{});
    EXPECT_TRUE(empty.Clips().empty());
    EXPECT_TRUE(log().Contains(LogType::Error, "ArgumentNull - AudioClips can not be empty!"));
    // The second clip is valid, so it is the null in first place that empties the whole request.
    auto nullFirst = AudioControllerBase::Play(
        std::vector<AudioControllerBase::ClipRef>{{}, AudioControllerBase::GetSound("Effect")});
    EXPECT_TRUE(nullFirst.Clips().empty());
    EXPECT_TRUE(log().Contains(LogType::Error, "You're trying to play a NULL AudioClip! Check it."));
}

// ---- playing ----

TEST_F(ServiceTest, EffectsOverlapVoicesJoin) {
    StartInNext();
    auto a = AudioController::PlaySound("Effect");
    auto b = AudioController::PlaySound("effect");
    EXPECT_FALSE(IsFinished(a));
    EXPECT_FALSE(IsFinished(b));
    // Two plays of one effect give two separate handles, and both count as playing in the FX
    // group.
    EXPECT_FALSE(a == b);
    EXPECT_EQ(PlayingIn(StreamGroup::FX), 2);

    auto v1 = AudioControllerBase::PlayVoice("Hello");
    auto v2 = AudioControllerBase::PlayVoice("hello");
    // A voice that is already playing is joined: the second call returns the same handle and adds
    // no element.
    EXPECT_TRUE(v1 == v2);
    EXPECT_EQ(PlayingIn(StreamGroup::VOICE), 1);

    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("EFFECT"));
    EXPECT_TRUE(AudioController::IsSoundPlaying("Hello", StreamGroup::VOICE));
    // Naming a group limits the search to it, so a voice is not found among the effects.
    EXPECT_FALSE(AudioController::IsSoundPlaying("Hello", StreamGroup::FX));
    // The result is the number of sounds stopped: both effects at first, then 0 because none is
    // left. The voice has another name and keeps playing.
    EXPECT_EQ(AudioControllerBase::StopSound("effect"), 2);
    EXPECT_EQ(AudioControllerBase::StopSound("effect"), 0);
    EXPECT_TRUE(IsFinished(a));
    EXPECT_FALSE(IsFinished(v1));
}

TEST_F(ServiceTest, NewMusicTrackReplacesTheOldOne) {
    StartInNext();
    auto first = AudioControllerBase::PlayMusic("Theme");
    auto again = AudioControllerBase::PlayMusic("theme");
    // The same track in another spelling returns the running handle instead of restarting it.
    EXPECT_TRUE(first == again);
    // The method decides the group, not the clip: "Effect" joins MUSIC here and pushes out the
    // theme, since that group plays one track at a time.
    auto other = AudioControllerBase::PlayMusic("Effect");
    EXPECT_TRUE(IsFinished(first));
    EXPECT_FALSE(IsFinished(other));
    EXPECT_EQ(PlayingIn(StreamGroup::MUSIC), 1);
}

TEST_F(ServiceTest, NameListWithIntervalPausesBeforeEveryClip) {
    StartInNext();
    bool done = false;
    auto handle = AudioController::PlaySound({"Short", "Short"}, StreamGroup::FX, 0.5f);
    ASSERT_FALSE(IsFinished(handle));
    handle->OnComplete(engine::Action<>(engine::ActionKey(nullptr, "done"), [&] { done = true; }));
    // 0.5 pause, 0.3 clip, 0.5 pause, 0.3 clip.
    RunFor(1.45f);
    // The second clip starts at 0.5 + 0.3 + 0.5 = 1.3 seconds and ends at 1.6. At 1.45 it is still
    // playing, and by 1.85 the sequence must have completed.
    EXPECT_FALSE(done);
    RunFor(0.4f);
    EXPECT_TRUE(done);
}

TEST_F(ServiceTest, ReleaseStopsAllOrLeavesMusic) {
    StartInNext();
    // The first round leaves the theme running on purpose; in the second, PlayMusic meets that
    // running track and Release(false) must then stop it as well.
    for (bool leaveMusic : {true, false}) {
        SCOPED_TRACE(leaveMusic);
        AudioControllerBase::PlayMusic("Theme");
        AudioController::PlaySound("Effect");
        AudioControllerBase::PlayVoice("Hello");
        AudioControllerBase::Release(leaveMusic);
        EXPECT_EQ(PlayingIn(StreamGroup::FX), 0);
        EXPECT_EQ(PlayingIn(StreamGroup::VOICE), 0);
        EXPECT_EQ(PlayingIn(StreamGroup::MUSIC), leaveMusic ? 1 : 0);
    }
}

// ---- scene changes ----

class TransitionTest : public ServiceTest {
protected:
    // Call this after the service has subscribed, because handlers added earlier would see the
    // gate before the service has moved it.
    void Watch() {
        SceneLoaderBase::AddOnScreenObscured(engine::Action<>(engine::ActionKey(this, "dark"), [this] {
            obscured = true;
            // Asks for a voice at the darkest moment, when the gate should be closed; tests expect
            // this handle to be finished.
            darkVoice = AudioControllerBase::PlayVoice("Hello");
        }));
        // Added after the service's own handler, so the gate already follows this progress.
        SceneLoaderBase::AddOnLoadProgressChange(
            engine::Action<float>(engine::ActionKey(this, "progress"), [this](float p) {
                // Stores each progress value together with the gate state at that instant, so the
                // tests can check the rule for every report afterwards.
                progress.push_back({p, AudioControllerBase::IsValidPlay()});
                // Taken once, at the first report above one half, where a new sound should be
                // accepted again.
                if (p > 0.5f && !halfVoice) halfVoice = AudioControllerBase::PlayVoice("Hello");
            }));
    }

    // Returns once loading is over. A failed ASSERT leaves only this helper, so the calling test
    // continues with its own checks.
    void SwitchAndFinish(const std::string& scene = "Other") {
        ASSERT_TRUE(SceneLoaderBase::SwitchToScene(scene));
        ASSERT_TRUE(RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 10.0f));
    }

    bool obscured = false;
    Zell::Audio::PlayingSoundPtr darkVoice, halfVoice;
    std::vector<std::pair<float, bool>> progress;
};

TEST_F(TransitionTest, MusicSurvivesEffectsAndVoicesStopAtDark) {
    StartInNext();
    AudioControllerBase::GetVolume();  // the service subscribes before the watcher
    Watch();
    auto music = AudioControllerBase::PlayMusic("Theme");
    auto effect = AudioController::PlaySound("Effect", StreamGroup::FX, 1, true);
    auto voice = AudioControllerBase::PlayVoice("Hello", 1, true);

    ASSERT_TRUE(SceneLoaderBase::SwitchToScene("Other"));
    // Stops exactly at the dark moment, so the checks below show that effects and voices end there
    // and not merely by the end of the load.
    ASSERT_TRUE(RunUntil([&] { return obscured; }, 5.0f));
    EXPECT_TRUE(IsFinished(effect));
    EXPECT_TRUE(IsFinished(voice));
    EXPECT_FALSE(IsFinished(music));

    ASSERT_TRUE(RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 10.0f));
    EXPECT_EQ(engine::SceneManager::ActiveScene().Name(), "Other");
    EXPECT_FALSE(IsFinished(music));
    // The lookup by name shows that the music is still registered with its group after the new
    // scene is active.
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("theme"));
}

TEST_F(TransitionTest, GateClosedFromDarkUntilLoadPassesHalf) {
    StartInNext();
    AudioControllerBase::GetVolume();
    Watch();
    SwitchAndFinish();

    ASSERT_TRUE(obscured);
    EXPECT_TRUE(IsFinished(darkVoice));
    // Without any reports the loop below would pass without checking anything.
    ASSERT_FALSE(progress.empty());
    bool sawHalf = false;
    for (auto [p, open] : progress) {
        // The comparison is strict: a report of exactly 0.5 still expects a closed gate.
        EXPECT_EQ(open, p > 0.5f) << "progress " << p;
        sawHalf = sawHalf || p > 0.5f;
    }
    // Makes sure the open side of the rule was also observed, not just closed reports.
    ASSERT_TRUE(sawHalf);
    ASSERT_TRUE(halfVoice);
    EXPECT_FALSE(IsFinished(halfVoice));
    EXPECT_TRUE(AudioControllerBase::IsValidPlay());
}

// The lines a scene starts with play although the transition still runs (the
// engine activates the scene before the transition reports its progress).
TEST_F(TransitionTest, VoicesOfTheNewScenesStartPlay) {
    StartInNext();
    AudioControllerBase::GetVolume();
    Watch();
    Zell::Audio::PlayingSoundPtr line, queue;
    bool startedWhileLoading = false;
    // Registered after StartInNext, which puts an empty builder under the same name; the other
    // order would lose the speaker.
    engine::SceneRegistry::Register("Other", [&](engine::Scene&) {
        test::HookRecorder::Make("Speaker", test::NewHookLog(), [&](test::HookRecorder& r) {
            r.RecordFrameHooks(false).On("Start", [&](test::HookRecorder&) {
                // Records that the transition was still running, since otherwise the test would
                // only cover ordinary playback.
                startedWhileLoading = SceneLoaderBase::IsLoadingLevel();
                line = AudioControllerBase::PlayVoice("Hello");
                // A queue has to pass the gate as well as a single voice, although it starts in
                // the same hook.
                queue = AudioControllerBase::Play({"Short", "||0.5", "Hello"}).Start();
            });
        });
    });
    SwitchAndFinish();
    ASSERT_TRUE(line && queue);
    EXPECT_TRUE(startedWhileLoading);
    EXPECT_FALSE(IsFinished(line));
    EXPECT_FALSE(IsFinished(queue));
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("hello"));
    // The dark moment of this transition still refused its sound.
    EXPECT_TRUE(IsFinished(darkVoice));
    for (auto [p, open] : progress) EXPECT_EQ(open, p > 0.5f) << "progress " << p;
}

TEST_F(TransitionTest, WithoutReleaseOnChangeSceneEffectsKeepPlaying) {
    StartInNext();
    // The setting is changed before the switch because the release happens at the dark moment of
    // the transition.
    AudioControllerBase::ReleaseOnChangeScene(false);
    Watch();
    auto effect = AudioController::PlaySound("Effect", StreamGroup::FX, 1, true);
    SwitchAndFinish();
    ASSERT_TRUE(obscured);
    EXPECT_FALSE(IsFinished(effect));

    AudioControllerBase::ReleaseOnChangeScene(true);
    // The first transition left this true, so it is cleared to prove that the second one also
    // reached the dark moment.
    obscured = false;
    // "Other" is now the active scene, so the way back to "Next" provides a real change. The same
    // effect handle, which outlived the first switch, must end in this one.
    SwitchAndFinish("Next");
    ASSERT_TRUE(obscured);
    EXPECT_TRUE(IsFinished(effect));
}

// A gate left closed without a transition opens again at the next start.
TEST_F(ServiceTest, ClosedGateReopensWhenNoTransitionRuns) {
    StartInNext();
    AudioControllerBase::GetVolume();
    // Reports a low progress by hand, which closes the gate although no loader is at work.
    SceneLoaderBase::ChangeLoadProgress(0.1f);
    Step();
    ASSERT_FALSE(SceneLoaderBase::IsLoadingLevel());
    auto h = AudioController::PlaySound("Effect");
    EXPECT_FALSE(IsFinished(h));
}

// ---- facade groups ----

TEST_F(ServiceTest, FacadeGroupSettings) {
    StartInNext();
    // This call stores its mute, unlike MuteStreams and SetStreamsVolume below, whose keys must
    // stay absent.
    AudioController::EnableMusic(false);
    EXPECT_TRUE(AudioController::GetGroup(StreamGroup::MUSIC).IsMuted());
    Step();
    store->Crash();
    ASSERT_TRUE(store->Saved().count("zellgroupmutedMUSIC"));
    EXPECT_EQ(store->Saved().at("zellgroupmutedMUSIC").i, 1);

    // VOICE stays muted to the end of the test. This makes the later settings check for VOICE
    // telling: it answers false because FX is not muted, even though VOICE itself is.
    AudioController::MuteStreams(StreamGroup::VOICE, true);
    EXPECT_TRUE(AudioController::GetGroup(StreamGroup::VOICE).IsMuted());
    AudioController::SetStreamsVolume(StreamGroup::FX, 0.25f);
    EXPECT_FLOAT_EQ(AudioController::GetGroupVolume(StreamGroup::FX), 0.25f);
    // Both argument orders must reach the same group volume; different numbers show that the
    // second call really took effect.
    AudioController::SetStreamsVolume(0.75f, StreamGroup::FX);
    EXPECT_FLOAT_EQ(AudioController::GetStreamVolume(StreamGroup::FX), 0.75f);
    Step();
    EXPECT_FALSE(store->HasKey("zellgroupvolumeFX"));
    EXPECT_FALSE(store->HasKey("zellgroupmutedVOICE"));

    EXPECT_TRUE(Zell::Audio::Common::IsMusicLikeGroup(StreamGroup::MUSIC));
    EXPECT_TRUE(Zell::Audio::Common::IsSoloGroup(StreamGroup::MUSIC));
    EXPECT_TRUE(Zell::Audio::Common::IsGroupSettingsMuted(StreamGroup::MUSIC));
    // Non-music groups answer with the FX group's mute.
    EXPECT_FALSE(Zell::Audio::Common::IsGroupSettingsMuted(StreamGroup::VOICE));
    // The cast produces a value beyond the three groups, which must throw rather than return some
    // group.
    EXPECT_THROW(AudioController::GetGroup(static_cast<StreamGroup>(7)), engine::ArgumentOutOfRangeException);
}

TEST_F(ServiceTest, HiddenMenuRowMutesMusicWithoutSaving) {
    StartInNext();
    auto panel = engine::SceneObject::Create("Menu");
    auto rect = panel->AddComponent<engine::RectTransform>();
    AudioControllerBase::AddMuteMusicToHiddenMenu(rect);
    auto toggle = panel->GetComponentInChildren<engine::ui::Toggle>();
    ASSERT_TRUE(toggle);
    // On means that music is audible here, the reverse of AudioToggle, where on means off.
    EXPECT_TRUE(toggle->IsOn());
    toggle->SetIsOn(false);
    EXPECT_TRUE(AudioController::GetGroup(StreamGroup::MUSIC).IsMuted());
    Step();
    EXPECT_FALSE(store->HasKey("zellgroupmutedMUSIC"));
}

// The run ends while a group fade and a clip sequence are still going.
TEST_F(ServiceTest, TeardownWithFadesAndSequencesRunning) {
    StartInNext();
    // Fades towards 0 over 5 seconds, so after half a second the volume has to lie strictly
    // between 1 and 0.
    AudioController::GetGroup(StreamGroup::FX).SetVolume(0.0f, 5.0f);
    AudioController::PlaySound({"Effect", "||1", "Short"});
    AudioControllerBase::PlayMusic("Theme")->FadeVolume(0, 10);
    RunFor(0.5f);
    const float fxVolume = AudioController::GetGroup(StreamGroup::FX).Volume();
    EXPECT_GT(fxVolume, 0.0f);
    EXPECT_LT(fxVolume, 1.0f) << "the group fade is still going";
    EXPECT_EQ(PlayingIn(StreamGroup::MUSIC), 1);
    // Clears the log so that the count below covers teardown alone.
    log().Clear();
    // Ends the runtime inside the test, while the fades and the sequence are pending, so the log
    // can still be read afterwards.
    DestroyRuntime();
    EXPECT_EQ(log().Count(LogType::Error) + log().Count(LogType::Exception), 0) << log().Dump();
}

TEST_F(ServiceTest, CallersOwnSourceJoinsTheGroupUntilItStops) {
    StartInNext();
    auto speaker = engine::SceneObject::Create("Speaker");
    auto source = speaker->AddComponent<engine::audio::Source>();
    bool done = false;
    // This overload takes the caller's source and returns the remaining time instead of a handle,
    // so completion is observed through the action.
    float left = AudioController::PlaySound(
        "Short", source, StreamGroup::VOICE, 1, false, 1,
        engine::Action<>(engine::ActionKey(nullptr, "done"), [&] { done = true; }));
    // "Short" lasts 0.3 seconds; the tolerance allows for a small difference at the start.
    EXPECT_NEAR(left, 0.3f, 0.02f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(AudioController::IsSoundPlaying("short", StreamGroup::VOICE));
    EXPECT_TRUE(RunUntil([&] { return done; }, 1.0f));
    // Once the clip is done, no element of the group may stay attached to the speaker, as the
    // object belongs to the caller.
    for (auto& s : AudioController::GetGroup(StreamGroup::VOICE).Elements())
        EXPECT_FALSE(s->IsAttachedTo(*speaker));
}

}  // namespace
