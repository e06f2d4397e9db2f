/*
 * Tests the static advert state: the supported and enabled format sets and the mute, fullscreen
 * and children flags. Handlers are registered under an action key and record what they hear, so a
 * test can compare the exact sequence of notifications with its writes. The mute setter notifies
 * on a change only, while the fullscreen setter also notifies when the value stays the same.
 */
#include "framework/ads/ads_interop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/framework/core/runtime_fixture.h"

namespace {

using Zell::ADS::AdTypeFlags;
using Zell::ADS::Core::AdsInterop;

class AdsInteropTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
    }

    // The key of fixture and tag identifies the handler, so a second call with the same tag builds
    // one that can remove the first. The vector is held by reference and must outlive the
    // notifications.
    AdsInterop::Handler Recorder(std::vector<bool>& into, const char* tag) {
        return AdsInterop::Handler(engine::ActionKey(this, tag), [&into](bool v) { into.push_back(v); });
    }
};

TEST_F(AdsInteropTest, StartsWithEverythingEnabledAndAllFlagsOff) {
    EXPECT_EQ(AdsInterop::supportedAds(), AdTypeFlags::Everything);
    EXPECT_EQ(AdsInterop::enabledAds(), AdTypeFlags::Everything);
    EXPECT_TRUE(HasFlag(AdsInterop::enabledAds(), AdTypeFlags::Small));
    EXPECT_FALSE(AdsInterop::muteSounds());
    EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
    EXPECT_FALSE(AdsInterop::isChildrenAudience());
    AdsInterop::SetIsChildrenAudience(true);
    EXPECT_TRUE(AdsInterop::isChildrenAudience());
}

TEST_F(AdsInteropTest, InitNarrowsBothSetsToThePresetFormats) {
    auto formats = AdTypeFlags::Interstitial | AdTypeFlags::Rewarded;
    EXPECT_EQ(AdsInterop::InitAndGetAd(formats), formats);
    EXPECT_EQ(AdsInterop::supportedAds(), formats);
    EXPECT_EQ(AdsInterop::enabledAds(), formats);
    EXPECT_FALSE(HasFlag(AdsInterop::enabledAds(), AdTypeFlags::Small));
}

TEST_F(AdsInteropTest, MuteRaisesOnlyOnChange) {
    std::vector<bool> seen;
    AdsInterop::AddOnMuteSoundsChanged(Recorder(seen, "mute"));
    // Muting starts at false, so the first write is no change and the second true repeats the
    // stored value; four writes give two notifications.
    for (bool v : {false, true, true, false}) AdsInterop::SetMuteSounds(v);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(AdsInteropTest, FullscreenRaisesOnEveryWriteAfterStoring) {
    std::vector<bool> seen;
    bool storedInHandler = true;
    AdsInterop::AddOnFullscreenAdVisibilityChanged(Recorder(seen, "fullscreen"));
    AdsInterop::AddOnFullscreenAdVisibilityChanged(
        AdsInterop::Handler(engine::ActionKey(this, "reader"),
                            [&](bool) { storedInHandler = AdsInterop::isFullscreenAdVisible(); }));
    AdsInterop::SetIsFullscreenAdVisible(false);
    AdsInterop::SetIsFullscreenAdVisible(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    // After two writes of false, a handler called before the store would still read false here.
    AdsInterop::SetIsFullscreenAdVisible(true);
    EXPECT_TRUE(storedInHandler);
    EXPECT_TRUE(AdsInterop::isFullscreenAdVisible());
}

TEST_F(AdsInteropTest, RemovedAndFailingHandlersHearNoMore) {
    std::vector<bool> seen;
    int failures = 0;
    AdsInterop::AddOnMuteSoundsChanged(Recorder(seen, "mute"));
    AdsInterop::AddOnMuteSoundsChanged(AdsInterop::Handler(engine::ActionKey(this, "thrower"), [&](bool) {
        ++failures;
        throw std::runtime_error("broken listener");
    }));
    AdsInterop::SetMuteSounds(true);
    AdsInterop::RemoveOnMuteSoundsChanged(Recorder(seen, "mute"));
    AdsInterop::SetMuteSounds(false);
    EXPECT_EQ(seen, std::vector<bool>{true});
    // The second change did not reach the thrower: one exception ends its registration and stays
    // hidden from the caller of the setter.
    EXPECT_EQ(failures, 1);
}

}  // namespace
