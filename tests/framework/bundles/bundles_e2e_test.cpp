// Content bundles from start to finish on the loopback HTTPS server, with the
// manifest deciding languages and versions: a first start online, a language
// switch, a start offline from the cache, and a start after a download that
// was cut off when the program was killed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/bundles/cache.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "framework/bundles/localization_bundles.h"
#include "framework/bundles/main_manifest.h"
#include "framework/localization/localization_manager.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/framework/bundles/bundle_fixture.h"

namespace {

using Languages::Language;
using Zell::LocalizationManager;
using Zell::AssetBundles::BundlesManager;
using Zell::AssetBundles::LoadManifestBundle;
using Zell::AssetBundles::LocalizationBundles;
using Zell::AssetBundles::MainManifest;
using Zell::SceneManagement::SceneLoaderBase;

// A mono 16-bit clip of that many silent samples.
std::string Wav(int samples) {
    auto le32 = [](uint32_t v) {
        return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    };
    const uint32_t data = static_cast<uint32_t>(samples) * 2;
    return "RIFF" + le32(36 + data) + "WAVEfmt " + le32(16) +
           std::string("\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 16) + "data" + le32(data) +
           std::string(data, '\0');
}

constexpr int kEnglishSamples = 8;
constexpr int kRussianSamples = 16;

class BundlesEndToEndThreadTest : public zelltest::BundleThreadTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        BundleThreadTest::Configure(options);
        options.buildList = std::vector<std::string>{"InitScene", "MainMenu", "Map"};
        options.systemLanguage = engine::SystemLanguage::English;
        // Cache and saved values outlive one run, as on a device.
        options.store = nullptr;
        options.persistentStore = true;
        options.persistentDataPath = device / "persistent";
        options.temporaryCachePath = device / "cache";
    }
    void SetUp() override {
        startupRoutines = true;
        extraScenes = {"MainMenu", "Map"};
        bundleSettings = R"({"manifest_state": 6, "update_manifest_delay": 0, "debug_mode": true, "bundles": [
            {"path": {"prefix": "main", "postfix": ".locale"}, "localized": true},
            {"path": {"prefix": "main", "postfix": "nonlanguage.locale"}}]})";
        Serve(kRoot + "AndroidBundles", "AndroidBundles",
              {{"AssetBundleManifest", "manifest", "m.json",
                R"({"bundles": [
                    {"name": "english.locale", "hash": "000000000000000000000000000000e1"},
                    {"name": "russian.locale", "hash": "000000000000000000000000000000a1"},
                    {"name": "nonlanguage.locale", "hash": "000000000000000000000000000000c1"}]})"}});
        Serve(kRoot + "english.locale", "english.locale", {{"blip", "clip", "blip.wav", Wav(kEnglishSamples)}});
        Serve(kRoot + "russian.locale", "russian.locale", {{"blip", "clip", "blip.wav", Wav(kRussianSamples)}});
        Serve(kRoot + "nonlanguage.locale", "nonlanguage.locale", {{"click", "clip", "click.wav", Wav(4)}});
        BundleThreadTest::SetUp();
    }
    ~BundlesEndToEndThreadTest() override {
        std::error_code ec;
        std::filesystem::remove_all(device, ec);
    }
    // The program stopped and started again on the same device.
    void NextRun(bool offline) {
        engine::Store().Save();
        TearDown();
        startOffline = offline;
        events.clear();
        BundleThreadTest::SetUp();
    }

    std::shared_ptr<LocalizationBundles> Storage() {
        return std::dynamic_pointer_cast<LocalizationBundles>(LocalizationManager::storage());
    }
    bool Busy() {
        if (MainManifest::loader && MainManifest::loader->load_operation &&
            !MainManifest::loader->load_operation->IsDone())
            return true;
        for (int i = 0; i < BundlesManager::CountBundles(); ++i) {
            auto b = BundlesManager::GetBundle(i);
            if (b->loader && b->loader->load_operation && !b->loader->load_operation->IsDone()) return true;
        }
        return false;
    }
    // Plays scene changes, as a player going in and out of the map, until the voices are ready.
    bool ReadyAfterTransitions() {
        for (int round = 0; round < 4; ++round) {
            const bool ok = test::PumpUntil([&] { return !SceneLoaderBase::IsLoadingLevel() && !Busy(); }, 8000,
                                            [&] { Step(Busy() ? 0.0f : 1.0f / 30.0f); });
            if (!ok) return false;
            if (Storage() && Storage()->IsLanguageReady()) return true;
            SceneLoaderBase::SwitchToScene(round % 2 ? "MainMenu" : "Map", 0.1f);
            StepFrames(2);
        }
        return Storage() && Storage()->IsLanguageReady();
    }
    int BlipSamples() {
        auto clip = LocalizationManager::GetSound("blip");
        return clip ? clip->Samples() : -1;
    }
    size_t Requests(const std::string& name) { return server.RequestCount(kRoot + name); }

    const std::string kRoot = "/AndroidBundles/2/";
    std::filesystem::path device = test::MakeTempDir("bundles-device");
};

TEST_F(BundlesEndToEndThreadTest, FirstStartSwitchOfflineStartAndACutOffDownload) {
    // First start: the manifest, the language bundle and the shared one.
    EXPECT_EQ(LoadManifestBundle::GetMainManifestURL(), server.Url(kRoot + "AndroidBundles"));
    ASSERT_TRUE(ReadyAfterTransitions());
    EXPECT_EQ(Requests("AndroidBundles"), 1u);
    EXPECT_EQ(Requests("english.locale"), 1u);
    EXPECT_EQ(Requests("nonlanguage.locale"), 1u);
    EXPECT_EQ(Requests("russian.locale"), 0u);
    EXPECT_EQ(Storage()->loaded_lang, Language::English);
    EXPECT_EQ(BlipSamples(), kEnglishSamples);
    EXPECT_TRUE(LocalizationManager::GetSound("click"));
    EXPECT_EQ(BundlesManager::GetBundle(0)->loadedBundle()->Name(), "english.locale");

    // The player switches to Russian: Russian voices after the next scene change.
    LocalizationManager::SetLanguage(Language::Russian);
    ASSERT_TRUE(ReadyAfterTransitions());
    EXPECT_EQ(Storage()->loaded_lang, Language::Russian);
    EXPECT_EQ(BlipSamples(), kRussianSamples);
    EXPECT_EQ(Requests("russian.locale"), 1u);
    EXPECT_TRUE(engine::bundles::Cache::IsVersionCached(server.Url(kRoot + "russian.locale"),
                                                        engine::bundles::Hash128::Parse(
                                                            "000000000000000000000000000000a1")));

    // Next start without network: everything from the cache, Russian kept.
    NextRun(true);
    ASSERT_TRUE(ReadyAfterTransitions());
    EXPECT_EQ(MainManifest::GetState(), MainManifest::State::Loaded);
    EXPECT_EQ(Storage()->loaded_lang, Language::Russian);
    EXPECT_EQ(BlipSamples(), kRussianSamples);
    EXPECT_EQ(Requests("AndroidBundles"), 1u);
    EXPECT_EQ(Requests("russian.locale"), 1u);
    EXPECT_EQ(Requests("nonlanguage.locale"), 1u);
    EXPECT_EQ(Count("Started"), 0);

    // A run killed mid-download leaves only a part file; the next start does not trust it.
    const auto folder = engine::bundles::Cache::Root() / "russian.locale";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "000000000000000000000000000000a1.part0") << "PK\x03\x04 cut off";
    NextRun(false);
    ASSERT_TRUE(ReadyAfterTransitions());
    EXPECT_EQ(Storage()->loaded_lang, Language::Russian);
    EXPECT_EQ(BlipSamples(), kRussianSamples);
    EXPECT_EQ(Requests("russian.locale"), 2u);
    EXPECT_FALSE(log().Contains(engine::LogType::Error, "russian.locale"));
}

}  // namespace
