/*
 * Checks how store records are read from pages, fetched, cached and turned into store links. Some
 * tests hand page text straight to the parser. Others start a request that the address map sends
 * to a local server, then step frames until the callback has run. The current record and the
 * loader are static members of ApplicationInfo, so tests set or reset them to choose between
 * memory, cache file and shipped resource. The iPhone fixture repeats the setup with the other
 * platform's lookup answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/platform/app.h"
#include "engine/formats/text.h"
#include "engine/resources/resources.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time_span.h"
#include "framework/services/const_settings.h"
#include "framework/store/application_info.h"
#include "framework/store/store_pages.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/http_server.h"

namespace {

using engine::LogType;
using engine::RuntimePlatform;
using namespace Zell::AppStore;

// The span points into the string and owns nothing. A temporary argument is good until the end of
// the full expression, which is enough for a direct parser call.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The parts of a Google Play page the reader looks for, in page order.
std::string AndroidPage(const std::string& description = "A calm bedtime game.") {
    // The first image has no 240-pixel mark, so the reader has to pass over it. The description
    // goes into the attribute unescaped, so a double quote in it would end the value early.
    return "<!doctype html><html><img src=\"https://img.example/small=w64\">"
           "<img src=\"https://img.example/icon=w240-h240\" alt=\"\">"
           "<h1 itemprop=\"name\"><span>Sleepy &#8482;Friends</span></h1>"
           "<a href=\"/store/apps/dev?id=777\">Maker</a>"
           "<div data-screenshot-item-index=\"0\"><img srcset=\"https://img.example/shot1 2x\"></div>"
           "<meta itemprop=\"description\" content=\"" +
           description +
           "\">"
           "<div>Current Version</div><span>>Current Version<</span><span>2.4.1</span></html>";
}

class StoreInfoThreadTest : public zelltest::RuntimeTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        // Read once here, so a derived fixture has to set the platform before it calls this
        // method.
        options.platform = platform;
        options.appIdentifier = "com.maker.sleepy";
    }
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
        StoreHosts::SetAddressMap([this](const std::string& address) {
            // Keep the path and query; send every store host to the local server.
            const size_t slash = address.find('/', address.find("://") + 3);
            return server.Url(address.substr(slash));
        });
    }
    // Steps frames while it waits, so that a finished request can get as far as its callback.
    // False means that the limit passed first.
    bool Pump(const std::function<bool()>& done) {
        return test::PumpUntil(done, 3000, [&] { Step(); });
    }
    // Runs the page reader alone, with no request. A page it refuses gives a null record.
    std::shared_ptr<ApplicationInfo> Parse(const std::string& page) {
        ApplicationInfoLoader loader(RuntimePlatform::Android, nullptr);
        return loader.ParseAndroidPage(Bytes(page));
    }

    RuntimePlatform platform = RuntimePlatform::Android;
    test::HttpServer server;
};

TEST_F(StoreInfoThreadTest, AndroidPageFields) {
    auto info = Parse(AndroidPage());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->artworkUrl100, "https://img.example/icon=w240-h240");
    // The trade mark entity between the two words is dropped from the name.
    EXPECT_EQ(info->trackName, "Sleepy Friends");
    // The link's leading slash is not kept.
    EXPECT_EQ(info->artistId, "store/apps/dev?id=777");
    // The srcset value "shot1 2x" is cut at the space, so the size hint does not end up in the
    // address.
    EXPECT_EQ(info->imageURL(), "https://img.example/shot1");
    EXPECT_EQ(info->description, "A calm bedtime game.");
    EXPECT_EQ(info->version, "2.4.1");
}

TEST_F(StoreInfoThreadTest, AndroidPageEdges) {
    // No 240-pixel icon: nothing is trusted, the page is kept for a look.
    std::string noIcon = AndroidPage();
    // The new mark is as long as the old one, five characters, so the rest of the page stays as it
    // was.
    noIcon.replace(noIcon.find("=w240"), 5, "=w512");
    EXPECT_FALSE(Parse(noIcon));
    EXPECT_TRUE(log().Contains(LogType::Warning, "Parse wrong Applciation page"));
    EXPECT_TRUE(std::filesystem::exists("LastPageAdContent.data"));

    // A marker at the very start of the text counts as missing.
    EXPECT_FALSE(Parse("<img src=\"https://img.example/icon=w240\">"));

    struct Case {
        size_t length;
        size_t kept;
    };
    // One hundred characters are kept whole. At 101 the text is cut to 95 and gets three dots,
    // which makes 98, so the result is shorter than the limit itself.
    for (const Case& c : {Case{100, 100}, Case{101, 98}}) {
        const std::string desc(c.length, 'd');
        auto info = Parse(AndroidPage(desc));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description.size(), c.kept) << c.length;
        if (c.length == 101) EXPECT_EQ(info->description, std::string(95, 'd') + "...");
    }
    // Characters, not bytes, are counted.
    std::string cyrillic;
    // Each letter takes two bytes in UTF-8, so this is 202 bytes but 101 characters. A cut after
    // 95 bytes would split the 48th letter.
    for (int i = 0; i < 101; ++i) cyrillic += "я";
    auto info = Parse(AndroidPage(cyrillic));
    ASSERT_TRUE(info);
    EXPECT_EQ(engine::text::ToCodePoints(info->description).size(), 98u);
}

TEST_F(StoreInfoThreadTest, LargeAndroidPageSkipsItsHeadEvenInsideACharacter) {
    // Byte 350000 falls inside a two-byte character; the fields lie after it.
    std::string head(349999, 'x');
    head += "я";  // bytes 349999 and 350000
    head += "<img src=\"https://img.example/head=w240\">";
    // Pads the head to a fixed 360000 bytes, so the normal page starts well after the cut at
    // 350000.
    head.resize(360000, 'y');
    const std::string page = head + AndroidPage() + std::string(50000, 'z');
    // Guards the setup: the 360000 bytes of head and 50000 of tail must keep the page in the size
    // range where the head is skipped.
    ASSERT_GT(page.size(), 400000u);
    auto info = Parse(page);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->artworkUrl100, "https://img.example/head=w240") << "the head icon lies past the cut";
    EXPECT_EQ(info->trackName, "Sleepy Friends");

    std::string before(300000, 'x');
    // This icon starts at byte 300000, before the cut, so the reader must end up with the one from
    // the normal page.
    before += "<img src=\"https://img.example/early=w240\">";
    before.resize(360000, 'y');
    auto late = Parse(before + AndroidPage() + std::string(50000, 'z'));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->artworkUrl100, "https://img.example/icon=w240-h240")
        << "what lies before the cut is skipped";
}

TEST_F(StoreInfoThreadTest, RefreshThrottlesJoinsAndCaches) {
    server.Route("/store/apps/details", 200, AndroidPage());
    // Holds the answer back so that the second call finds the first request still under way.
    server.Stall("/store/apps/details");
    std::vector<std::shared_ptr<ApplicationInfo>> first, second;
    auto op1 = ApplicationInfo::UpdateCurrent([&](auto info) { first.push_back(info); }, false);
    auto op2 = ApplicationInfo::UpdateCurrent([&](auto info) { second.push_back(info); }, false);
    ASSERT_TRUE(op1);
    // Both callers get the same operation. The single request counted below then serves both
    // callbacks.
    EXPECT_EQ(op1, op2);
    ASSERT_TRUE(server.WaitForRequests("/store/apps/details", 1));
    const auto request = server.Requests().front();
    EXPECT_EQ(request.target, "/store/apps/details?id=com.maker.sleepy&hl=en");
    EXPECT_EQ(request.Header("User-Agent"), storeUserAgent);
    server.Release("/store/apps/details");
    ASSERT_TRUE(Pump([&] { return !first.empty() && !second.empty(); }));
    EXPECT_EQ(server.RequestCount("/store/apps/details"), 1u);
    ASSERT_TRUE(first[0]);
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[0]->bundleId, "com.maker.sleepy");
    EXPECT_EQ(ApplicationInfo::current, first[0]);
    EXPECT_TRUE(std::filesystem::exists(ApplicationInfo::CachePath()));

    // One day later the record answers at once; after two days a request goes out.
    clock().Advance(engine::TimeSpan(1, 0, 0, 0));
    std::shared_ptr<ApplicationInfo> again;
    // A null operation means that no request was needed. The callback has already run when the
    // call returns, since no frame is stepped before the next check.
    EXPECT_FALSE(ApplicationInfo::UpdateCurrent([&](auto info) { again = info; }, false));
    EXPECT_EQ(again, first[0]);
    // One day and one hour on top of the earlier day makes two days and one hour, just past the
    // limit.
    clock().Advance(engine::TimeSpan(1, 1, 0, 0));
    EXPECT_TRUE(ApplicationInfo::UpdateCurrent(nullptr, false));
    // The count includes the first request, so the new one is number two.
    EXPECT_TRUE(server.WaitForRequests("/store/apps/details", 2));

    // The next start reads the cache file.
    ApplicationInfo::current.reset();
    auto cached = ApplicationInfo::GetCurrent();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->trackName, "Sleepy Friends");
}

TEST_F(StoreInfoThreadTest, BrokenAnswersKeepTheRecordAndCallBackWithNone) {
    auto known = std::make_shared<ApplicationInfo>();
    known->trackName = "Known";
    ApplicationInfo::current = known;
    struct Case {
        int status;
        std::string body;
        const char* logged;
    };
    // The third body arrives without an error but holds no store fields. Its log entry is
    // recognised by the address of the page.
    const Case cases[] = {{500, "oops", "Load Application Page error:"},
                          {200, "", "Application info loaded empty data"},
                          {200, "<html>no store page</html>", "/store/apps/details?id=com.maker.sleepy"}};
    for (const Case& c : cases) {
        server.Route("/store/apps/details", c.status, c.body);
        bool called = false;
        // Starts as a real record, so finding it null afterwards proves that the callback was
        // handed null.
        std::shared_ptr<ApplicationInfo> got = known;
        ApplicationInfo::UpdateCurrent(
            [&](auto info) {
                called = true;
                got = info;
            },
            true);
        ASSERT_TRUE(Pump([&] { return called; })) << c.logged;
        EXPECT_FALSE(got) << c.logged;
        EXPECT_EQ(ApplicationInfo::current, known) << c.logged;
        // A loader left behind would be joined by the next case instead of a new request being
        // made.
        EXPECT_FALSE(ApplicationInfo::loader) << c.logged;
        EXPECT_TRUE(log().Contains(c.logged)) << c.logged;
    }
}

TEST_F(StoreInfoThreadTest, CacheAndResourceRecords) {
    EXPECT_FALSE(ApplicationInfo::GetCurrent()) << "no cache, no resource";

    std::ofstream(root / "Resources" / "AndroidAppStoreInfo.json")
        << R"({"trackName":"Shipped","ipadScreenshotUrls":["a","b"],"trackId":42})";
    // The file was written after the start, so the resources are reset to have it found.
    engine::Resources::Reset();
    auto shipped = ApplicationInfo::GetCurrent();
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->trackName, "Shipped");
    EXPECT_EQ(shipped->imageURL(), "a");
    // The JSON holds the number 42, and the record keeps it as text.
    EXPECT_EQ(shipped->trackId, "42");
    EXPECT_EQ(shipped->description, "");

    // A broken cache file is logged with its path and the shipped record serves.
    ApplicationInfo::current.reset();
    // An ofstream does not create directories, so the cache folder has to exist before the broken
    // file is written.
    std::filesystem::create_directories(std::filesystem::path(ApplicationInfo::CachePath()).parent_path());
    std::ofstream(ApplicationInfo::CachePath()) << "{not json";
    auto fallback = ApplicationInfo::GetCurrent();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->trackName, "Shipped");
    EXPECT_TRUE(log().Contains("Read AppStore Info from Cache"));
    EXPECT_TRUE(log().Contains(ApplicationInfo::CachePath()));

    EXPECT_FALSE(ApplicationInfo::GetCurrentFromResources(RuntimePlatform::LinuxDesktop));
}

class IPhoneStoreInfoThreadTest : public StoreInfoThreadTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        // Set before the base call, which copies the field into the options.
        platform = RuntimePlatform::IPhone;
        StoreInfoThreadTest::Configure(options);
    }
};

TEST_F(IPhoneStoreInfoThreadTest, LookupAnswerGivesItsFirstResult) {
    server.Route(
        "/us/lookup", 200,
        R"({"resultCount":1,"results":[{"trackName":"Sleepy","trackId":123456,"bundleId":"com.maker.sleepy"}]})");
    std::shared_ptr<ApplicationInfo> got;
    bool called = false;
    ApplicationInfo::UpdateCurrent(
        [&](auto info) {
            called = true;
            got = info;
        },
        false);
    ASSERT_TRUE(Pump([&] { return called; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->trackId, "123456");
    EXPECT_EQ(server.Requests().front().target, "/us/lookup?bundleId=com.maker.sleepy");

    server.Route("/us/lookup", 200, R"({"resultCount":0,"results":[]})");
    called = false;
    // Passing true sends the request out although a record was stored a moment ago.
    ApplicationInfo::UpdateCurrent(
        [&](auto info) {
            called = true;
            got = info;
        },
        true);
    ASSERT_TRUE(Pump([&] { return called; }));
    EXPECT_FALSE(got);
    EXPECT_TRUE(log().Contains(LogType::Error, "AppiOSLookup is empty"));
    // The empty result goes to the callback as null, but the record from the first lookup stays
    // current.
    EXPECT_EQ(ApplicationInfo::current->trackId, "123456");
}

TEST_F(IPhoneStoreInfoThreadTest, StoreLinkUsesTheTrackIdOfTheMatchingRecord) {
    EXPECT_EQ(Zell::ConstSettings::GetApplicationAlias(), "") << "no record";
    struct Case {
        const char* bundle;
        const char* track;
        const char* alias;
    };
    // An alias is given when the bundle matches and the track id can stand in a link. Another
    // bundle, an empty id or one with a path in it gives an empty string.
    for (const Case& c : {Case{"com.maker.sleepy", "4242", "4242"}, Case{"com.other", "4242", ""},
                          Case{"com.maker.sleepy", "", ""}, Case{"com.maker.sleepy", "42/../x", ""}}) {
        auto info = std::make_shared<ApplicationInfo>();
        info->bundleId = c.bundle;
        info->trackId = c.track;
        ApplicationInfo::current = info;
        EXPECT_EQ(Zell::ConstSettings::GetApplicationAlias(), c.alias) << c.bundle << " " << c.track;
    }
    // The last case left a record with the matching bundle, so replacing its bad track id is
    // enough to make it valid.
    ApplicationInfo::current->trackId = "4242";
    EXPECT_EQ(Zell::ConstSettings::GetMarketURL(Zell::ConstSettings::GetApplicationAlias()),
              std::string(Zell::ConstSettings::appStoreUrl) + "4242");
}

TEST_F(StoreInfoThreadTest, AccountPagesAndLanguageCodes) {
    // Puts the link 200000 bytes into the page with 30000 more behind it, so the reader has to
    // find it far from the start.
    std::string page(200000, ' ');
    page += "<a href=\"/store/apps/details?id=com.maker.first\">";
    page += std::string(30000, ' ');
    EXPECT_EQ(AccountInfo::ParseAccountPage(Bytes(page), RuntimePlatform::Android), "com.maker.first");
    EXPECT_FALSE(AccountInfo::ParseAccountPage(Bytes("<html></html>"), RuntimePlatform::Android));
    // Here the quotes round the id are written as &quot; entities, and the id is still found
    // between them.
    const std::string ios =
        "<a href=\"https://apps.apple.com/us/app/x\">&quot;targetId&quot;:&quot;987&quot;";
    EXPECT_EQ(AccountInfo::ParseAccountPage(Bytes(ios), RuntimePlatform::IPhone), "987");

    struct Case {
        engine::SystemLanguage lang;
        const char* android;
        const char* ios;
    };
    // Android expects language codes where the iPhone store expects country codes. Czech is cs
    // against cz, and English en against us, while Russian has the same code in both.
    for (const Case& c :
         {Case{engine::SystemLanguage::Czech, "cs", "cz"}, Case{engine::SystemLanguage::Russian, "ru", "ru"},
          Case{engine::SystemLanguage::English, "en", "us"},
          Case{engine::SystemLanguage::Arabic, "ar", "bh"}}) {
        EXPECT_EQ(ApplicationInfoLoader::GetLanguageISO2(c.lang, RuntimePlatform::Android), c.android);
        EXPECT_EQ(ApplicationInfoLoader::GetLanguageISO2(c.lang, RuntimePlatform::IPhone), c.ios);
    }
}

}  // namespace
