/*
 * Covers the per-category debug switches, the text of the lines they let through, and the way
 * caught exceptions are written to the log. The fixtures start the runtime first, since the
 * development flag and start-up code decide which switches are on, and the tests then change
 * switches and read back the captured messages by type. The last test needs no runtime and uses a
 * log capture of its own.
 */
#include <gtest/gtest.h>

#include "framework/core/catched_exception.h"
#include "framework/core/zell_debug.h"
#include "tests/framework/core/runtime_fixture.h"

using engine::LogType;
using Zell::Utility::ZellDebug;
using Zell::Utility::ZellDebugExtensions;

namespace {

class ZellDebugTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
        // Drops what start-up logged, so the tests can compare exact counts and whole message
        // lists.
        log().Clear();
    }
};

// Serves only as a target whose type name shows up in the log line.
struct AudioStream {};

TEST_F(ZellDebugTest, TagsNameTheCategory) {
    const std::pair<ZellDebug, const char*> table[] = {
        {ZellDebug::Game, "Zell Game \u25BA "},
        {ZellDebug::ADS, "Zell ADS \u25BA "},
        {ZellDebug::Audio, "Zell Audio \u25BA "},
        {ZellDebug::Analytics, "Zell Analytics \u25BA "},
        {ZellDebug::AssetBundles, "Zell AssetBundles \u25BA "},
        {ZellDebug::SceneLoader, "Zell SceneLoader \u25BA "},
        {ZellDebug::Localization, "Zell Localization \u25BA "},
    };
    for (auto& [type, tag] : table) EXPECT_EQ(ZellDebugExtensions::GetTag(type), tag);
}

TEST_F(ZellDebugTest, DefaultSettingsLetOnlyWarningsErrorsAndExceptionsThrough) {
    for (auto type : {ZellDebug::Game, ZellDebug::ADS, ZellDebug::Audio, ZellDebug::Analytics,
                      ZellDebug::AssetBundles, ZellDebug::SceneLoader, ZellDebug::Localization}) {
        // Plain lines need their category switched on, while warnings and errors pass regardless.
        // Seven categories therefore give no info lines, seven warnings and seven errors.
        ZellDebugExtensions::Log(type, "info");
        ZellDebugExtensions::Warning(type, "warn");
        ZellDebugExtensions::Error(type, "err");
    }
    // The line is built from the tag, the caller's text, the exception's type name and its
    // message, in that order.
    ZellDebugExtensions::Exception(ZellDebug::ADS, "Show failed", engine::InvalidOperationException("boom"));
    EXPECT_TRUE(Messages(LogType::Log).empty());
    EXPECT_EQ(Messages(LogType::Warning).size(), 7u);
    EXPECT_EQ(Messages(LogType::Error).size(), 7u);
    ASSERT_EQ(Messages(LogType::Exception).size(), 1u);
    EXPECT_EQ(Messages(LogType::Exception)[0],
              "Zell ADS \u25BA Show failed InvalidOperationException - boom");
}

TEST_F(ZellDebugTest, ForcedSwitchesAndTheMenuToggle) {
    ZellDebugExtensions::SetEnabled(ZellDebug::SceneLoader, true);
    ZellDebugExtensions::SetEnabled(ZellDebug::Audio, false);
    ZellDebugExtensions::Log(ZellDebug::SceneLoader, "on");
    ZellDebugExtensions::Log(ZellDebug::Audio, "off");
    EXPECT_EQ(Messages(LogType::Log), std::vector<std::string>{"Zell SceneLoader \u25BA on"});

    // Turning the toggle on also overrides a switch forced off: Audio was set to false above and
    // is enabled now.
    ZellDebugExtensions::OnDebugToggleChanged(true);
    EXPECT_TRUE(ZellDebugExtensions::ToggleShownOn());
    EXPECT_TRUE(ZellDebugExtensions::IsEnabled(ZellDebug::Audio));
    EXPECT_TRUE(ZellDebugExtensions::IsEnabled(ZellDebug::Analytics));

    // Switching the toggle off drops every forced switch, also those services set.
    ZellDebugExtensions::OnDebugToggleChanged(false);
    EXPECT_FALSE(ZellDebugExtensions::ToggleShownOn());
    EXPECT_FALSE(ZellDebugExtensions::IsEnabled(ZellDebug::SceneLoader));
    // Zero means that nothing is forced for the category, so SceneLoader, forced on earlier, is
    // back to being off in this non-development run.
    for (int i = 0; i < ZellDebugExtensions::kCategoryCount; ++i)
        EXPECT_EQ(ZellDebugExtensions::debugMode[i], 0);
}

TEST_F(ZellDebugTest, TargetFormPutsTheTypeNameRightBeforeTheMessage) {
    ZellDebugExtensions::SetEnabled(ZellDebug::Audio, true);
    ZellDebugExtensions::Log(ZellDebug::Audio, AudioStream{}, "x");
    // No separator is put between type name and message, so AudioStream and "x" join into
    // "AudioStreamx".
    EXPECT_EQ(Messages(LogType::Log), std::vector<std::string>{"Zell Audio \u25BA AudioStreamx"});
}

// Runs the same start-up with the development flag off and on, the flag being the test parameter.
class ZellDebugBuildTest : public zelltest::RuntimeTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, because Configure copies the flag into the runtime
        // options.
        developmentBuild = GetParam();
        RuntimeTest::SetUp();
        Start();
    }
};

TEST_P(ZellDebugBuildTest, DevelopmentFlagSwitchesItsCategories) {
    // ADS is left out: once started, the advert manager forces it from its preset.
    const std::pair<ZellDebug, bool> table[] = {
        {ZellDebug::Game, true},         {ZellDebug::AssetBundles, true},
        {ZellDebug::Localization, true}, {ZellDebug::Analytics, false}, {ZellDebug::Audio, false},
        {ZellDebug::SceneLoader, false},
    };
    for (auto& [type, onInDevelopment] : table)
        EXPECT_EQ(ZellDebugExtensions::IsEnabled(type), GetParam() && onInDevelopment)
            << ZellDebugExtensions::GetTag(type);
}

INSTANTIATE_TEST_SUITE_P(Builds, ZellDebugBuildTest, ::testing::Bool());

TEST(CatchedExceptionTest, MessageAndTrace) {
    test::LogCapture log;
    Zell::Utils::LogException(engine::NullReferenceException("Reference not set"), "SafeEvent");
    // A standard exception is shown under the plain name "Exception" instead of its C++ type.
    Zell::Utils::LogException(std::runtime_error("plain"));
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].type, LogType::Exception);
    EXPECT_EQ(log.Entries()[0].message, "SafeEvent NullReferenceException - Reference not set");
    // The trace ends with a marker line of its own, after whatever frames come before it.
    EXPECT_TRUE(log.Entries()[0].stackTrace.ends_with("\n^^^"));
    // An empty prefix leaves the leading space.
    EXPECT_EQ(log.Entries()[1].message, " Exception - plain");

    // Seen as an exception itself, the report gives its own type name, not ArgumentException, and
    // exposes no inner exception.
    Zell::CatchedException report("p", engine::ArgumentException("a"));
    EXPECT_EQ(report.TypeName(), "CatchedException");
    EXPECT_EQ(report.Inner(), nullptr);
}

}  // namespace
