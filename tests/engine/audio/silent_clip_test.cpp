// Silent clip descriptions: sizes from data are checked before they become a sample count.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/audio/clip.h"
#include "engine/resources/resources.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;

class SilentClip : public test::EngineTest {};

// Length times frequency must fit an int, and the channel count is held to a range too. The first
// row works out as 2.5 s * 1000 Hz = 2500 samples, and its two channels do not double that.
// PastInt gives 100000 * 48000 = 4.8e9, above the int limit of 2147483647.
TEST_F(SilentClip, DescriptionsOutOfRangeAreRefusedWithTheirFile) {
    struct Case {
        const char* name;
        const char* json;
        int samples;  // -1: refused
    };
    const Case cases[] = {
        {"Plain", R"({"length": 2.5, "channels": 2, "frequency": 1000})", 2500},
        {"Huge", R"({"length": 1e30, "frequency": 44100})", -1},
        {"PastInt", R"({"length": 100000, "frequency": 48000})", -1},
        {"ManyChannels", R"({"length": 1, "channels": 100000})", -1},
    };
    const auto root = TempDir() / "res";
    std::filesystem::create_directories(root);
    // The temporary stream closes at the end of the statement, so each file is complete on disk
    // before Load reads it.
    for (const Case& c : cases) std::ofstream(root / (std::string(c.name) + ".clip.json")) << c.json;
    Resources::SetRoot(root.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, errors of earlier cases would add to the count of exactly one below.
        log().Clear();
        auto clip = Resources::Load<audio::Clip>(c.name);
        if (c.samples < 0) {
            EXPECT_FALSE(clip.IsSet());
            ASSERT_EQ(log().Count(LogType::Error), 1) << log().Dump();
            EXPECT_TRUE(log().Contains(LogType::Error, c.name)) << log().Dump();
        } else {
            ASSERT_TRUE(clip.IsSet());
            EXPECT_EQ(clip->Samples(), c.samples);
        }
    }
}

}  // namespace
