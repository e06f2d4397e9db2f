#pragma once
// The program's command line: parsing, the usage text and the checks that
// must pass before a run starts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ProgramOptions {
    std::string dataRoot;  // empty: the data folder the program was built with
    bool headless = false;
    bool window = false;
    std::optional<double> seconds;  // unset: until the game quits
    int width = 1280, height = 720;
    std::string screenshot;
    std::optional<std::uint32_t> seed;  // unset: from the clock
    std::string saveDir, cacheDir;      // empty: the XDG folders
    bool openUrls = false;
    bool logClicks = false;  // log every press and click with what it reached
    bool help = false;
};

struct CommandLine {
    ProgramOptions options;
    std::string error;  // empty when the arguments are good
    bool Ok() const { return error.empty(); }
};

// Arguments without the program name; "--flag value" and "--flag=value".
CommandLine ParseCommandLine(const std::vector<std::string>& args);
// What --help prints.
std::string UsageText();

// An explicit --headless or --window wins; otherwise a window only with a display.
bool WantsWindow(const ProgramOptions& options, const char* display, const char* waylandDisplay);

// Empty when a file can be written at `path`; else the reason.
std::string CheckWritableFile(const std::string& path);
// Empty when `dataRoot` holds a build list with at least one scene; else what is missing.
std::string CheckDataFolder(const std::string& dataRoot);
