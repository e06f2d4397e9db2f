// The advert preset read from data, a failing SDK start, the screen view's
// extra parameters, and the analytics log file with texts that are not UTF-8.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/workers.h"
#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;

// Gives each test its own data directory with a Resources folder. The preset file is written only
// if presetJson is filled, so tests on this fixture run without one and see the defaults.
class PresetData : public test::EngineTest {
protected:
    void Configure(RuntimeOptions& options) override {
        const auto root = TempDir() / "data";
        std::filesystem::create_directories(root / "Resources");
        options.dataRoot = root;
        if (!presetJson.empty()) std::ofstream(root / "Resources" / "AdsPreset.json") << presetJson;
    }
    std::string presetJson;
};

TEST_F(PresetData, MissingPresetGivesDefaults) {
    const ads::Preset& preset = ads::Preset::Current();
    EXPECT_EQ(preset.formats, ads::Banner | ads::Interstitial | ads::Rewarded);
    EXPECT_EQ(preset.bannerSize, ads::BannerSize::AdaptiveBanner);
    EXPECT_FALSE(preset.debugMode);
    EXPECT_EQ(preset.consent, ads::ConsentStatus::Undefined);
}

class PresetFromFile : public PresetData {
protected:
    // The text must be set before the base call, because that is where the file is written.
    void Configure(RuntimeOptions& options) override {
        presetJson = R"({"formats": 3, "bannerSize": 7, "debugMode": true, "childrenAudience": true,
                         "consent": 1, "managerIds": ["m1"], "interstitialInterval": 30})";
        PresetData::Configure(options);
    }
};

TEST_F(PresetFromFile, ReadOnceAndWritableForTheRun) {
    ads::Preset& preset = ads::Preset::Current();
    // The file stores formats as a bit set: 3 is the sum of the two lowest bits, here Banner and
    // Interstitial, leaving Rewarded out although the defaults include it.
    EXPECT_EQ(preset.formats, ads::Banner | ads::Interstitial);
    EXPECT_EQ(preset.bannerSize, ads::BannerSize::ThinBanner);
    EXPECT_TRUE(preset.debugMode);
    EXPECT_TRUE(preset.childrenAudience);
    EXPECT_EQ(preset.consent, ads::ConsentStatus::Denied);
    EXPECT_EQ(preset.managerIds, std::vector<std::string>{"m1"});
    EXPECT_FLOAT_EQ(preset.interstitialInterval, 30);

    // Current() returns a reference to one shared object, so changes made here show up in later
    // calls and the file is not read again over them.
    preset.debugMode = false;
    preset.bannerSize = ads::BannerSize{0};
    EXPECT_FALSE(ads::Preset::Current().debugMode);
    EXPECT_EQ(static_cast<int>(ads::Preset::Current().bannerSize), 0);
}

TEST_F(PresetData, BuildFailuresThrowAndRecordNoBuild) {
    ads::Record::SetBuildFailure(ads::BuildFailure::NotSupported);
    EXPECT_THROW(ads::ManagerBuilder::FromPreset({}).Build(), NotSupportedException);
    ads::Record::SetBuildFailure(ads::BuildFailure::Other);
    // Handlers are tried in order, so the narrower type has to come first to be told apart from a
    // general failure. ADD_FAILURE is used because it lets the checks below still run.
    try {
        ads::ManagerBuilder::FromPreset({}).Build();
        ADD_FAILURE() << "no exception";
    } catch (const NotSupportedException&) {
        ADD_FAILURE() << "wrong exception";
    } catch (const Exception&) {
    }
    // A failed build leaves neither a record nor a current manager, so once the failure is lifted
    // the next build starts afresh.
    EXPECT_TRUE(ads::Record::Builds().empty());
    EXPECT_EQ(ads::Record::CurrentManager(), nullptr);
    ads::Record::SetBuildFailure(ads::BuildFailure::None);
    EXPECT_NE(ads::ManagerBuilder::FromPreset({}).Build(), nullptr);
}

TEST_F(PresetData, ScreenViewCarriesExtraParametersAfterTheStandardOnes) {
    analytics::Cloud::ScreenView("game.scene", "Map", {{"mode", std::string("easy")}, {"n", int64_t{2}}});
    auto events = analytics::Recorder::Events();
    ASSERT_EQ(events.size(), 1u);
    // The two standard parameters come first, screen class and then screen name, so the extras
    // take positions 2 and 3 in the order given.
    ASSERT_EQ(events[0].params.size(), 4u);
    EXPECT_EQ(events[0].params[1].name, "screen name");
    EXPECT_EQ(std::get<std::string>(events[0].params[1].value), "Map");
    EXPECT_EQ(events[0].params[2].name, "mode");
    EXPECT_EQ(std::get<int64_t>(events[0].params[3].value), 2);
}

TEST_F(PresetData, InvalidUtf8IsLoggedWithReplacementCharactersAndTheEventKept) {
    const auto file = TempDir() / "analytics.log";
    analytics::Recorder::SetLogFile(file.string());
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is a plain "(" and cannot continue it. Only
    // the first byte is therefore invalid: the file gets the three bytes EF BF BD in its place,
    // and the parenthesis stays.
    const std::string bad = std::string("Map") + char(0xC3) + char(0x28);
    analytics::Cloud::Event("LogScreen", {{"message", bad}});
    // A second event shows that the bad text did not stop the log from taking further lines.
    analytics::Cloud::Event("after");

    ASSERT_EQ(analytics::Recorder::Events().size(), 2u);
    std::ifstream in(file);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "{\"service\":\"cloud\",\"name\":\"LogScreen\",\"params\":{\"message\":\"Map\xEF\xBF\xBD(\"}}");
    EXPECT_EQ(second, R"({"service":"cloud","name":"after"})");
    // The replacement happens quietly; no error is logged for it.
    log().ExpectNoErrors();
}

// SDK stand-ins chain their steps: each step's thread starts the next one.
TEST_F(PresetData, WorkerThreadStartedByAWorkerIsJoinedToo) {
    std::atomic<int> steps{0};
    Workers::Run([&] {
        ++steps;
        Workers::Run([&] {
            ++steps;
            Workers::Run([&] { ++steps; });
        });
    });
    // One call has to wait for workers that did not exist when it began. The nested tasks also
    // refer to the local counter, so returning early would leave them with a dangling reference.
    Workers::JoinAll();
    EXPECT_EQ(steps.load(), 3);
    EXPECT_EQ(Workers::Running(), 0);
}

}  // namespace
