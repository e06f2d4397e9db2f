/*
 * Checks how the main manifest is fetched, numbered, cached and read. The fixture serves a
 * manifest bundle from the local server, and Ask() requests it and pumps frames until the callback
 * has answered. Two kinds of state matter: the manifest state in memory, which NewStart() clears
 * to imitate a restart, and the cache version in the key-value store, which survives that. Tests
 * tell a download from a cache hit by the server's request count and the stored version.
 */
#include "framework/bundles/main_manifest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time_span.h"
#include "framework/bundles/bundle_settings.h"
#include "framework/bundles/managed_bundle.h"
#include "tests/framework/bundles/bundle_fixture.h"

namespace {

using Languages::Language;
using Zell::AssetBundles::LoadManifestBundle;
using Zell::AssetBundles::MainManifest;
using Zell::AssetBundles::ManifestPtr;

// Builds the manifest's JSON with the same hash for each name, and a comma before each entry but
// the first. Names are inserted without escaping, so they must not contain quotes or backslashes.
std::string ManifestJson(const std::vector<std::string>& names) {
    std::string json = R"({"bundles": [)";
    for (size_t i = 0; i < names.size(); ++i)
        json += (i ? ", " : "") + std::string(R"({"name": ")") + names[i] +
                R"(", "hash": "0123456789abcdef0123456789abcdef"})";
    return json + "]}";
}

class MainManifestThreadTest : public zelltest::BundleThreadTest {
protected:
    void SetUp() override {
        // The settings go in before the base SetUp; the manifest address is read after it, when
        // the server that the address points to is available.
        bundleSettings = R"({"manifest_state": 6, "update_manifest_delay": 0, "bundles": [
            {"path": {"prefix": "main", "postfix": ".locale"}, "localized": true},
            {"path": {"prefix": "main", "postfix": "nonlanguage.locale"}}]})";
        BundleThreadTest::SetUp();
        const std::string url = LoadManifestBundle::GetMainManifestURL();
        // The server routes by path, so its own base address is cut from the front of the full
        // URL.
        manifestPath = url.substr(server.Url("").size());
        // english.locale is listed twice on purpose: the test of available languages expects it to
        // be reported once.
        Serve(manifestPath, "AndroidBundles",
              {{"AssetBundleManifest", "manifest", "m.json",
                ManifestJson({"english.locale", "nonlanguage.locale", "russian.locale", "english.locale"})}});
    }
    // Asks for the manifest as a fresh start would, and runs its loader to the end.
    ManifestPtr Ask(bool force = false) {
        ManifestPtr got;
        // Kept apart from the result, since a null manifest is a valid answer and must not look
        // like a missing one.
        bool called = false;
        auto loader = MainManifest::GetManifest(
            [&](ManifestPtr m) {
                got = m;
                called = true;
            },
            force);
        // A null loader means the request was answered without loading, and the callback has
        // already run.
        if (loader) loader->LoadAsync();
        EXPECT_TRUE(test::PumpUntil([&] { return called; }, 5000,
                                    [&] {
                                        const bool busy = loader && loader->load_operation &&
                                                          !loader->load_operation->IsDone();
                                        Step(busy ? 0.0f : 1.0f / 30.0f);
                                    }));
        return got;
    }
    // Resets the state in memory and leaves the stored version and the cached bundle alone, as a
    // restart of the program would.
    void NewStart() { MainManifest::manifest_state = MainManifest::State::Empty; }
    // Gives -1 while no version has been stored.
    int Stored() { return engine::Store().GetInt(MainManifest::lastManifestCachePref, -1); }

    std::string manifestPath;
};

TEST_F(MainManifestThreadTest, CacheVersionWrapsAfterFifteenAndStaysReadableOffline) {
    // Starting from 14, the first download takes version 15 and the forced one wraps to 1, not 0
    // or 16.
    engine::Store().SetInt(MainManifest::lastManifestCachePref, 14);
    ASSERT_TRUE(Ask());
    EXPECT_EQ(Stored(), 15);
    EXPECT_EQ(MainManifest::GetState(), MainManifest::State::Loaded);
    EXPECT_EQ(server.RequestCount(manifestPath), 1u);

    // Offline, version 15 is read as stored and found in the cache.
    engine::net::SetReachability(engine::net::NetworkReachability::None);
    NewStart();
    EXPECT_TRUE(Ask());
    EXPECT_EQ(Stored(), 15);
    EXPECT_EQ(server.RequestCount(manifestPath), 1u);

    // The state is already Loaded here, so without force the manifest would be answered from
    // memory; force makes it download again under the next version.
    engine::net::SetReachability(engine::net::NetworkReachability::LocalArea);
    EXPECT_TRUE(Ask(true));
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(server.RequestCount(manifestPath), 2u);

    // After the wrap, an offline start has to find version 1 in the cache. The unchanged request
    // count shows that nothing was downloaded.
    engine::net::SetReachability(engine::net::NetworkReachability::None);
    NewStart();
    EXPECT_TRUE(Ask());
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(server.RequestCount(manifestPath), 2u);
}

TEST_F(MainManifestThreadTest, AnsweredOnceLoadedAndNotFoundWithoutNetwork) {
    EXPECT_THROW(MainManifest::GetManifest(nullptr), engine::ArgumentNullException);
    // Called a second time to read the message, which must name the parameter exactly as spelled
    // here.
    try {
        MainManifest::GetManifest(nullptr);
    } catch (const engine::ArgumentNullException& e) {
        EXPECT_NE(std::string(e.what()).find("resul_call"), std::string::npos);
    }

    engine::net::SetReachability(engine::net::NetworkReachability::None);
    // Nothing has been cached yet, so being offline leaves no source for the manifest: the answer
    // is null and the server sees no request.
    EXPECT_FALSE(Ask());
    EXPECT_EQ(MainManifest::GetState(), MainManifest::State::NotFound);
    EXPECT_EQ(server.RequestCount(manifestPath), 0u);
    // A settled state answers at once, without a loader.
    bool called = false;
    // The callback runs before GetManifest returns. It sets the flag only for a null manifest, so
    // the next check covers both the call and its argument.
    EXPECT_EQ(MainManifest::GetManifest([&](ManifestPtr m) { called = !m; }), nullptr);
    EXPECT_TRUE(called);
}

TEST_F(MainManifestThreadTest, RefreshDelayOfSevenDaysOnTheClock) {
    NewStart();
    Zell::AssetBundles::BundlesSettingsData::Current().update_manifest_delay = 7;
    ASSERT_TRUE(Ask());
    EXPECT_EQ(Stored(), 1);
    // This local type hides the fixture's Step() method for the rest of the test body; Ask() still
    // uses the method.
    struct Step {
        int days;
        int stored;
    };
    // The days add up on the clock. After 3 days version 1 is kept; 5 more make 8, past the delay
    // of 7, so version 2 is fetched; 6 days after that refresh is too early again, though 14 have
    // passed in total.
    for (const Step& s : {Step{3, 1}, Step{5, 2}, Step{6, 2}}) {
        clock().Advance(engine::TimeSpan::FromDays(s.days));
        NewStart();
        ASSERT_TRUE(Ask()) << s.days;
        EXPECT_EQ(Stored(), s.stored) << s.days;
    }
}

TEST_F(MainManifestThreadTest, LanguagesFromTheManifestInOrderOfFirstAppearance) {
    auto manifest = Ask();
    ASSERT_TRUE(manifest);
    std::vector<std::string> others;
    // Names that are not a language go to the second argument. The list english, nonlanguage,
    // russian, english therefore gives English and Russian, with nonlanguage.locale set apart.
    auto languages = MainManifest::GetAvailableInManifes(manifest, &others);
    EXPECT_EQ(languages, (std::vector<Language>{Language::English, Language::Russian}));
    EXPECT_EQ(others, std::vector<std::string>{"nonlanguage.locale"});
    // A null manifest gives an empty list, and the output list may be null too.
    EXPECT_TRUE(MainManifest::GetAvailableInManifes(nullptr, nullptr).empty());
}


TEST_F(MainManifestThreadTest, CheckHashVersionTakesEachBundlesHashFromTheManifest) {
    using engine::bundles::Hash128;
    auto voices = Zell::AssetBundles::BundlesManager::GetBundle(0);
    // The manifest has to be loaded before the hashes are read, since they come from it. Bundle 0
    // is the localized one, and its target language decides which manifest entry it is matched
    // with.
    ASSERT_TRUE(Ask());
    EXPECT_EQ(voices->SetTargetLang(Language::Russian)->GetHash(), Hash128::Parse("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(voices->SetTargetLang(Language::English)->GetHash(),
              Hash128::Parse("0123456789abcdef0123456789abcdef"));
    // A bundle the manifest does not list keeps no version.
    EXPECT_FALSE(voices->SetTargetLang(Language::German)->GetHash().IsValid());
}

}  // namespace
