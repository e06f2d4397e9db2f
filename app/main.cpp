// tibbystar: the desktop program.
//
//   tibbystar [--data DIR] [--headless] [--seconds N] [--size WxH] [--screenshot FILE] [--open-urls]
//
// Runs the game on the real clock, one frame about every 1/60 s, until N
// seconds have passed (or the game quits, or Ctrl+C asks it to). In a window
// it also plays the game's sound (silent without a sound device) and shows
// full-screen adverts as a test screen.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sound.h"
#include "app/window.h"
#include "engine/base/log.h"
#include "engine/core/time.h"
#include "engine/formats/culture.h"
#include "engine/render/screenshot.h"
#include "engine/render/software_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "engine/services/ads.h"

namespace {

std::atomic<bool> g_Interrupted{false};

void OnSignal(int) {
    g_Interrupted = true;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: tibbystar [--data DIR] [--headless] [--seconds N] [--size WxH] [--screenshot FILE] "
                 "[--open-urls]\n");
}

// Writes the screen as a PNG; false (logged) when it cannot.
bool WriteScreenshot(const std::string& path) {
    auto shot = engine::Screenshot::CaptureScreen();
    auto png = shot ? shot->EncodeToPNG() : std::vector<std::uint8_t>();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (png.empty() || !file) {
        engine::Log::Error("tibbystar: cannot write the screenshot " + path);
        return false;
    }
    engine::Log::Info("tibbystar: screenshot written to " + path);
    return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    if (!end || *end != 'x') return false;
    char* end2 = nullptr;
    long h = std::strtol(end + 1, &end2, 10);
    if (!end2 || *end2 != '\0' || w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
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
    std::string screenshot;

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
        } else if (arg == "--size" && i + 1 < argc) {
            if (!ParseSize(argv[++i], options.screen.width, options.screen.height)) {
                std::fprintf(stderr, "tibbystar: --size needs WIDTHxHEIGHT (16 to 8192 each)\n");
                return 2;
            }
        } else if (arg == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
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
    options.headless = true;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    engine::Runtime runtime(options);
    std::unique_ptr<GameWindow> window;
    if (!headless) window = GameWindow::Open(options.screen.width, options.screen.height);
    std::unique_ptr<SoundOutput> sound;
    if (window) {
        engine::SoftwareRenderer::SetScreenWanted(true);
        sound = SoundOutput::Open();
        // Full-screen adverts show as a test screen for a few seconds.
        engine::ads::TestScreen::SetSeconds(3.0f);
    }
    // Headless, the screen is composed only when something reads it.
    if (!screenshot.empty()) engine::SoftwareRenderer::SetScreenWanted(true);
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
        if (window && !window->PumpEvents() && !quitAsked) {
            quitAsked = true;
            runtime.Quit();
        }
        runtime.Step(dt);
        if (window) window->Present();
        if (sound) sound->Feed(engine::Time::UnscaledDelta());
        auto next = now + framePace;
        if (Clock::now() < next) std::this_thread::sleep_until(next);
    }
    engine::Log::Info("tibbystar: " + std::to_string(engine::Time::FrameCount()) + " frames, " +
                      std::to_string(engine::Time::RealSinceStartup()) + " s, ending in scene '" +
                      engine::SceneManager::ActiveScene().Name() + "'");
    int status = 0;
    if (!screenshot.empty() && !WriteScreenshot(screenshot)) status = 1;
    // A timed run ends the way a player closing the game would.
    if (!runtime.HasQuit()) {
        runtime.Quit();
        runtime.Step(0);
    }
    return status;
}
