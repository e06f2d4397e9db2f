/*
 * Checks the parsing of program arguments and the decisions made from them: refusals, accepted
 * values, defaults, the help text, whether a window is wanted, and whether the output file and
 * data folder can be used. Trouble is reported as text, so the tests look for a telling part of
 * the message; an empty string from the path checks means success. Those checks run against real
 * files in a temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/command_line.h"
#include "tests/support/engine_test.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(CommandLine, RefusesBadValuesWithAReason) {
    // Near misses matter here: 1e400 is too large for a double and gets the same refusal as inf,
    // and 4294967296 is one more than a 32-bit seed can hold. An option name after --seconds
    // counts as a missing value, while -1 is taken as a value and refused for its range.
    const struct {
        Args args;
        const char* error;  // a part of the message
    } cases[] = {
        {{"--seconds", "inf"}, "--seconds needs a finite number"},
        {{"--seconds", "1e400"}, "--seconds needs a finite number"},
        {{"--seconds", "nan"}, "--seconds needs a finite number"},
        {{"--seconds", "-1"}, "--seconds needs a finite number"},
        {{"--seconds", ""}, "--seconds needs a finite number"},
        {{"--seconds="}, "--seconds needs a finite number"},
        {{"--seconds", "3s"}, "not '3s'"},
        {{"--seconds"}, "missing value for --seconds"},
        {{"--seconds", "--headless"}, "missing value for --seconds"},
        {{"--data"}, "missing value for --data"},
        {{"--screenshot"}, "missing value for --screenshot"},
        {{"--size", "100"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "8x8"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "-20x100"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "100x 100"}, "--size needs WIDTHxHEIGHT"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--seed", "4294967296"}, "--seed needs a whole number"},
        {{"--seed", "1.5"}, "--seed needs a whole number"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--headless", "--window"}, "exclude each other"},
        {{"--fast"}, "unknown argument '--fast'"},
        {{"data"}, "unknown argument 'data'"},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_NE(line.error.find(c.error), std::string::npos)
            << testing::PrintToString(c.args) << " gave '" << line.error << "'";
    }
}

TEST(CommandLine, ReadsEveryOption) {
    // Mixes both spellings, the value as the next argument and after an equals sign. The seed is
    // the largest 32-bit number, the last one before the refusal above.
    const CommandLine line = ParseCommandLine(
        {"--data", "/d", "--headless", "--seconds", "2.5", "--size=640x480", "--screenshot", "out.png",
         "--seed", "4294967295", "--save-dir", "/s", "--cache-dir=/c", "--open-urls", "--log-clicks"});
    ASSERT_TRUE(line.Ok()) << line.error;
    const ProgramOptions& o = line.options;
    EXPECT_EQ(o.dataRoot, "/d");
    EXPECT_TRUE(o.headless);
    EXPECT_FALSE(o.window);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.saveDir, "/s");
    EXPECT_EQ(o.cacheDir, "/c");
    EXPECT_TRUE(o.openUrls);
    EXPECT_TRUE(o.logClicks);

    // No arguments is a valid line: seconds and seed stay unset and the width has its default.
    const CommandLine none = ParseCommandLine({});
    ASSERT_TRUE(none.Ok());
    EXPECT_FALSE(none.options.seconds);
    EXPECT_FALSE(none.options.seed);
    EXPECT_EQ(none.options.width, 1280);
    EXPECT_EQ(ParseCommandLine({"--seconds", "0"}).options.seconds, 0.0);
    EXPECT_TRUE(ParseCommandLine({"-h"}).options.help);
}

TEST(CommandLine, UsageNamesEveryOption) {
    const std::string usage = UsageText();
    // Written by hand, so a new option has to be added here for its help text to be checked.
    for (const char* flag : {"--data", "--headless", "--window", "--seconds", "--size", "--screenshot",
                             "--seed", "--save-dir", "--cache-dir", "--open-urls", "--log-clicks", "--help"})
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}

TEST(CommandLine, WindowOnlyWithADisplayUnlessForced) {
    ProgramOptions plain, headless, window;
    headless.headless = true;
    window.window = true;
    // An empty variable counts as no display, like an unset one. Either variable is enough for
    // plain options; headless overrides a display and window overrides the lack of one.
    const struct {
        const ProgramOptions* options;
        const char* display;
        const char* wayland;
        bool wants;
    } cases[] = {
        {&plain, nullptr, nullptr, false}, {&plain, "", "", false},
        {&plain, ":0", nullptr, true},     {&plain, nullptr, "wayland-0", true},
        {&headless, ":0", nullptr, false}, {&window, nullptr, nullptr, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WantsWindow(*c.options, c.display, c.wayland), c.wants)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-");
}

TEST(CommandLine, ChecksTheScreenshotFolderAndTheDataFolder) {
    const fs::path dir = test::MakeTempDir("command-line");
    EXPECT_EQ(CheckWritableFile((dir / "shot.png").string()), "");
    EXPECT_NE(CheckWritableFile((dir / "none" / "shot.png").string()).find("does not exist"),
              std::string::npos);
    EXPECT_NE(CheckWritableFile(dir.string()).find("is a folder"), std::string::npos);
    // This plain file serves twice: as a parent that is no folder, and below as a data folder that
    // is none.
    std::ofstream((dir / "file")).put('x');
    EXPECT_NE(CheckWritableFile((dir / "file" / "shot.png").string()).find("is not a folder"),
              std::string::npos);
    if (geteuid() != 0) {  // root writes anywhere
        fs::create_directories(dir / "locked");
        // Read and search rights without write, so a new file inside is refused.
        chmod((dir / "locked").c_str(), 0500);
        // Leaves out the first letter to match either case.
        EXPECT_NE(CheckWritableFile((dir / "locked" / "shot.png").string()).find("ermission"),
                  std::string::npos);
        chmod((dir / "locked").c_str(), 0700);
    }

    EXPECT_NE(CheckDataFolder((dir / "none").string()).find("does not exist"), std::string::npos);
    EXPECT_NE(CheckDataFolder((dir / "file").string()).find("is not a folder"), std::string::npos);
    EXPECT_NE(CheckDataFolder(dir.string()).find("has no scenes/build.json"), std::string::npos);
    // The same folder passes once the scene list exists; the scene file it names is not needed for
    // this check.
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "build.json") << "[\"Main\"]";
    EXPECT_EQ(CheckDataFolder(dir.string()), "");
    fs::remove_all(dir);
}

}  // namespace
