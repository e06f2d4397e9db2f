/*
 * Checks how version texts become numbers, how a PathInfo and a language turn into a bundle
 * address or resource path, and how store links are built. The version cases need no runtime. The
 * others run in a fixture whose platform field picks bundle folder and store, and derived fixtures
 * change just that field. Tests call Start themselves, so settings can be written before it.
 */
#include <gtest/gtest.h>

#include "engine/platform/app.h"
#include "framework/core/settings_types.h"
#include "framework/services/const_settings.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

using Languages::Language;
using Zell::ConstSettings;
using Zell::PathInfo;

// The digits are joined and read as one 32-bit number: "1.2.3" gives 123 and "v7-b12" gives 712.
// Without digits, or above 4294967295, the result is 1. Separators carry no weight, so "12.3"
// would also give 123; the number does not tell such versions apart.
TEST(VersionNumber, JoinsAllDigits) {
    struct Case {
        const char* text;
        uint32_t number;
    } cases[] = {{"1.2.3", 123}, {"2.10", 210}, {"1.0", 10}, {"beta", 1}, {"", 1},
                 {"v7-b12", 712}, {"4294967295", 4294967295u}, {"4294967296", 1}, {"99.999.999.999", 1}};
    for (auto& c : cases) EXPECT_EQ(ConstSettings::GetVersionNumber(c.text), c.number) << c.text;
}

class PathsTest : public zelltest::RuntimeTest {
protected:
    // Derived fixtures choose the platform in their constructors, since it is read here.
    void Configure(engine::RuntimeOptions& o) override {
        RuntimeTest::Configure(o);
        o.platform = platform;
    }
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
};

TEST_F(PathsTest, BundleAddressesAndResourcePaths) {
    // Must be written before Start. The language listed as local storage is the reason Russian
    // reads from the build below while English goes to the remote root.
    WriteSettings(R"({"localized_local_storage": [30], "global_bundle_storage_path": "https://cdn.example/b/",
                      "custom_global_assets_version": 105})");
    Start();
    const std::string streaming = engine::App::StreamingAssetsPath();
    PathInfo remote("main", ".locale");
    PathInfo unique(".locale", true);
    EXPECT_TRUE(unique.IsUnique());
    EXPECT_FALSE(remote.IsUnique());
    EXPECT_EQ(PathInfo::GetPlatformFolderName(), "AndroidBundles");
    // The parts are the global root, the platform folder, the version 105, the language in lower
    // case and the suffix. The call after it names its folders itself and so gets no 105.
    EXPECT_EQ(remote.Path(Language::English), "https://cdn.example/b/AndroidBundles/105/english.locale");
    EXPECT_EQ(remote.Path(Language::English, "AndroidBundles", "", true),
              "https://cdn.example/b/AndroidBundles/english.locale");
    EXPECT_EQ(remote.Path(Language::Russian), streaming + "/AndroidBundles/russian.locale")
        << "a language shipped in the build reads from the build";
    // A unique path stays in the build even for English, which is remote otherwise.
    EXPECT_EQ(unique.Path(Language::English), streaming + "/AndroidBundles/english.locale");
    // Language::None adds no language name, so the file is just "voices".
    EXPECT_EQ(PathInfo("", "voices").Path(Language::None), streaming + "/AndroidBundles/voices");
    EXPECT_TRUE(remote.IsHttps(Language::English, true));
    EXPECT_TRUE(remote.IsLocal(Language::Russian, true));
    EXPECT_FALSE(remote.GetRoot(Language::Russian, true).has_value());

    // Prefix and language are joined without a separator, hence "Textrussian"; a prefix meant as a
    // folder has to end in a slash.
    EXPECT_EQ(PathInfo("LanguageText/Text", "").PathResource(Language::Russian, true, false),
              "LanguageText/Textrussian");
    // Of a web prefix just the last folder remains, "texts/", to which the language is added.
    EXPECT_EQ(PathInfo("https://x.example/a/texts/", "").PathResource(Language::English, false, true),
              "texts/english");
    EXPECT_EQ(remote.ToString(), "https://cdn.example/b/.locale");

    EXPECT_EQ(std::hash<PathInfo>()(remote), std::hash<PathInfo>()(PathInfo("main", ".locale")));
    // "main" equals the prefix of a path that is not unique, and ToString above shows the global
    // root in its place.
    EXPECT_EQ(remote, PathInfo(".locale", false));
    // In C++ a literal converts to bool in preference to std::string, so a call like this could
    // end up in the constructor with the unique flag.
    EXPECT_EQ(PathInfo(std::string("LanguageText/Text"), "").prefix, "LanguageText/Text")
        << "a text literal never reads as the unique flag";
}

TEST_F(PathsTest, NoVersionFolderAndNoRootGiveBuildPaths) {
    Start();
    // With no settings written, "main" has no remote root to stand for and falls back to the build
    // folder, without a version part.
    PathInfo main("main", ".bundle");
    EXPECT_EQ(main.Path(Language::German), engine::App::StreamingAssetsPath() + "/AndroidBundles/german.bundle");
}

TEST_F(PathsTest, AndroidStoreLinksCarryTheReferrer) {
    Start();
    // "x" is refused in the same way as a missing alias: an empty link and an error in the log.
    EXPECT_EQ(ConstSettings::GetMarketURL("x"), "");
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "ConstSettings: GetMarketURL( app_alias ) is empty"));
    // The inner = and & are encoded as %3D and %26, so the whole utm text remains one referrer
    // value instead of splitting into parameters of the link.
    EXPECT_EQ(ConstSettings::GetUTMLink("com.a.b", "src"), "market://details?id=com.a.b&referrer=utm_source%3Dsrc");
    EXPECT_EQ(ConstSettings::GetUTMLink("com.a.b", "src", "med", "camp"),
              "market://details?id=com.a.b&referrer=utm_source%3Dsrc%26utm_medium%3Dmed%26utm_campaign%3Dcamp");
    EXPECT_EQ(ConstSettings::GetUTMLink("com.a.b", ""), "market://details?id=com.a.b");
    // The part before the slash names the picture: "com.other/app" becomes com.other.png.
    auto icon = ConstSettings::GetStorageIconPath("com.other/app");
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(*icon, engine::App::PersistentDataPath() + "/ZellPromo/com.other.png");
    EXPECT_FALSE(ConstSettings::GetStorageIconPath("").has_value());
}

class IPhonePathsTest : public PathsTest {
protected:
    IPhonePathsTest() { platform = engine::RuntimePlatform::IPhone; }
};

TEST_F(IPhonePathsTest, StoreLinkIsThePlainAppStoreAddress) {
    Start();
    // Source and medium are dropped here; the id is simply appended to the store address.
    EXPECT_EQ(ConstSettings::GetUTMLink("12345", "src", "med"), std::string(ConstSettings::appStoreUrl) + "12345");
    EXPECT_EQ(ConstSettings::GetApplicationAlias(), "") << "no store record yet";
    EXPECT_EQ(PathInfo::GetPlatformFolderName(), "iOSBundles");
}

class DesktopPathsTest : public PathsTest {
protected:
    DesktopPathsTest() { platform = engine::RuntimePlatform::WindowsDesktop; }
};

TEST_F(DesktopPathsTest, DesktopPlayersHaveNoStorePage) {
    Start();
    EXPECT_EQ(ConstSettings::GetMarketURL("com.a.b"), "");
    // Without an argument the running platform decides; the calls below pass another one and need
    // no restart.
    EXPECT_EQ(PathInfo::GetPlatformFolderName(), "StandaloneWindowsBundles");
    EXPECT_EQ(PathInfo::GetPlatformFolderName(engine::RuntimePlatform::MacDesktop), "StandaloneOSXBundles");
    // The editors read the bundles their players do.
    EXPECT_EQ(PathInfo::GetPlatformFolderName(engine::RuntimePlatform::WindowsEditor), "StandaloneWindowsBundles");
    EXPECT_EQ(PathInfo::GetPlatformFolderName(engine::RuntimePlatform::MacEditor), "StandaloneOSXBundles");
}

}  // namespace
