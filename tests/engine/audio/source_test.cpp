// Audio sources on the fake clock: ends, loops, pauses, pitch; WAV reading.
#include "engine/audio/source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/scene_object.h"
#include "engine/resources/resources.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;
using namespace engine::audio;

class AudioTest : public test::EngineTest {
protected:
    // The clip is mono at 1000 Hz, so one sample lasts one millisecond and the 1e-3 tolerances of
    // the tests amount to one sample.
    Ref<Source> MakeSource(float length = 1.0f) {
        auto o = SceneObject::Create("Speaker");
        auto s = o->AddComponent<Source>();
        s->SetClip(Ref<audio::Clip>(audio::Clip::Silent("Beep", length, 1, 1000)));
        return s;
    }
};

struct PlayCase {
    const char* name;
    bool loop;
    float pitch;
    float seconds;
    bool playing;
    float time;
};

class PlayTable : public AudioTest, public ::testing::WithParamInterface<PlayCase> {};

// Position is run time multiplied by pitch. A source that runs out must also rewind, so a stopped
// case expects time 0 and sample 0, not the clip's length.
TEST_P(PlayTable, PositionAfterRunning) {
    const PlayCase& c = GetParam();
    auto s = MakeSource();
    s->SetLoop(c.loop);
    s->SetPitch(c.pitch);
    s->Play();
    RunFor(c.seconds, 0.05f);
    EXPECT_EQ(s->IsPlaying(), c.playing);
    EXPECT_NEAR(s->Time(), c.time, 1e-3);
    if (!c.playing) {
        EXPECT_EQ(s->TimeSamples(), 0);
    }
}

// The clip lasts 1 s. LoopWraps runs 1.25 s and lands at 0.25, and HalfPitch covers 1.5 * 0.5 =
// 0.75. A negative pitch starts from the end: 1 - 0.25 = 0.75, and with looping 1 - 2 * 0.75 =
// -0.5 wraps to 0.5. The row names become test name suffixes, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Audio, PlayTable,
                         ::testing::Values(PlayCase{"Midway", false, 1, 0.5f, true, 0.5f},
                                           PlayCase{"NaturalEnd", false, 1, 1.1f, false, 0},
                                           PlayCase{"LoopWraps", true, 1, 1.25f, true, 0.25f},
                                           PlayCase{"HalfPitch", false, 0.5f, 1.5f, true, 0.75f},
                                           PlayCase{"BackwardsFromEnd", false, -1, 0.25f, true, 0.75f},
                                           PlayCase{"BackwardsEnd", false, -1, 1.1f, false, 0},
                                           PlayCase{"BackwardsLoop", true, -2, 0.75f, true, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, PauseKeepsPositionAndListenerPause) {
    auto paused = MakeSource();
    auto ignoring = MakeSource();
    ignoring->SetIgnoreListenerPause(true);
    paused->Play();
    ignoring->Play();
    RunFor(0.3f, 0.05f);

    paused->Pause();
    RunFor(0.2f, 0.05f);
    EXPECT_FALSE(paused->IsPlaying());
    EXPECT_NEAR(paused->Time(), 0.3f, 1e-3);
    // The source's own pause is lifted first, so that only the listener's pause can hold it still
    // in the next step.
    paused->UnPause();

    Listener::SetPaused(true);
    RunFor(0.2f, 0.05f);
    EXPECT_FALSE(paused->IsPlaying());
    EXPECT_NEAR(paused->Time(), 0.3f, 1e-3);
    EXPECT_TRUE(ignoring->IsPlaying());
    // This source was never held: 0.3 + 0.2 + 0.2 = 0.7, while the other one stays at 0.3.
    EXPECT_NEAR(ignoring->Time(), 0.7f, 1e-3);
    // The pause is set through a static call and not on a source, so it has to be lifted
    // explicitly before the paused source can move on to 0.4.
    Listener::SetPaused(false);
    RunFor(0.1f, 0.05f);
    EXPECT_NEAR(paused->Time(), 0.4f, 1e-3);

    paused->Stop();
    EXPECT_EQ(paused->Time(), 0);
}

TEST_F(AudioTest, OffsetsRestartsAndInactiveObjects) {
    auto s = MakeSource();
    s->SetTime(0.6f);
    s->Play();
    // An offset set before Play is where playback begins. The second Play below drops it and
    // starts from 0.
    EXPECT_NEAR(s->Time(), 0.6f, 1e-6);
    RunFor(0.1f, 0.05f);
    s->Play();  // restart
    EXPECT_EQ(s->Time(), 0);
    RunFor(0.2f, 0.05f);
    s->GetSceneObject().SetActive(false);
    RunFor(0.5f, 0.05f);
    s->GetSceneObject().SetActive(true);
    // The 0.5 s spent inactive do not count: the source is still at the 0.2 s it had reached after
    // the restart.
    EXPECT_NEAR(s->Time(), 0.2f, 1e-3);
    // Out-of-range settings are clamped, not refused: volume 3 becomes 1 and pitch -20 becomes
    // -10.
    s->SetVolume(3);
    s->SetPitch(-20);
    EXPECT_EQ(s->Volume(), 1);
    EXPECT_EQ(s->Pitch(), -10);
}

// Little-endian, as RIFF wants it. Each char keeps the low eight bits of the shifted value, so
// 1000 (0x3E8) gives E8 03 00 00.
std::string U32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string U16(uint16_t v) {
    return std::string{char(v), char(v >> 8)};
}
// The leading 16 is the size of the chunk's body. For 8000 Hz, two channels and 16 bits the
// derived fields are 32000 bytes per second and 4 bytes per frame.
std::string Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
    return "fmt " + U32(16) + U16(format) + U16(channels) + U32(rate) + U32(rate * channels * bits / 8) +
           U16(uint16_t(channels * bits / 8)) + U16(bits);
}
// The RIFF size counts the four bytes of WAVE as well as the chunks, but not the eight bytes
// before it.
std::string Wav(const std::string& chunks) {
    return "RIFF" + U32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}
// The cast to unsigned keeps the two's complement bits, so -1000 is written as 18 FC. Two bytes
// per value keep the size even, so no pad byte is needed.
std::string Data(const std::vector<int16_t>& s) {
    std::string bytes;
    for (int16_t v : s) bytes += U16(uint16_t(v));
    return "data" + U32(uint32_t(bytes.size())) + bytes;
}

TEST_F(AudioTest, MalformedWavRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"not riff", "RIFX0000WAVE"},
        {"no chunks", Wav("")},
        {"8 bit", Wav(Fmt(1, 1, 8000, 8) + Data({1, 2}))},
        {"float", Wav(Fmt(3, 1, 8000, 16) + Data({1, 2}))},
        {"no channels", Wav(Fmt(1, 0, 8000, 16) + Data({1, 2}))},
        {"data first", Wav(Data({1, 2}) + Fmt(1, 1, 8000, 16))},
        {"chunk past end", Wav("fmt " + U32(1000) + "xx")},
        {"short fmt", Wav("fmt " + U32(4) + "abcd")},
    };
    for (const Case& c : cases) {
        WavData wav;
        std::string error;
        EXPECT_FALSE(ReadWav(c.bytes, wav, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }

    std::filesystem::create_directories(TempDir() / "Resources");
    // Index 3 is the "8 bit" row, so a row put in above it would change what Bad.wav holds. Binary
    // mode keeps the bytes from being translated.
    std::ofstream(TempDir() / "Resources" / "Bad.wav", std::ios::binary) << cases[3].bytes;
    std::ofstream(TempDir() / "Resources" / "Good.wav", std::ios::binary) << Wav(
        Fmt(1, 2, 8000, 16) + Data({1000, -1000, 2000, -2000, 3000, -3000, 4000}));  // odd tail dropped
    Resources::SetRoot(TempDir() / "Resources");
    EXPECT_FALSE(Resources::Load<audio::Clip>("Bad").IsSet());
    EXPECT_TRUE(log().Contains(LogType::Error, "Audio clip 'Bad' refused"));
    auto good = Resources::Load<audio::Clip>("Good");
    ASSERT_TRUE(good.IsSet());
    EXPECT_EQ(good->Channels(), 2);
    EXPECT_EQ(good->Samples(), 3);
    EXPECT_EQ(good->Frequency(), 8000);

    auto o = SceneObject::Create("Speaker");
    auto s = o->AddComponent<Source>();
    s->SetClip(good);
    s->Play();
    std::vector<float> out(4, 0.0f);
    // Two frames of two channels fill the four floats. The output rate equals the clip's, so
    // samples come through one to one: out[0] is the first frame's left value and out[3] the
    // second frame's right one, each divided by 32768.
    Mix(out.data(), 2, 2, 8000);
    EXPECT_NEAR(out[0], 1000 / 32768.0f, 1e-6);
    EXPECT_NEAR(out[3], -2000 / 32768.0f, 1e-6);
}

TEST_F(AudioTest, StubClipAndMixerGroupAssets) {
    Resources::SetRoot(std::string(TIBBY_TEST_FIXTURES) + "/audio/Resources");
    auto click = Resources::Load<audio::Clip>("Sounds/Click");
    ASSERT_TRUE(click.IsSet());
    EXPECT_EQ(click->Name(), "Click");
    EXPECT_EQ(click->Channels(), 2);
    EXPECT_EQ(click->Frequency(), 22050);
    EXPECT_NEAR(click->Length(), 0.25f, 1e-4);
    // The clip knows its format and length but carries no sample data. Its name is only the last
    // part of the path it was loaded by.
    EXPECT_FALSE(click->HasData());
    auto music = Resources::Load<MixerGroup>("Sounds/Music");
    ASSERT_TRUE(music.IsSet());
    EXPECT_EQ(music->Name(), "Music");
}

}  // namespace
