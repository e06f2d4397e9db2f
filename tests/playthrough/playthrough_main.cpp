// playthrough: the whole game played headless by its scene scripts on the
// fake clock, with a contact sheet of what the player saw.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/formats/text.h"
#include "tests/playthrough/player.h"
#include "tests/playthrough/report.h"

namespace {

const char* const kUsage =
    "usage: playthrough [--out DIR] [--seed N] [--size WxH] [--scripts DIR] [--data DIR] [--no-shots]\n"
    "  --out DIR      screenshots, index.html, the game's log and the save (default build/playthrough)\n"
    "  --seed N       seed of the game's random generator (default 1)\n"
    "  --size WxH     screen size (default 1280x720)\n"
    "  --scripts DIR  the scene scripts (default tests/playthrough/scripts)\n"
    "  --data DIR     the game's data folder (default the source tree's data/)\n"
    "  --no-shots     no screenshots (faster; index.html still lists the scenes)\n";

// Returns 2, so a caller can tell a refused command line or an output folder that cannot be made
// from a run that stopped, which exits with 1. --help is no error and exits with 0.
int Usage(const std::string& error) {
    std::fprintf(stderr, "playthrough: %s\n%s", error.c_str(), kUsage);
    return 2;
}

// Splits at the first x, so "1280x720" gives 1280 and 720, while "1x2x3" leaves "2x3" as the
// height and is refused by the digit test.
bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string ws = text.substr(0, x), hs = text.substr(x + 1);
    // Digits only, on both sides: this turns away signs, spaces and an empty half such as "1280x"
    // before anything is parsed.
    for (const std::string* part : {&ws, &hs})
        if (part->empty() || part->find_first_not_of("0123456789") != std::string::npos) return false;
    // w and h are handed to the parser before the range is checked, so they may have changed even
    // when the result is false; main exits in that case and never uses them.
    return engine::text::TryParseInt(ws, w) && engine::text::TryParseInt(hs, h) && w >= 16 && h >= 16 &&
           w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
    playthrough::PlayOptions options;
    std::filesystem::path out = "build/playthrough";
    bool shots = true;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--no-shots") {
            shots = false;
            continue;
        }
        // The options without a value are dealt with above, so whatever gets here must be followed
        // by one. The ++i below consumes it, and the loop then goes on with the next option.
        if (i + 1 >= args.size()) return Usage("missing value for " + a);
        const std::string& v = args[++i];
        if (a == "--out") {
            out = v;
        } else if (a == "--scripts") {
            options.scriptFolder = v;
        } else if (a == "--data") {
            options.dataRoot = v;
        } else if (a == "--seed") {
            std::int64_t seed = 0;
            // The digit test refuses a minus sign. Parsing into 64 bits lets 4294967295 through
            // and shows 4294967296 as too large, where the cast below would have wrapped it to 0.
            if (v.find_first_not_of("0123456789") != std::string::npos || !engine::text::TryParseInt64(v, seed) ||
                seed > 0xFFFFFFFFll)
                return Usage("--seed needs a whole number from 0 to 4294967295, not '" + v + "'");
            options.seed = static_cast<std::uint32_t>(seed);
        } else if (a == "--size") {
            if (!ParseSize(v, options.width, options.height))
                return Usage("--size needs WIDTHxHEIGHT, 16 to 8192 each, not '" + v + "'");
        } else {
            return Usage("unknown argument '" + a + "'");
        }
    }
    std::error_code ec;
    // A folder that already exists is no error here, so repeated runs can share one output folder.
    std::filesystem::create_directories(out, ec);
    if (ec) return Usage("cannot make the folder " + out.string() + ": " + ec.message());
    options.saveDir = out / "save";
    // An empty shotDir is what turns screenshots off, so --no-shots just leaves it unset.
    if (shots) options.shotDir = out;
    options.progress = [](const std::string& line) { std::fprintf(stderr, "playthrough: %s\n", line.c_str()); };

    // The game's own lines go to a file; the terminal gets one line per scene.
    std::FILE* log = std::fopen((out / "game.log").c_str(), "w");
    engine::Log::SetDefaultSinkEnabled(false);
    // If the log file could not be opened, log is null and the sink drops each line; the game
    // still runs and the report is still made.
    const auto sink = engine::Log::AddSink([log](const engine::LogEntry& e) {
        if (!log) return;
        // The letter is picked by the numeric value of the entry's type, so this list has to keep
        // the order and the length of that enum.
        static const char* const kinds[] = {"I", "W", "E", "A", "X"};
        std::fprintf(log, "[%s] %s\n", kinds[static_cast<int>(e.type)], e.message.c_str());
    });
    playthrough::PlayResult result;
    {
        // The inner block destroys the player while the sink is still registered and the file
        // still open, so lines logged during its teardown also land in game.log.
        playthrough::Player player(options);
        result = player.Run();
    }
    // The sink must go before the file is closed, because it writes through the same FILE pointer.
    engine::Log::RemoveSink(sink);
    if (log) std::fclose(log);
    std::fputs(playthrough::SummaryTable(result).c_str(), stderr);
    // The sheet is written for a failed run too, where it is most needed. A sheet that cannot be
    // written is only reported; the exit code follows result.ok alone.
    if (!playthrough::WriteContactSheet(result, out))
        std::fprintf(stderr, "playthrough: cannot write %s\n", (out / "index.html").c_str());
    else
        std::fprintf(stderr, "playthrough: contact sheet %s\n", (out / "index.html").c_str());
    if (!result.ok) {
        std::fprintf(stderr, "playthrough: stopped in scene %s: %s\n",
                     result.failedScene.empty() ? "(none)" : result.failedScene.c_str(), result.failure.c_str());
        return 1;
    }
    return 0;
}
