/*
 * Runs the voice storage against a local bundle server and checks which language it loads, what a
 * failed switch leaves behind and when old clips go away. The fixture declares one localized
 * bundle and one shared by the languages, and serves them before the runtime starts. Tests then
 * drive frames and scene changes until the storage reports its language ready, and look sounds up
 * through LocalizationManager. The server answers outside the frame loop, so the helpers hold game
 * time still while a bundle is loading.
 */
#include "framework/bundles/localization_bundles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "framework/localization/localization_manager.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/framework/bundles/bundle_fixture.h"

namespace {

using Languages::Language;
using Zell::LocalizationManager;
using Zell::AssetBundles::BundlesManager;
using Zell::AssetBundles::LocalizationBundles;
using Zell::SceneManagement::SceneLoaderBase;

// The binary pieces are built with explicit lengths because they contain zero bytes; built from a
// plain C string, each would end at its first zero.
const std::string kWav = std::string("RIFF") + std::string("\x28\0\0\0", 4) + "WAVEfmt " +
                         std::string("\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 20) +
                         "data" + std::string("\x04\0\0\0\x10\0\x20\0", 8);

class VoiceBundlesThreadTest : public zelltest::BundleThreadTest {
protected:
    // The base options are applied first, so the scenes and the device language set here win.
    // Ukrainian has no voice bundle among the served files, which is what makes the choice of
    // Russian worth testing.
    void Configure(engine::RuntimeOptions& options) override {
        BundleThreadTest::Configure(options);
        options.buildList = std::vector<std::string>{"InitScene", "MainMenu", "Map"};
        options.systemLanguage = engine::SystemLanguage::Ukrainian;
    }
    void SetUp() override {
        // The fields and the served files have to be in place before the base SetUp, because the
        // startup routines are switched on and the storage begins loading with them.
        startupRoutines = true;
        extraScenes = {"MainMenu", "Map"};
        bundleSettings = R"({"manifest_state": 1, "bundles": [
            {"path": {"prefix": "main", "postfix": ".locale"}, "localized": true},
            {"path": {"prefix": "main", "postfix": "nonlanguage.locale"}}]})";
        const std::string root = "/AndroidBundles/2/";
        // Both languages carry a clip under the same name, "blip", so a lookup by name shows which
        // language is in use by the clip object it returns.
        for (const char* lang : {"russian", "english"})
            ServeLater(root + lang + ".locale", lang, {{"blip", "clip", "blip.wav", kWav}});
        ServeLater(root + "nonlanguage.locale", "nonlanguage", {{"click", "clip", "click.wav", kWav}});
        BundleThreadTest::SetUp();
    }
    void ServeLater(const std::string& path, const std::string& name,
                    const std::vector<test::BundleAsset>& assets) {
        // Only the bundle name gets the suffix here: "russian" becomes "russian.locale", while the
        // path is expected to be complete already.
        Serve(path, name + ".locale", assets);
    }
    std::shared_ptr<LocalizationBundles> Storage() {
        // The cast gives null if the manager holds another kind of storage, so the first test
        // asserts the result before using it.
        return std::dynamic_pointer_cast<LocalizationBundles>(LocalizationManager::storage());
    }
    bool Busy() {
        for (int i = 0; i < BundlesManager::CountBundles(); ++i) {
            auto b = BundlesManager::GetBundle(i);
            // A bundle with no loader, or whose loader has not started an operation, counts as
            // idle.
            if (b->loader && b->loader->load_operation && !b->loader->load_operation->IsDone()) return true;
        }
        return false;
    }
    // Scene changes until the storage is ready, with every frame checked by `each`.
    bool ReadyAfterTransitions(const std::function<void()>& each = {}) {
        // Each round waits for scene and bundle loads to settle, and changes scene if the language
        // is still not ready: to Map, then MainMenu, then Map. After the third change just two
        // frames run before the last check. A wait that times out gives false at once.
        for (int round = 0; round < 3; ++round) {
            const std::string next = round % 2 ? "MainMenu" : "Map";
            bool ok = test::PumpUntil([&] { return !SceneLoaderBase::IsLoadingLevel() && !Busy(); }, 8000,
                                      [&] {
                                          // With a load in flight the frame advances no game time,
                                          // so a slow answer from the server cannot use up delays
                                          // counted in frame time.
                                          Step(Busy() ? 0.0f : 1.0f / 30.0f);
                                          if (each) each();
                                      });
            if (!ok) return false;
            if (Storage()->IsLanguageReady()) return true;
            SceneLoaderBase::SwitchToScene(next, 0.1f);
            StepFrames(2);
        }
        return Storage()->IsLanguageReady();
    }

    // Languages reported by OnTargetChanged, in the order they arrived.
    std::vector<Language> targets;
};

TEST_F(VoiceBundlesThreadTest, UkrainianDeviceGetsRussianVoices) {
    auto storage = Storage();
    ASSERT_TRUE(storage);
    ASSERT_TRUE(ReadyAfterTransitions());
    EXPECT_EQ(storage->target_lang, Language::Russian);
    EXPECT_EQ(storage->loaded_lang, Language::Russian);
    EXPECT_TRUE(LocalizationManager::GetSound("blip"));
    EXPECT_TRUE(LocalizationManager::GetSound("click"));
    // English is served as well, so a count of zero shows that it was not asked for at all, not
    // merely that it lost to Russian.
    EXPECT_EQ(server.RequestCount("/AndroidBundles/2/english.locale"), 0u);
}

TEST_F(VoiceBundlesThreadTest, AFailedSwitchKeepsAndReportsTheLanguageInUse) {
    auto storage = Storage();
    ASSERT_TRUE(ReadyAfterTransitions());
    auto russian = LocalizationManager::GetSound("blip");
    // The failing route is set after Russian has loaded, so it affects the switch and not the
    // start.
    server.Route("/AndroidBundles/2/english.locale", 500, "down");
    // Subscribing this late keeps the start's own target changes out of the list, which then holds
    // the attempt and the return.
    storage->OnTargetChanged += engine::Action<Language>([this](Language l) { targets.push_back(l); });

    LocalizationManager::SetLanguage(Language::English);
    EXPECT_EQ(storage->target_lang, Language::English);
    // SetLanguage moves the target to English at once; the wait ends when the failed load moves it
    // back. Quarter-second frames get through game-time waits in fewer steps.
    ASSERT_TRUE(test::PumpUntil([&] { return storage->target_lang != Language::English; }, 8000,
                                [&] { Step(Busy() ? 0.0f : 0.25f); }));
    EXPECT_EQ(storage->target_lang, Language::Russian);
    EXPECT_EQ(targets, (std::vector<Language>{Language::English, Language::Russian}));
    EXPECT_TRUE(storage->IsLanguageReady());
    // The same clip object, not merely one of the same name: the Russian bundle was not unloaded
    // and loaded again.
    EXPECT_EQ(LocalizationManager::GetSound("blip").Get(), russian.Get());
}

TEST_F(VoiceBundlesThreadTest, ASwitchNeverServesAReleasedClip) {
    auto storage = Storage();
    ASSERT_TRUE(ReadyAfterTransitions());
    auto russian = LocalizationManager::GetSound("blip");
    ASSERT_TRUE(russian);
    bool released = false;
    LocalizationManager::SetLanguage(Language::English);
    // The check runs after each frame because a released clip might stay in the table for just a
    // frame or two. The flag keeps its value once set, so a later good frame cannot hide it.
    ASSERT_TRUE(ReadyAfterTransitions([&] {
        for (auto& [name, clip] : storage->language_sounds) released = released || !clip;
    }));
    EXPECT_FALSE(released);
    EXPECT_EQ(storage->loaded_lang, Language::English);
    auto english = LocalizationManager::GetSound("blip");
    ASSERT_TRUE(english);
    EXPECT_NE(english.Get(), russian.Get());
    EXPECT_FALSE(russian);  // released with its bundle
}

}  // namespace
