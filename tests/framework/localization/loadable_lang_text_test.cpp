/*
 * Runs the loader of remote text tables against a local HTTP server and a cache folder on disk.
 * Addresses of the test host are mapped to that server, so the code under test works with ordinary
 * https addresses. Loading is asynchronous: tests step frames until the loader is done or a time
 * limit passes. A downloaded table is parsed and reported first and written to the cache a frame
 * later; the next load of the same address reads that file and sends no request. The last part
 * covers how resource paths are built and what happens to an answer that arrives too late.
 */
#include "framework/localization/loadable_lang_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/app.h"
#include "framework/localization/languages.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/localization_text.h"
#include "tests/framework/localization/localization_fixture.h"
#include "tests/support/http_server.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using Languages::Language;
using Zell::PathInfo;
using Zell::TextFormat;
using Zell::Localization::LoadableLangText;
using Zell::Localization::LocalizationText;

const char* kHost = "https://texts.test";
const char* kRemote = "https://texts.test/lang/";
const std::string kBody = R"({"data":[{"key":"play_btn","text":"Play"}]})";

// https addresses of texts.test are served by a local server.
class RemoteTablesTest : public zelltest::LocalizationTest {
protected:
    void SetUp() override {
        // The version becomes part of the cache file names, as in Textenglish2.4.t, so it is fixed
        // before the base SetUp runs.
        appVersion = "2.4";
        LocalizationTest::SetUp();
        LoadableLangText::SetAddressMap([this](const std::string& address) {
            return server.Url(address.substr(std::string(kHost).size()));
        });
    }

    fs::path CacheFile(const std::string& name = "Textenglish2.4.t") const {
        return fs::path(engine::App::TemporaryCachePath()) / "CachedText" / name;
    }
    // Binary mode keeps line ends as they are, so a cached copy can be compared with the served
    // body byte for byte.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    test::HttpServer server;
};

class TextLoaderThreadTest : public RemoteTablesTest {
protected:
    void SetUp() override {
        RemoteTablesTest::SetUp();
        WriteSettings(R"({"first_scene_name": "Next"})");
        Start();
    }

    // What the loader reported. The number of calls tells a report of failure (1) from no report
    // at all (0), which would otherwise look alike.
    struct Outcome {
        int calls = 0;
        bool successfully = false;
        std::shared_ptr<LocalizationText> table;
        Language lang = Language::None;
        bool cacheExistedAtReport = false;
    };

    // Runs one loader to its end on the persistent routine host.
    Outcome Load(const std::string& prefix, TextFormat format = TextFormat::JsonSingleRoot,
                 Language language = Language::English) {
        Outcome out;
        auto loader = std::make_shared<LoadableLangText>(
            PathInfo(prefix, ""), format,
            [&](std::shared_ptr<LocalizationText> table, bool ok, Language lang) {
                ++out.calls;
                out.successfully = ok;
                out.table = std::move(table);
                out.lang = lang;
                // Looked up inside the report, because the file may appear one frame later. It
                // checks the English file name whatever language is being loaded.
                out.cacheExistedAtReport = fs::exists(CacheFile());
            },
            language);
        loader->LoadAsync();
        // The loader is done only after the cache file is written, so tests may read the file as
        // soon as Load returns.
        EXPECT_TRUE(test::PumpUntil([&] { return loader->isDone(); }, 3000, [&] { Step(); }));
        return out;
    }
};

TEST_F(TextLoaderThreadTest, PlainPathReadsTheResources) {
    // The path is put together from the prefix, the language name in lower case and the extension
    // of the format: "LanguageText/Text" for Russian becomes LanguageText/Textrussian.json under
    // Resources.
    fs::create_directories(root / "Resources" / "LanguageText");
    std::ofstream(root / "Resources" / "LanguageText" / "Textrussian.json") << kBody;
    auto found = Load("LanguageText/Text", TextFormat::JsonSingleRoot, Language::Russian);
    EXPECT_EQ(found.calls, 1);
    EXPECT_TRUE(found.successfully);
    ASSERT_TRUE(found.table);
    EXPECT_EQ(found.table->Get("play_btn", ""), "Play");
    EXPECT_EQ(found.lang, Language::Russian);
    EXPECT_FALSE(fs::exists(fs::path(engine::App::TemporaryCachePath()) / "CachedText"));

    // A missing resource is still reported once, with a null table, and the server is not asked
    // instead.
    auto missing = Load("LanguageText/Text", TextFormat::JsonSingleRoot, Language::German);
    EXPECT_EQ(missing.calls, 1);
    EXPECT_FALSE(missing.successfully);
    EXPECT_EQ(missing.table, nullptr);
    EXPECT_EQ(server.Requests().size(), 0u);
}

TEST_F(TextLoaderThreadTest, DownloadIsReportedThenCachedAndTheCacheServesTheNextRun) {
    // The extension comes from the text format and belongs to the request only; the cache file is
    // named Textenglish2.4.t without it.
    server.Route("/lang/Textenglish.json", 200, kBody);
    auto first = Load(std::string(kRemote) + "Text");
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.successfully);
    ASSERT_TRUE(first.table);
    EXPECT_EQ(first.table->Get("play_btn", ""), "Play");
    EXPECT_FALSE(first.cacheExistedAtReport);  // the copy is written a frame after the report
    EXPECT_EQ(Read(CacheFile()), kBody);
    EXPECT_EQ(server.RequestCount("/lang/Textenglish.json"), 1u);

    auto second = Load(std::string(kRemote) + "Text");
    EXPECT_TRUE(second.successfully);
    ASSERT_TRUE(second.table);
    EXPECT_EQ(second.table->Get("play_btn", ""), "Play");
    // The count is still 1, so the second table came from the cache file.
    EXPECT_EQ(server.RequestCount("/lang/Textenglish.json"), 1u);
}

TEST_F(TextLoaderThreadTest, BrokenCacheIsDeletedAndDownloadedAgain) {
    server.Route("/lang/Textenglish.json", 200, kBody);
    // An empty file, JSON that breaks off, and XML where JSON is expected. Each one must count as
    // unreadable and lead to a new download.
    for (const char* cached : {"", "{\"data\":[", "<LocalizationText/>"}) {
        SCOPED_TRACE(cached);
        fs::create_directories(CacheFile().parent_path());
        std::ofstream(CacheFile()) << cached;
        // Requests add up over the loop, so each round compares with its own starting count.
        size_t before = server.RequestCount("/lang/Textenglish.json");
        auto out = Load(std::string(kRemote) + "Text");
        EXPECT_TRUE(out.successfully);
        // No file at the time of the report means that the broken one was deleted first and the
        // new copy was not yet written.
        EXPECT_FALSE(out.cacheExistedAtReport);
        EXPECT_EQ(server.RequestCount("/lang/Textenglish.json"), before + 1);
        EXPECT_EQ(Read(CacheFile()), kBody);
    }
}

TEST_F(TextLoaderThreadTest, FailedDownloadsReportFailureAndCacheNothing) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // The two error statuses come with a valid body, so only the status can make them fail. The
    // two bad bodies come with status 200, so only parsing can.
    const std::vector<Case> cases = {
        {"not found", 404, kBody},
        {"server error", 500, kBody},
        {"empty body", 200, ""},
        {"malformed body", 200, R"({"data":[{"key":"play_btn")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route("/lang/Textenglish.json", c.status, c.body);
        auto out = Load(std::string(kRemote) + "Text");
        EXPECT_EQ(out.calls, 1);
        EXPECT_FALSE(out.successfully);
        EXPECT_EQ(out.table, nullptr);
        // The cache is written a frame after a report, so a wrongly stored copy would show up only
        // after further steps.
        StepFrames(2);
        EXPECT_FALSE(fs::exists(CacheFile()));
    }
    // No server at all.
    server.Stop();
    auto out = Load(std::string(kRemote) + "Text");
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.successfully);
}

TEST_F(TextLoaderThreadTest, XmlTablesAreDownloadedWithTheirExtension) {
    // Only the .xml address has a route. A request with another extension would find no table.
    server.Route("/lang/Textenglish.xml", 200,
                 "<LocalizationText><data><LocalTextData><key>play_btn</key><text>Play</text></LocalTextData>"
                 "</data></LocalizationText>");
    auto out = Load(std::string(kRemote) + "Text", TextFormat::XmlSeveralRoot);
    EXPECT_TRUE(out.successfully);
    ASSERT_TRUE(out.table);
    EXPECT_EQ(out.table->Get("play_btn", ""), "Play");
}

TEST_F(TextLoaderThreadTest, OldCommaFormIsRefusedAndReportsNothing) {
    server.Route("/lang/Textenglish", 200, "Keys,English\nplay_btn,Play\n");
    // The format is refused before any request is sent. The loader still ends as done but never
    // calls back, so a caller must not wait for a report in this case.
    auto out = Load(std::string(kRemote) + "Text", TextFormat::Obsolete);
    EXPECT_TRUE(log().Contains(LogType::Error, "LoadableLangText are not supported text format Obsolete"));
    EXPECT_EQ(out.calls, 0);
    EXPECT_EQ(server.Requests().size(), 0u);
}

TEST_F(TextLoaderThreadTest, CacheFileNamesComeOnlyFromSafeCharacters) {
    const fs::path folder = fs::path(engine::App::TemporaryCachePath()) / "CachedText";
    struct Case {
        const char* url;
        const char* file;  // empty: no cache file
    };
    // The name is the part after the last slash, without query and fragment, followed by the
    // version and ".t". Characters that are not allowed become underscores and percent codes are
    // not decoded: "..%2F..%2Fevil" turns into ".._2F.._2Fevil". An address that ends in a slash
    // has no name and gives an empty path.
    const std::vector<Case> cases = {
        {"https://texts.test/lang/Textenglish", "Textenglish2.4.t"},
        {"https://texts.test/Textenglish?v=1#top", "Textenglish2.4.t"},
        {"https://texts.test/a/..%2F..%2Fevil", ".._2F.._2Fevil2.4.t"},
        {"https://texts.test/a/%00x y", "_00x_y2.4.t"},
        {"https://texts.test/lang/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string path = LoadableLangText::GetCachePath(c.url);
        if (*c.file == 0) {
            EXPECT_EQ(path, "");
            continue;
        }
        EXPECT_EQ(fs::path(path), folder / c.file);
        // No separator survives in the name, so the file lies directly in the cache folder.
        EXPECT_EQ(fs::path(path).parent_path(), folder);
    }
}

class ResourcePathTest : public zelltest::LocalizationTest {};

TEST_F(ResourcePathTest, LanguagesShippedInTheBuildReadTheResourceFolder) {
    // Russian (30) is marked as shipped in the build, English is not. The cases below depend on
    // this difference.
    Settings(R"({"localized_local_storage": [30], "global_bundle_storage_path": "https://cdn.test/main/"})");
    using Zell::Localization::TextResourcePath;
    struct Case {
        PathInfo path;
        Language language;
        bool force_local;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{"LanguageText/Text", ""}, Language::Russian, false, "LanguageText/Textrussian"},
        {{"LanguageText/Text", ".locale"}, Language::English, false, "LanguageText/Textenglish.locale"},
        {{"https://cdn.test/a/LanguageText/Text", ""},
         Language::English,
         false,
         "https://cdn.test/a/LanguageText/Textenglish"},
        {{"https://cdn.test/a/LanguageText/Text", ""}, Language::Russian, false, "LanguageText/Textrussian"},
        {{"https://cdn.test/a/LanguageText/Text", ""}, Language::English, true, "LanguageText/Textenglish"},
        {{"main", "/text"}, Language::English, false, "https://cdn.test/main/english/text"},
        {{"main", ""}, Language::Russian, false, "main/russian"},
        {{"", "Table"}, Language::None, false, "Table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.prefix + " " + Languages::Name(c.language));
        EXPECT_EQ(TextResourcePath(c.path, c.language, true, c.force_local), c.expected);
    }
}

class ManagerDownloadThreadTest : public RemoteTablesTest {};

TEST_F(ManagerDownloadThreadTest, AnswerOvertakenByANewerChoiceIsDropped) {
    server.Route("/lang/Textenglish.json", 200, kBody);
    server.Route("/lang/Textrussian.json", 200, R"({"data":[{"key":"play_btn","text":"Играть"}]})");
    WriteSettings(R"({"locale_text_format": 1, "first_scene_name": "Next",
                      "localized_text_path": {"prefix": "https://texts.test/lang/Text", "postfix": ""}})");
    Start();
    ASSERT_TRUE(
        test::PumpUntil([] { return Zell::LocalizationManager::loaded_text_lang() == Language::English; },
                        3000, [&] { Step(); }));
    // With the English copy on disk, switching back to English later does not need the server.
    ASSERT_TRUE(test::PumpUntil([&] { return fs::exists(CacheFile()); }, 3000, [&] { Step(); }));

    // Holds the Russian answer back, so that its download is still running when English is chosen
    // again.
    server.Stall("/lang/Textrussian.json");
    Languages::SetLanguage(Language::Russian);
    // The request must have reached the server before the language changes; otherwise there might
    // be no late answer to drop.
    ASSERT_TRUE(test::PumpUntil([&] { return server.RequestCount("/lang/Textrussian.json") == 1; }, 3000,
                                [&] { Step(); }));
    Languages::SetLanguage(Language::English);
    server.Release("/lang/Textrussian.json");
    // The late answer is still cached, a frame after it arrived.
    ASSERT_TRUE(
        test::PumpUntil([&] { return fs::exists(CacheFile("Textrussian2.4.t")); }, 3000, [&] { Step(); }));
    // The late Russian table went to the cache only. Language, loaded table and strings stay
    // English, so the key still reads "Play".
    EXPECT_EQ(Languages::GetLanguage(), Language::English);
    EXPECT_EQ(Zell::LocalizationManager::loaded_text_lang(), Language::English);
    EXPECT_EQ(Zell::LocalizationManager::GetString("play_btn"), "Play");
}

}  // namespace
