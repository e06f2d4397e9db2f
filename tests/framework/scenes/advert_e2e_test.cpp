// End to end through scene files: the back key leaves a scene, and the
// engine's test advert shown at the transition's dark moment holds the
// transition until the advert screen closes by itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "framework/ads/ads_interop.h"
#include "framework/ads/ads_manager.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/support/engine_test.h"
#include "tests/support/input.h"
#include "engine/runtime/runtime.h"

namespace {

namespace fs = std::filesystem;
using Zell::AdsManager;
using Zell::ADS::Core::AdsInterop;
using Zell::SceneManagement::SceneLoaderBase;

// Leaves a scene with the back key in an engine run from scene files, and follows the advert shown
// on the way until the next scene is idle. Configure points the engine at a temporary copy of the
// fixture data before the run starts. The test then waits for the first scene to rest and for the
// ads manager to exist, in that order, before it presses back; without a ready advert nothing
// would hold the transition.
class AdvertEndToEnd : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        const fs::path root = TempDir() / "data";
        fs::copy(fs::path(TIBBY_TEST_FIXTURES) / "ads_e2e", root, fs::copy_options::recursive);
        // The fixture tree has to be copied first: copy_file does not create the Resources folder,
        // and it throws if the target already exists.
        fs::copy_file(engine::DefaultDataRoot() / "Resources" / "FadeScreen.template.json",
                      root / "Resources" / "FadeScreen.template.json");
        options.dataRoot = root;
        options.buildList.reset();
        options.platform = engine::RuntimePlatform::Android;
    }

    static std::string Active() { return engine::SceneManager::ActiveScene().Name(); }
    static bool IdleOn(const std::string& scene) { return !SceneLoaderBase::IsLoadingLevel() && Active() == scene; }
};

TEST_F(AdvertEndToEnd, TestAdvertAtTheDarkMomentHoldsTheTransitionUntilItCloses) {
    runtime().Start();
    ASSERT_TRUE(RunUntil([] { return IdleOn("AdvertFrom"); }, 5));
    // The advert SDK is built a few seconds into the run.
    ASSERT_TRUE(RunUntil([] { return AdsManager::current() != nullptr; }, 7));
    engine::ads::TestScreen::SetSeconds(3);
    ASSERT_TRUE(AdsManager::IsAdReady(engine::ads::AdType::Interstitial));

    test::Input::Back();
    ASSERT_TRUE(RunUntil([] { return engine::ads::TestScreen::IsVisible(); }, 3));
    EXPECT_TRUE(AdsInterop::isFullscreenAdVisible());
    // Two seconds is less than the advert's three, so it must still be up here; the wait for
    // AdvertTo below covers the last second and the load.
    RunFor(2.0f);
    EXPECT_TRUE(engine::ads::TestScreen::IsVisible());
    EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(Active(), "AdvertFrom") << "nothing loads behind the advert";

    ASSERT_TRUE(RunUntil([] { return IdleOn("AdvertTo"); }, 5));
    EXPECT_FALSE(engine::ads::TestScreen::IsVisible());
    EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
    EXPECT_EQ(engine::ads::Record::Shows(), std::vector<engine::ads::AdType>{engine::ads::AdType::Interstitial});

    bool screenEvent = false;
    // The name checks come before std::get on purpose: && stops early, so a parameter holding
    // another type is not read as a string, which would throw.
    for (const auto& e : engine::analytics::Recorder::Events())
        for (const auto& p : e.params)
            screenEvent = screenEvent || (e.name == "screen_view" && p.name == "screen name" &&
                                          std::get<std::string>(p.value) == "AdvertTo");
    EXPECT_TRUE(screenEvent) << "the new scene is reported as a screen view";
}

}  // namespace
