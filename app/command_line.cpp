/*
 * Turns the argument list into ProgramOptions or one error message, and tests paths before the run
 * starts. ParseCommandLine looks each name up in a table of bare flags and a table of options with
 * values, whose entries write into the result through references. The parsers above it set their
 * outputs only once the whole text has passed, so a refused value leaves the default in place. The
 * first problem ends the parse, so main reads Ok() before it uses the options.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/formats/culture.h"
#include "engine/formats/text.h"

namespace {

namespace fs = std::filesystem;

// Zero is a good value: main compares the elapsed time with >=, so the run ends before its first
// frame.
bool ParseSeconds(const std::string& text, double& out) {
    double value = 0;
    if (!engine::text::TryParseDouble(text, engine::Culture::Invariant(), value)) return false;
    // The finite test is needed beside the range test, because NaN < 0 is false and would pass.
    if (!std::isfinite(value) || value < 0) return false;
    out = value;
    return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    // The split is at the first x, so for 640x480x2 the height text is 480x2, which the digit test
    // refuses.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const std::string ws = text.substr(0, x), hs = text.substr(x + 1);
    // TryParseInt takes signs and spaces; a size is digits only.
    for (const std::string* part : {&ws, &hs})
        if (part->empty() || part->find_first_not_of("0123456789") != std::string::npos) return false;
    if (!engine::text::TryParseInt(ws, w) || !engine::text::TryParseInt(hs, h)) return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

bool ParseSeed(const std::string& text, std::uint32_t& out) {
    // Digits only rules out a sign, so just the upper bound is left to test: 4294967295 passes,
    // and 4294967296 is refused before the cast could wrap it to 0.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    std::int64_t value = 0;
    if (!engine::text::TryParseInt64(text, value) || value > 0xFFFFFFFFll) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

std::string UsageText() {
    return "usage: tibbystar [options]\n"
           "  --data DIR         the game's data folder (scenes/, Resources/); default: the source tree's "
           "data/\n"
           "  --headless         no window, no sound (the default when neither DISPLAY nor WAYLAND_DISPLAY "
           "is set)\n"
           "  --window           open the window even without DISPLAY or WAYLAND_DISPLAY\n"
           "  --seconds N        stop after N seconds of real time (default: until the game quits or "
           "Ctrl+C)\n"
           "  --size WxH         screen size in pixels, 16 to 8192 each (default 1280x720)\n"
           "  --screenshot FILE  write the last composed screen as a PNG when the run ends\n"
           "  --seed N           seed of the random generator, 0 to 4294967295 (default: from the clock)\n"
           "  --save-dir DIR     folder of the save file and other kept data\n"
           "                     (default: $XDG_DATA_HOME/com.tibbystar.game, else "
           "~/.local/share/com.tibbystar.game)\n"
           "  --cache-dir DIR    cache folder\n"
           "                     (default: $XDG_CACHE_HOME/com.tibbystar.game, else "
           "~/.cache/com.tibbystar.game)\n"
           "  --open-urls        hand addresses the game opens to xdg-open (default: only logged)\n"
           "  --log-clicks       log every press and click with its point and what it reached\n"
           "  --help, -h         print this text\n"
           "The log goes to stderr.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    ProgramOptions& o = result.options;
    // Returns a copy of the result with the message set; options read before the error keep their
    // new values in it.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    using Apply = std::function<bool(const std::string&)>;
    // The lambdas hold references to locals, so the table must not outlive this call. Each returns
    // false to refuse a value; the comma form (x = v, true) assigns and then yields true.
    struct Valued {
        const char* name;
        const char* expected;  // said when the value is refused
        Apply apply;
    };
    const Valued valued[] = {
        {"--data", "a folder", [&](const std::string& v) { return !v.empty() && (o.dataRoot = v, true); }},
        {"--seconds", "a finite number of seconds, 0 or more",
         [&](const std::string& v) {
             double s = 0;
             return ParseSeconds(v, s) && (o.seconds = s, true);
         }},
        {"--size", "WIDTHxHEIGHT, 16 to 8192 each",
         [&](const std::string& v) { return ParseSize(v, o.width, o.height); }},
        {"--screenshot", "a file name",
         [&](const std::string& v) { return !v.empty() && (o.screenshot = v, true); }},
        {"--seed", "a whole number from 0 to 4294967295",
         [&](const std::string& v) {
             std::uint32_t s = 0;
             return ParseSeed(v, s) && (o.seed = s, true);
         }},
        {"--save-dir", "a folder", [&](const std::string& v) { return !v.empty() && (o.saveDir = v, true); }},
        {"--cache-dir", "a folder",
         [&](const std::string& v) { return !v.empty() && (o.cacheDir = v, true); }},
    };
    const std::pair<const char*, bool*> flags[] = {
        {"--headless", &o.headless}, {"--window", &o.window}, {"--open-urls", &o.openUrls},
        {"--log-clicks", &o.logClicks},
        {"--help", &o.help},         {"-h", &o.help},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            // Only the first = splits: --data=a=b gives the name --data and the value a=b. With
            // --data= the value is present but empty, and the entry's own test refuses it.
            if (const auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
        }
        bool known = false;
        for (const auto& [flag, target] : flags) {
            if (name != flag) continue;
            if (inlineValue) return fail(name + " takes no value");
            *target = true;
            known = true;
        }
        for (const auto& v : valued) {
            if (name != v.name) continue;
            known = true;
            std::string value;
            if (inlineValue) {
                value = *inlineValue;
            } else {
                // A following flag is not taken for the value.
                if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                    return fail("missing value for " + name);
                // Moves past the value so the loop does not read it as an argument. A single dash
                // gets this far: --seconds -1 is refused by ParseSeconds, while a value starting
                // with two dashes needs the = form.
                value = args[++i];
            }
            if (!v.apply(value)) return fail(name + " needs " + v.expected + ", not '" + value + "'");
        }
        // Only a known option consumes a value, so args[i] is still the argument as typed, with
        // any =value part.
        if (!known) return fail("unknown argument '" + args[i] + "'");
    }
    if (o.headless && o.window) return fail("--headless and --window exclude each other");
    return result;
}

bool WantsWindow(const ProgramOptions& options, const char* display, const char* waylandDisplay) {
    if (options.headless) return false;
    if (options.window) return true;
    // A variable set to an empty string counts as no display.
    return (display && *display) || (waylandDisplay && *waylandDisplay);
}

std::string CheckWritableFile(const std::string& path) {
    std::error_code ec;
    const fs::path file(path);
    // Comes before the access test, which would pass for a writable folder.
    if (fs::is_directory(file, ec)) return path + " is a folder";
    fs::path folder = file.parent_path();
    // A bare name such as shot.png has no parent path and belongs to the current folder.
    if (folder.empty()) folder = ".";
    if (!fs::exists(folder, ec)) return "the folder " + folder.string() + " does not exist";
    if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
    // An existing file needs write permission itself; a new one needs write and search permission
    // on its folder to be created.
    if (fs::exists(file, ec) ? access(file.c_str(), W_OK) != 0 : access(folder.c_str(), W_OK | X_OK) != 0)
        return std::string(std::strerror(errno)) + ": " + (fs::exists(file, ec) ? file : folder).string();
    return {};
}

std::string CheckDataFolder(const std::string& dataRoot) {
    std::error_code ec;
    const fs::path root(dataRoot);
    if (!fs::exists(root, ec)) return "the data folder " + dataRoot + " does not exist";
    if (!fs::is_directory(root, ec)) return "the data folder " + dataRoot + " is not a folder";
    const fs::path list = root / "scenes" / "build.json";
    if (!fs::is_regular_file(list, ec))
        return "the data folder " + dataRoot + " has no scenes/build.json (the list of scenes)";
    return {};
}
