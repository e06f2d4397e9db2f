/*
 * Follows managed bundles through their life: loading with a scene or ahead of time, release,
 * reload and naming. The shared fixture serves the voice bundles and starts the framework's
 * startup routines; derived fixtures add their own bundle declarations after the two voice
 * entries. Tests change scenes through SceneLoaderBase and pump frames until the scene has
 * settled, then compare the bundle's state with the server's request counts. The last fixture
 * needs no server and checks how a localized bundle gets its name from the device language.
 */
#include "framework/bundles/managed_bundle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/resources/assets.h"
#include "engine/scene/scene.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/framework/bundles/bundle_fixture.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

using engine::LogType;
using Zell::AssetBundles::BundlesManager;
using Zell::AssetBundles::ManagedBundle;
using Zell::SceneManagement::SceneLoaderBase;

class ManagedBundleThreadTest : public zelltest::BundleThreadTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        BundleThreadTest::Configure(options);
        options.buildList = std::vector<std::string>{"InitScene", "MainMenu", "Map"};
    }
    void SetUp() override {
        // Derived fixtures fill in bundleSettings before calling this, because the base SetUp
        // comes last and the routines enabled here start with the runtime.
        startupRoutines = true;
        extraScenes = {"MainMenu", "Map"};
        // The voice storage starts with the manager and loads the first two entries.
        for (const char* name : {"english.locale", "russian.locale", "nonlanguage.locale"})
            Serve(std::string("/AndroidBundles/2/") + name, name);
        BundleThreadTest::SetUp();
    }
    static std::string Declared(const std::string& extra) {
        // The two voice entries take indices 0 and 1, so the first bundle in extra has index 2.
        // The text ends in a comma before extra, which therefore must not be empty.
        return R"({"manifest_state": 1, "bundles": [
            {"path": {"prefix": "main", "postfix": ".locale"}, "localized": true},
            {"path": {"prefix": "main", "postfix": "nonlanguage.locale"}}, )" +
               extra + "]}";
    }
    // Frames stand still in time while a bundle is on the wire.
    bool PumpUntil(const std::function<bool()>& done) {
        // The namespace is required: a plain PumpUntil here would find this method and not the
        // helper.
        return test::PumpUntil(done, 8000, [&] {
            bool busy = false;
            for (int i = 0; i < BundlesManager::CountBundles(); ++i) {
                auto b = BundlesManager::GetBundle(i);
                busy =
                    busy || (b->loader && b->loader->load_operation && !b->loader->load_operation->IsDone());
            }
            Step(busy ? 0.0f : 1.0f / 30.0f);
        });
    }
    bool SettleOn(const std::string& scene) {
        // Both conditions are needed. When the current scene is being reloaded, its name already
        // matches while the load is still running.
        return PumpUntil([&] {
            return !SceneLoaderBase::IsLoadingLevel() && engine::SceneManager::ActiveScene().Name() == scene;
        });
    }
    std::string PathOf(int index) {
        // These bundles are not localized, so the address is asked for without a language. The
        // server's base address is cut off, leaving the path that Serve and RequestCount take.
        return BundlesManager::GetBundle(index)
            ->GetURL(Languages::Language::None)
            .substr(server.Url("").size());
    }
};

class MapBundleThreadTest : public ManagedBundleThreadTest {
protected:
    void SetUp() override {
        // Declares index 2 as a bundle that belongs to Map and is released in other scenes.
        bundleSettings = Declared(R"({"path": {"prefix": "main", "postfix": "map.bundle"},
            "dependentScenesArray": ["Map"], "unloadOnOtherScenes": true})");
        ManagedBundleThreadTest::SetUp();
    }
};

TEST_F(MapBundleThreadTest, LoadsOnTheWayIntoItsSceneAndIsReleasedOnLeaving) {
    Serve(PathOf(2), "map.bundle");
    ASSERT_TRUE(SettleOn("MainMenu"));
    auto map = BundlesManager::GetBundle(2);
    EXPECT_FALSE(map->isLoaded());
    // The count rules out a download that has begun as well as one that has finished.
    EXPECT_EQ(server.RequestCount(PathOf(2)), 0u);

    SceneLoaderBase::SwitchToScene("Map", 0.2f);
    ASSERT_TRUE(SettleOn("Map"));
    ASSERT_TRUE(map->isLoaded());
    // The handle is kept through the scene change below. It turns false there even though the test
    // still holds it, so release does not wait for the last holder.
    auto held = map->loadedBundle();
    EXPECT_TRUE(held->Contains("hello"));
    EXPECT_EQ(map->progress(), 1.0f);

    SceneLoaderBase::SwitchToScene("MainMenu", 0.2f);
    ASSERT_TRUE(SettleOn("MainMenu"));
    EXPECT_FALSE(map->isLoaded());
    EXPECT_FALSE(held);  // released
    // One visit to Map costs one download, and leaving the scene asks for nothing more.
    EXPECT_EQ(server.RequestCount(PathOf(2)), 1u);
}

class PreloadThreadTest : public ManagedBundleThreadTest {
protected:
    void SetUp() override {
        // Two bundles to be prepared at startup, at indices 2 and 3 in the order declared.
        bundleSettings = Declared(R"(
            {"path": {"prefix": "main", "postfix": "first.bundle"}, "awakePrepare": true},
            {"path": {"prefix": "main", "postfix": "second.bundle"}, "awakePrepare": true})");
        ManagedBundleThreadTest::SetUp();
    }
};

TEST_F(PreloadThreadTest, PreloadsOneBundleAfterAnother) {
    Serve(PathOf(2), "first.bundle");
    Serve(PathOf(3), "second.bundle");
    // Holding back the first answer exposes loading in parallel: a second request would reach the
    // server while the first is still open.
    server.Stall(PathOf(2));
    ASSERT_TRUE(SettleOn("MainMenu"));
    // The request has to arrive before the frames below mean anything; otherwise the zero count
    // could just mean that preloading had not begun.
    ASSERT_TRUE(server.WaitForRequests(PathOf(2), 1));
    StepFrames(5, 0.0f);
    EXPECT_EQ(server.RequestCount(PathOf(3)), 0u);

    server.Release(PathOf(2));
    ASSERT_TRUE(PumpUntil([] { return BundlesManager::GetBundle(3)->isLoaded(); }));
    EXPECT_TRUE(BundlesManager::GetBundle(2)->isLoaded());
    EXPECT_EQ(server.RequestCount(PathOf(3)), 1u);
}

TEST_F(PreloadThreadTest, LookupsOutsideTheDeclaredBundlesGiveNone) {
    // Two voice entries and two preloads make 4, so -1 and 4 are the nearest indices outside the
    // range on either side.
    EXPECT_EQ(BundlesManager::CountBundles(), 4);
    for (int index : {-1, 4}) {
        EXPECT_FALSE(BundlesManager::GetBundle(index)) << index;
        EXPECT_TRUE(log().Contains(LogType::Error, "Bundle index " + std::to_string(index) + " is outside"));
    }
    EXPECT_EQ(BundlesManager::GetBundle("second.bundle"), BundlesManager::GetBundle(3));
    EXPECT_FALSE(BundlesManager::GetBundle("third.bundle"));
    // The callback fails the test if it is called for an index outside the range.
    BundlesManager::LoadAsync(7, [](Zell::AssetBundles::BundleRef) { FAIL(); });
}


TEST_F(MapBundleThreadTest, ReloadReleasesHeldBundlesAndLoadsThemAgainWithTheScene) {
    Serve(PathOf(2), "map.bundle");
    ASSERT_TRUE(SettleOn("MainMenu"));
    auto shared = BundlesManager::GetBundle(1);
    // Bundle 1 was loaded at startup, so the first reload has one held bundle to release and one,
    // the map's, that was not held.
    ASSERT_TRUE(shared->isLoaded());
    auto map = BundlesManager::GetBundle(2);

    // A bundle not held is left alone.
    BundlesManager::ReloadAllBundlesAndScene();
    // Checked before a frame has run: the release happens inside the call, and loading again comes
    // with the scene.
    EXPECT_FALSE(shared->isLoaded());
    ASSERT_TRUE(SettleOn("MainMenu"));
    EXPECT_TRUE(shared->isLoaded());
    EXPECT_FALSE(map->isLoaded());
    EXPECT_EQ(server.RequestCount(PathOf(2)), 0u);

    SceneLoaderBase::SwitchToScene("Map", 0.2f);
    ASSERT_TRUE(SettleOn("Map"));
    auto held = map->loadedBundle();
    auto text = held->LoadAsset<engine::TextAsset>("hello");
    ASSERT_TRUE(text);
    // An object placed in the current scene. It disappears if the scene is really loaded again,
    // which the unchanged scene name could not show.
    auto marker = engine::SceneObject::Create("Marker");

    BundlesManager::ReloadAllBundlesAndScene();
    EXPECT_FALSE(map->isLoaded());
    EXPECT_FALSE(held);  // released
    EXPECT_TRUE(text);  // released without its assets
    // Without this check SettleOn could succeed at once on the old scene, since Map is already
    // active.
    ASSERT_TRUE(SceneLoaderBase::IsLoadingLevel());
    ASSERT_TRUE(SettleOn("Map"));
    EXPECT_FALSE(marker);  // the scene was loaded again
    ASSERT_TRUE(map->isLoaded());
    EXPECT_NE(map->loadedBundle(), held);
    EXPECT_FALSE(log().Contains(LogType::Error, "is dependent all scenes"));
}

// Without a loader, a language bundle is named after the language as the enum
// writes it; a device language the enum has no name for gives the main one's.
struct DeviceLanguage {
    // Also becomes the suffix of the generated test name, so it has to be unique and made of
    // letters, digits or underscores.
    const char* name;
    engine::SystemLanguage device;
    const char* bundle;
    const char* file;  // the address's last part: bundle files are named in lower case
};

class LocalizedNameTest : public zelltest::RuntimeTest, public ::testing::WithParamInterface<DeviceLanguage> {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        // The language is part of the runtime's options, so it is set here and not in the test
        // body after Start().
        options.systemLanguage = GetParam().device;
    }
};

TEST_P(LocalizedNameTest, TheBundleIsNamedAfterTheLanguage) {
    Start();
    Zell::AssetBundles::ManagedBundleData data;
    data.path = Zell::PathInfo("main", ".locale");
    data.localized = true;
    auto bundle = std::make_shared<ManagedBundle>(data);
    EXPECT_EQ(bundle->name(), GetParam().bundle);
    const std::string url = bundle->ToString();
    // Takes what follows the last slash of the address. For Russian that is "russian.locale",
    // although the bundle's own name keeps its capital letter.
    EXPECT_EQ(url.substr(url.rfind('/') + 1), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Devices, LocalizedNameTest,
                         ::testing::Values(DeviceLanguage{"English", engine::SystemLanguage::English, "English.locale",
                                                          "english.locale"},
                                           DeviceLanguage{"Russian", engine::SystemLanguage::Russian, "Russian.locale",
                                                          "russian.locale"},
                                           DeviceLanguage{"Unknown", engine::SystemLanguage::Unknown, "English.locale",
                                                          "english.locale"}),
                         [](const ::testing::TestParamInfo<DeviceLanguage>& info) { return info.param.name; });

}  // namespace
