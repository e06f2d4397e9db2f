/*
 * Builds settings toggles and plays the button click inside a started runtime, then checks the
 * audio groups, the main volume, the vibration switch and the stored settings behind them. One
 * switch sequence runs for five toggle types, with a table saying how each type reads its state
 * and which key it may store. Tests derived from the first class run as Android; the desktop class
 * keeps the fixture's default platform to reach the case where a vibration toggle has no use.
 */
#include "framework/audio/audio_components.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/source.h"
#include "engine/core/scene_object.h"
#include "engine/ui/selectable.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_stream.h"
#include "framework/audio/click_sound.h"
#include "framework/services/vibration.h"
#include "tests/framework/audio_service/audio_service_fixture.h"
#include "tests/support/fake_java.h"

namespace {

using Zell::AudioController;
using Zell::StreamGroup;
using Zell::Audio::AudioControllerBase;
using Zell::Audio::AudioToggle;
using Toggles = Zell::Audio::AudioToggle::Toggles;

class ComponentsTest : public zelltest::AudioServiceTest {
protected:
    // Configure copies this field into the runtime options, so it has to be set before the runtime
    // is configured.
    ComponentsTest() { platform = engine::RuntimePlatform::Android; }

    // Activation comes last: the ui Toggle and ToggleType must be in place when AudioToggle is
    // enabled, because that is when it shows the current setting or hides its object.
    engine::Ref<AudioToggle> MakeToggle(Toggles type) {
        auto obj = engine::SceneObject::Create("Toggle");
        obj->SetActive(false);
        obj->AddComponent<engine::ui::Toggle>();
        auto toggle = obj->AddComponent<AudioToggle>();
        toggle->ToggleType = type;
        obj->SetActive(true);
        return toggle;
    }
};

struct ToggleCase {
    const char* label;
    Toggles type;
    // Asks the service rather than the checkbox, so a toggle that only changes its own look fails
    // the test.
    std::function<bool()> featureOff;
    const char* savedKey;  // what a switch stores, or null when it must store nothing
    // A key that must stay absent after the switch; null skips the check.
    const char* unsavedKey;
};

class AudioToggleTest : public ComponentsTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(AudioToggleTest, OnMeansOffAndOnlyUserChangesApply) {
    StartInNext();
    const auto& c = GetParam();
    auto toggle = MakeToggle(c.type);
    ASSERT_TRUE(toggle->GetSceneObject().ActiveSelf());
    // Enabling only shows the settings.
    EXPECT_FALSE(toggle->toggle->IsOn());
    EXPECT_FALSE(c.featureOff());
    // The frame gives a pending save time to land, so a key still absent afterwards shows that
    // enabling the toggle stored nothing.
    Step();
    if (c.savedKey) {
        EXPECT_FALSE(store->HasKey(c.savedKey));
    }

    toggle->toggle->SetIsOn(true);
    EXPECT_TRUE(c.featureOff());
    Step();
    // Crash plays the app being killed, so a key found in Saved() must have been committed during
    // the single frame before it.
    store->Crash();
    if (c.savedKey) {
        EXPECT_TRUE(store->Saved().count(c.savedKey)) << c.savedKey;
    }
    // Group mutes made through a toggle last for the run only, so their keys must not appear.
    if (c.unsavedKey) {
        EXPECT_FALSE(store->HasKey(c.unsavedKey)) << c.unsavedKey;
    }

    // A re-enabled toggle shows the state it finds and changes nothing.
    toggle->GetSceneObject().SetActive(false);
    toggle->GetSceneObject().SetActive(true);
    EXPECT_TRUE(toggle->toggle->IsOn());
    EXPECT_TRUE(c.featureOff());

    toggle->toggle->SetIsOn(false);
    EXPECT_FALSE(c.featureOff());
}

// Sounds and Vibro store their choice, while FX, Music and Voice only mute a group. Sounds counts
// as off when the main volume is exactly 0.
INSTANTIATE_TEST_SUITE_P(
    Types, AudioToggleTest,
    ::testing::Values(ToggleCase{"Sounds", Toggles::Sounds,
                                 [] { return AudioControllerBase::GetVolume() == 0.0f; }, "ZellMainVolume",
                                 nullptr},
                      ToggleCase{"Vibro", Toggles::Vibro, [] { return !Zell::Vibration::IsEnabled(); },
                                 "vibroEnabled", nullptr},
                      ToggleCase{"FX", Toggles::FX,
                                 [] { return AudioController::GetGroup(StreamGroup::FX).IsMuted(); }, nullptr,
                                 "zellgroupmutedFX"},
                      ToggleCase{"Music", Toggles::Music,
                                 [] { return AudioController::GetGroup(StreamGroup::MUSIC).IsMuted(); },
                                 nullptr, "zellgroupmutedMUSIC"},
                      ToggleCase{"Voice", Toggles::Voice,
                                 [] { return AudioController::GetGroup(StreamGroup::VOICE).IsMuted(); },
                                 nullptr, "zellgroupmutedVOICE"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ComponentsTest, DeprecatedMusicToggleHidesItself) {
    StartInNext();
    auto toggle = MakeToggle(Toggles::MusicDeprecated);
    // MakeToggle ends by activating the object, so finding it inactive here means the component
    // switched it off while being enabled.
    EXPECT_FALSE(toggle->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(toggle->active);
}

class DesktopComponentsTest : public zelltest::AudioServiceTest {};

TEST_F(DesktopComponentsTest, VibrationToggleHiddenOffAndroid) {
    StartInNext();
    auto obj = engine::SceneObject::Create("Toggle");
    obj->SetActive(false);
    obj->AddComponent<engine::ui::Toggle>();
    auto vibro = obj->AddComponent<AudioToggle>();
    vibro->ToggleType = Toggles::Vibro;
    obj->SetActive(true);
    EXPECT_FALSE(obj->ActiveSelf());
    EXPECT_FALSE(vibro->active);
}

TEST_F(ComponentsTest, ClickSoundPlaysThroughPauseAndVibratesBriefly) {
    StartInNext();
    // The class must be registered before the click, since a first vibration call without it turns
    // the bridge off for the whole run.
    test::FakeJava::Register(Zell::Vibration::native_android_class_name).Static("Vibrate");
    // Pausing first makes the later checks meaningful: the click's source has to run although the
    // listener is paused.
    AudioControllerBase::Pause(true);
    Zell::ButtonClickSound::Play();

    // The fixture's clip is named "Button - Click"; the lookup uses lower case.
    auto handle = AudioController::GetGroup(StreamGroup::FX).GetPlaying("button - click");
    ASSERT_TRUE(handle);
    ASSERT_TRUE(handle->Stream());
    EXPECT_TRUE(handle->IgnoreListenerPause());
    EXPECT_TRUE(handle->Stream()->Source()->IsPlaying());

    auto calls = test::FakeJava::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "Vibrate");
    // The duration arrives as a 64-bit value; std::get would throw for any other stored type.
    EXPECT_EQ(std::get<int64_t>(calls[0].args.at(0)), 20);
}

}  // namespace
