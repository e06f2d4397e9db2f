// tibbystar: the desktop program.
//
//   tibbystar [--data DIR] [--headless] [--seconds N] [--open-urls]
//
// Runs the game on the real clock, one frame about every 1/60 s, until N
// seconds have passed (or the game quits, or Ctrl+C asks it to).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/base/log.h"
#include "engine/core/time.h"
#include "engine/formats/culture.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"

namespace {

std::atomic<bool> g_Interrupted{false};

void OnSignal(int) {
    g_Interrupted = true;
}

void Usage() {
    std::fprintf(stderr, "usage: tibbystar [--data DIR] [--headless] [--seconds N] [--open-urls]\n");
}

}  // namespace

int main(int argc, char** argv) {
    engine::RuntimeOptions options;
    options.dataRoot = TIBBY_DATA_DIR;
    options.persistentStore = true;
    options.appIdentifier = "com.tibbystar.game";
    if (const char* lang = std::getenv("LANG")) options.culture = engine::Culture::FromLocale(lang).Name();
    bool headless = false;
    double seconds = -1;  // until the game quits

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc) {
            options.dataRoot = argv[++i];
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            if (!end || *end != '\0' || !(seconds >= 0)) {
                std::fprintf(stderr, "tibbystar: --seconds needs a number of seconds\n");
                return 2;
            }
        } else if (arg == "--open-urls") {
            options.openUrls = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "tibbystar: unknown argument '%s'\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    if (!headless) std::fprintf(stderr, "tibbystar: the window is not available; running headless\n");
    options.headless = true;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    engine::Runtime runtime(options);
    runtime.Start();
    engine::Log::Info("tibbystar: running scene '" + engine::SceneManager::ActiveScene().Name() + "'");

    using Clock = std::chrono::steady_clock;
    const auto framePace = std::chrono::microseconds(16667);
    auto last = Clock::now();
    bool quitAsked = false;
    while (!runtime.HasQuit()) {
        if (seconds >= 0 && engine::Time::RealSinceStartup() >= seconds) break;
        if (g_Interrupted && !quitAsked) {
            quitAsked = true;
            runtime.Quit();
        }
        auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        runtime.Step(dt);
        auto next = now + framePace;
        if (Clock::now() < next) std::this_thread::sleep_until(next);
    }
    engine::Log::Info("tibbystar: " + std::to_string(engine::Time::FrameCount()) + " frames, " +
                      std::to_string(engine::Time::RealSinceStartup()) + " s");
    // A timed run ends the way a player closing the game would.
    if (!runtime.HasQuit()) {
        runtime.Quit();
        runtime.Step(0);
    }
    return 0;
}
