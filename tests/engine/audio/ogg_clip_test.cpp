// Ogg Vorbis clips from resources and bundles; damaged files are refused or cut short, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/clip.h"
#include "engine/bundles/bundle.h"
#include "engine/resources/resources.h"
#include "tests/support/bundle_maker.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;
using namespace engine::audio;

// 0.25 s of 22050 Hz stereo: 440 Hz left, 660 Hz right, amplitude 8000.
const std::string kToneDir = std::string(TIBBY_TEST_FIXTURES) + "/audio/Resources";
// 0.25 s at 22050 Hz is 5512.5 frames, rounded up. A frame holds one sample for each channel.
constexpr int kToneFrames = 5513;

// Reads the encoded bytes for tests that damage them or pack them into a bundle. A file that
// cannot be opened gives an empty string.
std::string Tone() {
    std::ifstream in(kToneDir + "/Sounds/Tone.ogg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Largest absolute sample of one channel. Samples are interleaved, so it starts at the channel's
// index and steps by the channel count. Widening to int first lets -32768 become 32768. Empty data
// gives 0.
int Peak(const std::vector<int16_t>& pcm, int channel, int channels) {
    int peak = 0;
    for (size_t i = channel; i < pcm.size(); i += channels) peak = std::max(peak, std::abs(int(pcm[i])));
    return peak;
}

class OggClip : public test::EngineTest {};

TEST_F(OggClip, ResourceDecodesToTheEncodedLengthAndSignal) {
    Resources::SetRoot(kToneDir);
    auto tone = Resources::Load<Clip>("Sounds/Tone");
    ASSERT_TRUE(tone.IsSet());
    EXPECT_EQ(tone->Name(), "Tone");
    EXPECT_EQ(tone->Channels(), 2);
    EXPECT_EQ(tone->Frequency(), 22050);
    EXPECT_EQ(tone->Samples(), kToneFrames);
    EXPECT_NEAR(tone->Length(), 0.25f, 1e-3);
    // Lossy, so only the level per channel: both near 8000, not silence or clipping.
    EXPECT_NEAR(Peak(tone->Pcm(), 0, 2), 8000, 1500);
    EXPECT_NEAR(Peak(tone->Pcm(), 1, 2), 8000, 1500);
}

TEST_F(OggClip, DamagedDataIsRefusedOrCutShort) {
    const std::string tone = Tone();
    // The cuts below, at 58, at 1000 and 200 bytes before the end, need a file longer than that.
    ASSERT_GT(tone.size(), 3000u);
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    std::string flipped = tone;
    // Inverts bytes 20 to 83. The "OggS" signature at the start stays intact, so the refusal has
    // to come from checking what follows it.
    for (size_t i = 0; i < 64; ++i) flipped[20 + i] = static_cast<char>(~flipped[20 + i]);
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"signature only", "OggS", false},
        {"garbage after signature", "OggS" + std::string(200, '\x5a'), false},
        {"first page only", tone.substr(0, 58), false},
        {"headers cut", tone.substr(0, 1000), false},
        {"first header damaged", flipped, false},
        {"audio cut short", tone.substr(0, tone.size() - 200), true},  // a shorter (here empty) clip
    };
    for (const Case& c : cases) {
        WavData data;
        std::string error;
        bool ok = ReadOgg(c.bytes, data, error);
        EXPECT_EQ(ok, c.decodes) << c.name << ": " << error;
        if (ok) {
            EXPECT_EQ(data.channels, 2) << c.name;
            // Pcm counts samples over both channels, so the full clip would be 5513 * 2 = 11026;
            // the cut one must have fewer.
            EXPECT_LT(data.pcm.size(), size_t{kToneFrames} * 2) << c.name;
        } else {
            // Each refusal has to give a reason.
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }

    std::filesystem::create_directories(TempDir() / "Resources");
    // Index 4 is the "headers cut" row, so keep this in step when rows are added or moved. It
    // checks that the same refusal also reaches a resource load, as an unset reference and a
    // logged error.
    std::ofstream(TempDir() / "Resources" / "Broken.ogg", std::ios::binary) << cases[4].bytes;
    Resources::SetRoot(TempDir() / "Resources");
    EXPECT_FALSE(Resources::Load<Clip>("Broken").IsSet());
    EXPECT_TRUE(log().Contains(LogType::Error, "Audio clip 'Broken' refused"));
}

TEST_F(OggClip, BundleClipsDecodeWavAndOggAndRefuseOtherData) {
    // The explicit lengths are needed because the pieces contain zero bytes, at which a string
    // built from a plain literal would stop.
    const std::string wav = std::string("RIFF") + std::string("\x28\0\0\0", 4) + "WAVEfmt " +
                            std::string("\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 20) +
                            "data" + std::string("\x04\0\0\0\x10\0\x20\0", 8);
    auto bytes = test::MakeBundle("sounds", {{"tone", "clip", "clips/tone.ogg", Tone()},
                                             {"blip", "clip", "clips/blip.wav", wav},
                                             {"junk", "clip", "clips/junk.ogg", "not audio"}});
    auto bundle = bundles::Bundle::LoadFromMemory(bytes);
    ASSERT_TRUE(bundle);
    auto tone = bundle->LoadAsset<Clip>("tone");
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->Samples(), kToneFrames);
    // A clip from a bundle takes its asset name, not the file name within the bundle.
    EXPECT_EQ(tone->Name(), "tone");
    auto blip = bundle->LoadAsset<Clip>("blip");
    ASSERT_TRUE(blip);
    EXPECT_EQ(blip->Frequency(), 8000);
    EXPECT_EQ(blip->Samples(), 2);
    // A refused clip comes back null, and the error names its path inside the bundle rather than
    // the asset name. The other clips in the same bundle still load.
    EXPECT_FALSE(bundle->LoadAsset<Clip>("junk"));
    EXPECT_TRUE(log().Contains(LogType::Error, "Audio clip 'clips/junk.ogg' refused"));
}

}  // namespace
