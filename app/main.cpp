// tibbystar: the desktop program (`tibbystar --help` lists the options).
//
// Runs the game on the real clock until N seconds have passed, the game
// quits, the window is closed or Ctrl+C asks it to. In a window it also plays
// the game's sound (silent without a sound device) and shows full-screen
// adverts as a test screen; without a display it runs headless.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/frame_pacer.h"
#include "app/sound.h"
#include "app/window.h"
#include "app/window_events.h"
#include "engine/platform/app.h"
#include "engine/base/log.h"
#include "engine/time/time.h"
#include "engine/formats/culture.h"
#include "engine/render/screenshot.h"
#include "engine/render/software_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/load_error.h"
#include "engine/scene/scene.h"
#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "engine/formats/text.h"
#include "engine/ui/click_log.h"

namespace {

std::atomic<bool> g_Interrupted{false};

void OnSignal(int) {
    g_Interrupted = true;
}

// Writes the screen as a PNG; false (logged with the reason) when it cannot.
bool WriteScreenshot(const std::string& path) {
    auto shot = engine::Screenshot::CaptureScreen();
    auto png = shot ? shot->EncodeToPNG() : std::vector<std::uint8_t>();
    if (png.empty()) {
        engine::Log::Error("tibbystar: cannot write the screenshot " + path + ": no screen was composed");
        return false;
    }
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    if (!file) {
        const std::string reason = errno ? std::strerror(errno) : "write failed";
        engine::Log::Error("tibbystar: cannot write the screenshot " + path + ": " + reason);
        return false;
    }
    engine::Log::Info("tibbystar: screenshot written to " + path);
    return true;
}

std::uint32_t SeedFromClock() {
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

int Refuse(const std::string& message) {
    std::fprintf(stderr, "tibbystar: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.Ok()) {
        std::fprintf(stderr, "tibbystar: %s (tibbystar --help lists the options)\n", line.error.c_str());
        return 2;
    }
    const ProgramOptions& args = line.options;
    if (args.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }

    engine::RuntimeOptions options;
    options.dataRoot = args.dataRoot.empty() ? engine::DefaultDataRoot().string() : args.dataRoot;
    options.persistentStore = true;
    options.appIdentifier = "com.tibbystar.game";
    if (const char* lang = std::getenv("LANG")) options.culture = engine::Culture::FromLocale(lang).Name();
    options.screen.width = args.width;
    options.screen.height = args.height;
    options.persistentDataPath = args.saveDir;
    options.temporaryCachePath = args.cacheDir;
    options.openUrls = args.openUrls;
    options.seed = args.seed ? *args.seed : SeedFromClock();
    options.headless = true;

    if (const std::string missing = CheckDataFolder(options.dataRoot.string()); !missing.empty())
        return Refuse("cannot start: " + missing + " (--data DIR names another)");
    if (!args.screenshot.empty())
        if (const std::string reason = CheckWritableFile(args.screenshot); !reason.empty())
            return Refuse("cannot write the screenshot " + args.screenshot + ": " + reason);
    const bool wantWindow = WantsWindow(args, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    engine::Log::Info("tibbystar: random seed " + std::to_string(options.seed) +
                      (args.seed ? "" : " (from the clock; --seed repeats it)"));
    engine::Runtime runtime(options);
    // The desktop has no analytics service: events are kept as JSON lines beside the save.
    engine::analytics::Recorder::SetLogFile(engine::App::PersistentDataPath() + "/analytics.log");
    if (engine::SceneManager::SceneCountInBuild() == 0)
        return Refuse("cannot start: the build list " +
                      (options.dataRoot / "scenes" / "build.json").string() + " names no scene");
    std::unique_ptr<GameWindow> window;
    if (wantWindow)
        window = GameWindow::Open(options.screen.width, options.screen.height);
    else
        engine::Log::Info(args.headless ? "tibbystar: running headless (--headless)"
                                        : "tibbystar: no DISPLAY or WAYLAND_DISPLAY; running headless");
    std::unique_ptr<SoundOutput> sound;
    if (window) {
        engine::SoftwareRenderer::SetScreenWanted(true);
        window->ConnectClipboard();
        sound = SoundOutput::Open();
        // Full-screen adverts show as a test screen for a few seconds.
        engine::ads::TestScreen::SetSeconds(3.0f);
    }
    // Headless, the screen is composed only when something reads it.
    if (!args.screenshot.empty()) engine::SoftwareRenderer::SetScreenWanted(true);
    if (args.logClicks) engine::ui::SetLogClicks(true);
    runtime.Start();
    // An empty first scene would run for ever with nothing on screen.
    if (const std::string& error = engine::SceneLoadError(engine::SceneManager::ActiveScene()); !error.empty())
        return Refuse("cannot start: the first scene '" + engine::SceneManager::ActiveScene().Name() +
                      "' cannot be read: " + error);
    std::string scene = engine::SceneManager::ActiveScene().Name();
    engine::Log::Info("tibbystar: running scene '" + scene + "'");

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto since = [start](Clock::time_point t) { return std::chrono::duration<double>(t - start).count(); };
    ApplicationEvents appEvents(runtime);
    FramePacer pacer(1.0 / 60.0, window && window->VsyncOffered(), window ? window->RefreshPeriod() : 0);
    if (window)
        engine::Log::Info(pacer.PacedByVsync() ? "tibbystar: frames paced by the display's vsync"
                                               : "tibbystar: frames paced by the clock");
    auto last = Clock::now();
    auto askQuit = [&] {
        if (runtime.IsQuitting()) return;
        engine::Log::Info("tibbystar: interrupted, quitting");
        runtime.Quit();
    };
    bool pauseDelivered = false;
    std::vector<ClickTarget> clickTargets;
    while (!runtime.HasQuit()) {
        if (args.seconds && since(Clock::now()) >= *args.seconds) break;
        if (g_Interrupted) askQuit();
        if (window) window->PumpEvents([&](WindowSignal s) { appEvents.Apply(s); });
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        // A minimised game stops as a phone's does: one frame delivers the
        // pause, then only events are read until the window comes back.
        if (window && appEvents.Paused() && pauseDelivered && !runtime.IsQuitting()) {
            window->WaitForEvent(100);
            continue;
        }
        pauseDelivered = appEvents.Paused();
        const std::string before = engine::SceneManager::ActiveScene().Name();
        runtime.Step(static_cast<float>(elapsed));
        // Elements that bob a little as they animate are not logged again for it.
        if (args.logClicks && !runtime.HasQuit())
            if (auto targets = ClickTargets(); ClickTargetsDiffer(targets, clickTargets, 12)) {
                clickTargets = std::move(targets);
                engine::Log::Info("Clickable: " + ClickTargetsText(clickTargets));
            }
        // The quit frame unloads every scene; the run ended in the one before it.
        scene = runtime.HasQuit() ? before : engine::SceneManager::ActiveScene().Name();
        const bool presented = window && window->Present();
        // The device plays in real time, whatever the frame delta was clamped to.
        if (sound) sound->Feed(elapsed);
        const double wait = pacer.AfterFrame(since(Clock::now()), presented);
        if (pacer.TakeVsyncDropped())
            engine::Log::Info("tibbystar: presents do not wait for vsync; frames paced by the clock");
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    engine::Log::Info("tibbystar: " + std::to_string(engine::Time::FrameCount()) + " frames, " +
                      engine::text::ToString(engine::Time::RealSinceStartup()) + " s, ending in scene '" + scene +
                      "'");
    int status = 0;
    if (!args.screenshot.empty() && !WriteScreenshot(args.screenshot)) status = 1;
    // A timed run ends the way a player closing the game would.
    if (!runtime.HasQuit()) {
        runtime.Quit();
        runtime.Step(0);
    }
    return status;
}
