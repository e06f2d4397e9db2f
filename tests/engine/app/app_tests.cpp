/*
 * Exercises the application's identity and folders, locale mapping, URL opening, quitting, the
 * clipboard, GUIDs, quality levels and host queries. These services are reached through static
 * calls, so what one test sets could show in the next. The AppTest fixture therefore runs the
 * static resets before and after each of its tests, gives it a temporary folder of its own and
 * collects logged errors. Its tests mostly configure or call a service, then compare the results
 * and the number of errors. ScopedEnv changes environment variables for a block, which lets tests
 * drive the default folders and language.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/platform/app.h"
#include "engine/platform/device.h"
#include "engine/platform/guid.h"
#include "engine/platform/quality.h"
#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/static_reset.h"

namespace {

namespace fs = std::filesystem;
using engine::App;
using engine::SystemLanguage;

// Sets an environment variable, or removes it when value is null, until the end of the scope.
// Objects for the same name can be nested: they are destroyed in reverse order, so each puts back
// what it found. The environment belongs to the whole process, so no other thread should use it
// meanwhile.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        // Copy the old value before changing it, since setenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name)) m_Old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was not set is removed again, not left behind as an empty string.
        if (m_Old)
            setenv(m_Name, m_Old->c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    // Not copied, so the name must outlive this object; the tests pass string literals.
    const char* m_Name;
    // Empty means the variable was not set, which differs from being set to "".
    std::optional<std::string> m_Old;
};

// Fixture for tests that touch application-wide state. errors holds the text of Error and
// Exception entries; warnings and plain messages are left out, so a test can count errors exactly.
class AppTest : public ::testing::Test {
protected:
    AppTest() {
        // The process id and a random number keep test processes that run at the same time out of
        // each other's folders.
        m_Root = fs::temp_directory_path() /
                 ("app-test-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_Root);
        engine::StaticResets::RunAll();
        m_Sink = engine::Log::AddSink([this](const engine::LogEntry& e) {
            if (e.type == engine::LogType::Error || e.type == engine::LogType::Exception)
                errors.push_back(e.message);
        });
    }
    ~AppTest() override {
        // Remove the sink first: it captures this, and errors is destroyed soon after this body
        // ends.
        engine::Log::RemoveSink(m_Sink);
        engine::StaticResets::RunAll();
        // The error_code overload reports a failed delete without throwing, which would end the
        // process inside a destructor.
        std::error_code ec;
        fs::remove_all(m_Root, ec);
    }
    fs::path m_Root;
    std::vector<std::string> errors;

private:
    engine::SinkId m_Sink;
};

// The encoding after '.' and the modifier after '@' do not affect the result. The region matters
// for Chinese: CN gives simplified, TW traditional, and a bare "zh" the general value. "C",
// "POSIX", an empty string and unlisted languages give Unknown.
TEST(LanguageFromLocale, MapsLangValues) {
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"ru_RU.UTF-8", SystemLanguage::Russian},
        {"en_US.UTF-8", SystemLanguage::English},
        {"de_DE@euro", SystemLanguage::German},
        {"pt_BR", SystemLanguage::Portuguese},
        {"uk", SystemLanguage::Ukrainian},
        {"nb_NO.UTF-8", SystemLanguage::Norwegian},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},
        {"sr_RS@latin", SystemLanguage::SerboCroatian},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"xx_YY", SystemLanguage::Unknown},
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(engine::LanguageFromLocale(locale), expected) << locale;
}

// Pins the numeric values, so inserting or reordering an enumerator fails here. The highest pairs
// fix the end of the list, where Hindi is 42 and Unknown 43.
TEST(SystemLanguageName, NamesMatchTheNumbering) {
    const std::pair<int, const char*> cases[] = {{0, "Afrikaans"},
                                                 {10, "English"},
                                                 {30, "Russian"},
                                                 {31, "SerboCroatian"},
                                                 {40, "ChineseSimplified"},
                                                 {41, "ChineseTraditional"},
                                                 {42, "Hindi"},
                                                 {43, "Unknown"}};
    for (const auto& [number, name] : cases)
        EXPECT_EQ(engine::SystemLanguageName(static_cast<SystemLanguage>(number)), name) << number;
}

TEST_F(AppTest, ConfigurationDrivesIdentityAndFolders) {
    engine::AppConfig config;
    config.platform = engine::RuntimePlatform::Android;
    config.developmentBuild = true;
    config.identifier = "com.test.app";
    config.version = "2.3.4";
    config.systemLanguage = SystemLanguage::Russian;
    // The trailing slashes here and on the next line are deliberate: the paths read back below
    // must come without them.
    config.dataRoot = m_Root / "data/";
    config.persistentDataPath = m_Root / "persistent/";
    config.temporaryCachePath = m_Root / "cache";
    App::Configure(config);

    EXPECT_EQ(App::Platform(), engine::RuntimePlatform::Android);
    EXPECT_EQ(App::PlatformName(), "Android");
    EXPECT_TRUE(App::IsMobilePlatform());
    EXPECT_FALSE(App::IsEditor());
    EXPECT_TRUE(App::IsDevelopmentBuild());
    EXPECT_EQ(App::Identifier(), "com.test.app");
    EXPECT_EQ(App::Version(), "2.3.4");
    EXPECT_EQ(App::SystemLanguage(), SystemLanguage::Russian);
    EXPECT_EQ(App::DataPath(), (m_Root / "data").string());
    EXPECT_EQ(App::StreamingAssetsPath(), (m_Root / "data/StreamingAssets").string());
    EXPECT_EQ(App::PersistentDataPath(), (m_Root / "persistent").string());
    EXPECT_EQ(App::TemporaryCachePath(), (m_Root / "cache").string());
    // The fixture creates only m_Root, so this and the next check show that the two writable
    // folders are created on demand.
    EXPECT_TRUE(fs::is_directory(App::PersistentDataPath()));
    EXPECT_TRUE(fs::is_directory(App::TemporaryCachePath()));
    EXPECT_TRUE(errors.empty());
}

// With no folders configured, the XDG variables decide, and HOME with the usual .local/share and
// .cache is the fallback. The identifier is the last part of each path, which keeps applications
// apart.
TEST_F(AppTest, DefaultFoldersFollowXdgThenHome) {
    engine::AppConfig config;
    config.identifier = "com.test.xdg";
    {
        ScopedEnv data("XDG_DATA_HOME", (m_Root / "xdg-data").c_str());
        ScopedEnv cache("XDG_CACHE_HOME", (m_Root / "xdg-cache").c_str());
        App::Configure(config);
        EXPECT_EQ(App::PersistentDataPath(), (m_Root / "xdg-data/com.test.xdg").string());
        EXPECT_EQ(App::TemporaryCachePath(), (m_Root / "xdg-cache/com.test.xdg").string());
        EXPECT_TRUE(fs::is_directory(App::PersistentDataPath()));
        EXPECT_TRUE(fs::is_directory(App::TemporaryCachePath()));
    }
    // A null value removes the variable, so a setting from the developer's own session cannot hide
    // the HOME fallback.
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv cache("XDG_CACHE_HOME", nullptr);
    ScopedEnv home("HOME", m_Root.c_str());
    // Configure again with the same config, so that the folders are worked out from the changed
    // environment.
    App::Configure(config);
    EXPECT_EQ(App::PersistentDataPath(), (m_Root / ".local/share/com.test.xdg").string());
    EXPECT_EQ(App::TemporaryCachePath(), (m_Root / ".cache/com.test.xdg").string());
    EXPECT_TRUE(fs::is_directory(App::TemporaryCachePath()));
}

TEST_F(AppTest, SystemLanguageComesFromLangWhenNotConfigured) {
    ScopedEnv lang("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(App::SystemLanguage(), SystemLanguage::Russian);
    // The second value is seen without a Configure or reset between, so the first answer is not
    // kept. This object is destroyed before lang, so LANG goes back to the Russian locale and then
    // to its original value.
    ScopedEnv unmapped("LANG", "C");
    EXPECT_EQ(App::SystemLanguage(), SystemLanguage::Unknown);
}

TEST_F(AppTest, OpenUrlRecordsAndRefusesOptionLikeAddresses) {
    // openUrls is not set yet, and the address is still recorded. This lets a test see what would
    // have been opened.
    App::OpenURL("https://example.com/a?b=c");
    EXPECT_EQ(App::OpenedUrls(), std::vector<std::string>{"https://example.com/a?b=c"});

    engine::AppConfig config;
    // From here on the checks for real opening apply. All later addresses in this test are meant
    // to be refused, so no opener is expected to start.
    config.openUrls = true;
    config.persistentDataPath = m_Root / "p";
    config.temporaryCachePath = m_Root / "c";
    App::Configure(config);
    // Each is refused for a different reason: it looks like a command-line option, it is empty, it
    // has no scheme, or it contains a line break.
    for (const char* bad : {"--help", "", "no scheme", "https://a\nb"}) {
        errors.clear();
        App::OpenURL(bad);
        EXPECT_EQ(errors.size(), 1u) << bad;
    }
    // The desktop opener would run local files and other handlers.
    for (const char* scheme : {"file:///etc/passwd", "javascript:x", "smb://host/share"}) {
        errors.clear();
        App::OpenURL(scheme);
        // Assert rather than expect, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << scheme;
        EXPECT_NE(errors[0].find("only http, https, market and mailto"), std::string::npos) << errors[0];
    }
    // One address before Configure, four malformed ones and three with other schemes make eight,
    // so refused addresses are recorded too and Configure keeps the list.
    EXPECT_EQ(App::OpenedUrls().size(), 8u);
}

TEST_F(AppTest, QuitGoesToTheHandlerAndQuittingIsGuarded) {
    int quits = 0;
    // With a handler set, Quit calls it and the test process goes on running.
    App::SetQuitHandler([&] { ++quits; });
    App::Quit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(App::QuitRequested());

    std::vector<int> order;
    App::Quitting().Add([&] { order.push_back(1); });
    // Kept in a named variable so that Remove can be given the same action that was added.
    engine::Action<> removed([&] { order.push_back(99); });
    App::Quitting().Add(removed);
    // Records its turn and then throws. RaiseQuitting must catch this and log it, which is the one
    // error counted below.
    App::Quitting().Add([&] {
        order.push_back(2);
        throw std::runtime_error("boom");
    });
    App::Quitting().Remove(removed);
    App::RaiseQuitting();  // must not throw
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(errors.size(), 1u);
}

// Fills the application with identity, history, clipboard and handlers, then checks that the reset
// clears them.
TEST_F(AppTest, StaticResetStartsAFreshApplication) {
    engine::AppConfig config;
    config.identifier = "com.test.reset";
    config.persistentDataPath = m_Root / "p";
    config.temporaryCachePath = m_Root / "c";
    App::Configure(config);
    App::OpenURL("https://example.com");
    App::SetClipboardText("copied");
    App::SetQuitHandler([] {});
    // Fails the test if it is ever called. RaiseQuitting at the end would reach it if the reset
    // had kept the handlers.
    App::Quitting().Add([] { FAIL(); });
    engine::StaticResets::RunAll();
    EXPECT_NE(App::Identifier(), "com.test.reset");
    EXPECT_TRUE(App::OpenedUrls().empty());
    EXPECT_EQ(App::GetClipboardText(), "");
    EXPECT_FALSE(App::QuitRequested());
    App::RaiseQuitting();
}

TEST_F(AppTest, ClipboardBackendServesTheMainThreadAndOtherThreadsGetTheCopy_Thread) {
    // Clipboard calls behave differently by thread, so this thread has to be declared the main one
    // before the backend is used.
    engine::MainThread::SetCurrent();
    std::string desktop = "from the desktop";
    int sets = 0;
    // The setter counts its calls, so the test can tell a repeated write from a single one. The
    // getter returns an optional because a desktop clipboard may have nothing to give.
    App::SetClipboardBackend([&](const std::string& text) { desktop = text, ++sets; },
                             [&]() -> std::optional<std::string> { return desktop; });
    EXPECT_EQ(App::GetClipboardText(), "from the desktop");
    App::SetClipboardText("mine");
    EXPECT_EQ(desktop, "mine");

    std::string seenByWorker;
    // On a worker, the text goes into the application's own copy, which the worker reads back at
    // once, and the desktop write waits for the main thread. Joining before the checks lets them
    // read the captured strings without a lock.
    std::thread([&] {
        App::SetClipboardText("worker's");
        seenByWorker = App::GetClipboardText();
    }).join();
    EXPECT_EQ(seenByWorker, "worker's");
    EXPECT_EQ(desktop, "mine") << "the desktop is written on the main thread";
    // Runs the queued write. The backend has then been called twice, for "mine" and for
    // "worker's".
    engine::MainThread::Drain();
    EXPECT_EQ(desktop, "worker's");
    EXPECT_EQ(sets, 2);

    // A desktop that cannot be read leaves the last known text.
    App::SetClipboardBackend([](const std::string&) { throw std::runtime_error("no clipboard"); },
                             []() -> std::optional<std::string> { return std::nullopt; });
    App::SetClipboardText("kept");
    EXPECT_EQ(App::GetClipboardText(), "kept");
    // The setter's exception is caught and logged. Because the getter returns nothing, the text
    // read back is the copy that was stored anyway.
    EXPECT_EQ(errors.size(), 1u);
    engine::StaticResets::RunAll();
    App::SetClipboardText("memory");
    EXPECT_EQ(desktop, "worker's") << "the reset drops the backend";
    engine::MainThread::Clear();
}

// ---------------------------------------------------------------------------------------------

TEST(Guid, NewGuidsAreVersionFourLowerCaseAndDistinct) {
    // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the
    // variant bits. Capital letters do not match.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string text = engine::Guid::NewGuid().ToString();
        ASSERT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    // A set drops duplicates, so a size of 1000 means that all of them differ.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Guid, ParseRoundTripsAndRejectsMalformedText) {
    const std::string text = "0123abcd-ef01-4234-8678-9abcdef01234";
    EXPECT_EQ(engine::Guid::Parse(text).ToString(), text);
    // Capitals are accepted on input, but the text written back is in lower case.
    EXPECT_EQ(engine::Guid::Parse("0123ABCD-EF01-4234-8678-9ABCDEF01234").ToString(), text);
    // In order: empty, one digit short, an underscore for a dash, the letter g, and a text of the
    // right length, 36 characters, with its dashes missing or misplaced. The last shows that
    // checking the length alone is not enough.
    for (const char* bad : {"", "0123abcd-ef01-4234-8678-9abcdef0123", "0123abcd-ef01-4234-8678_9abcdef01234",
                            "0123abcg-ef01-4234-8678-9abcdef01234", "0123abcdef0142348678-9abcdef01234567"})
        EXPECT_THROW(engine::Guid::Parse(bad), engine::FormatException) << bad;
}

TEST(Guid, TestsInstallAFixedSequence) {
    const std::vector<std::string> fixed{"00000000-0000-4000-8000-000000000001",
                                         "00000000-0000-4000-8000-000000000002"};
    size_t next = 0;
    // The source is called once for each new GUID and wraps round at the end of the list. It
    // captures locals by reference, so it must be removed before the test returns.
    engine::Guid::SetSource([&] { return engine::Guid::Parse(fixed[next++ % fixed.size()]); });
    EXPECT_EQ(engine::Guid::NewGuid().ToString(), fixed[0]);
    EXPECT_EQ(engine::Guid::NewGuid().ToString(), fixed[1]);
    engine::Guid::SetSource(nullptr);
    // next is now 2, and 2 % 2 is 0, so a source still in place would return fixed[0] here.
    EXPECT_NE(engine::Guid::NewGuid().ToString(), fixed[0]);
}

// ---------------------------------------------------------------------------------------------

TEST_F(AppTest, QualityLevelsComeFromTheDataRoot) {
    struct Case {
        const char* name;
        const char* json;  // nullptr: no file
        std::vector<std::string> names;
        int level;
        bool error;
    };
    const Case cases[] = {
        {"file", R"({"levels": ["Fast", "Fancy"], "default": 0})", {"Fast", "Fancy"}, 0, false},
        {"no default", R"({"levels": ["A", "B", "C", "D"]})", {"A", "B", "C", "D"}, 3, false},
        {"missing", nullptr, {"Low", "Medium", "High"}, 2, false},
        {"broken", R"({"levels": [)", {"Low", "Medium", "High"}, 2, true},
        {"empty", R"({"levels": []})", {"Low", "Medium", "High"}, 2, true},
    };
    for (const auto& c : cases) {
        // A folder for each case, so that "missing" cannot find a file written by an earlier one.
        const fs::path root = m_Root / c.name;
        fs::create_directories(root);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before Load reads it.
        if (c.json) std::ofstream(root / "quality.json") << c.json;
        errors.clear();
        engine::Quality::Load(root.string());
        EXPECT_EQ(engine::Quality::Names(), c.names) << c.name;
        EXPECT_EQ(engine::Quality::Count(), static_cast<int>(c.names.size())) << c.name;
        EXPECT_EQ(engine::Quality::Level(), c.level) << c.name;
        EXPECT_EQ(errors.size(), c.error ? 1u : 0u) << c.name;
    }
}

TEST_F(AppTest, QualitySetLevelKeepsTheLevelInRange) {
    engine::Quality::SetLevel(1, false);
    EXPECT_EQ(engine::Quality::Level(), 1);
    engine::Quality::SetLevel(7);
    // Levels out of range are clamped: 7 becomes the last one and -1 becomes 0. The expected value
    // uses Count, so it does not depend on how many levels there are.
    EXPECT_EQ(engine::Quality::Level(), engine::Quality::Count() - 1);
    engine::Quality::SetLevel(-1);
    EXPECT_EQ(engine::Quality::Level(), 0);
}

// The values differ between machines, so the test asks only for plausible ones: at least one
// processor, some memory and non-empty names.
TEST(Device, ReportsTheHost) {
    EXPECT_GE(engine::Device::ProcessorCount(), 1);
    EXPECT_GT(engine::Device::SystemMemoryMB(), 0);
    EXPECT_FALSE(engine::Device::OperatingSystem().empty());
    EXPECT_FALSE(engine::Device::Model().empty());
}

}  // namespace
