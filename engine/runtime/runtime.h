#pragma once
// One run of the game: data root, build list, scenes, time, store and the
// statics' resets. Tests and the desktop program drive it with Step; nothing
// in the engine reads a wall clock or sleeps on its own.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/net/reachability.h"

namespace engine {

class Clock;
class KeyValueStore;

enum class StartupWave { CodeLoaded, BeforeFirstScene, AfterFirstScene };
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct ScreenOptions {
    int width = 1280;
    int height = 720;
    float dpi = 160;
};

struct SafeAreaOptions {
    // Empty (zero size): the full screen.
    float x = 0, y = 0, width = 0, height = 0;
};

// The source tree's data folder the build was configured with. Kept out of headers, so objects
// built in another checkout of the same sources stay the same for the compiler cache.
std::filesystem::path DefaultDataRoot();

struct RuntimeOptions {
    // Holds scenes/ (build.json, <Name>.scene.json) and Resources/.
    std::filesystem::path dataRoot = DefaultDataRoot();
    // Unset: read <dataRoot>/scenes/build.json.
    std::optional<std::vector<std::string>> buildList;
    ScreenOptions screen;
    SafeAreaOptions safeArea;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    RuntimePlatform platform = RuntimePlatform::LinuxDesktop;
    bool developmentBuild = false;
    std::string appIdentifier = "com.example.app";
    std::string appVersion = "1.0";
    // Unset: derived from $LANG.
    std::optional<engine::SystemLanguage> systemLanguage;
    // "en-US", "ru-RU", "de-DE"; "" for the invariant culture.
    std::string culture = "en-US";
    // Unset: a SystemClock. A FakeClock advances with each Step by the raw delta.
    std::shared_ptr<Clock> clock;
    uint32_t seed = 1;
    float fixedDelta = 0.02f;
    // Store: an installed one wins; else a file at storePath (empty:
    // <persistent data>/prefs.sqlite) when persistentStore; else in memory.
    std::shared_ptr<KeyValueStore> store;
    bool persistentStore = false;
    std::filesystem::path storePath;
    // Empty: the App defaults ($XDG_DATA_HOME/<identifier>, $XDG_CACHE_HOME/<identifier>).
    std::filesystem::path persistentDataPath;
    std::filesystem::path temporaryCachePath;
    std::optional<net::NetworkReachability> reachability;
    // PEM certificates trusted by HTTP requests besides the system's (tests' own server).
    std::string extraCaFile;
    bool headless = true;
    bool openUrls = false;
    // Frame boundaries an asynchronous scene load spends reading.
    int loadFrames = 1;
};

// Engine areas plug into the frame here (registered once per process with
// ENGINE_FRAME_HOOK; each hook reads its own state).
enum class FramePhase {
    RuntimeStarted,  // end of the Runtime constructor
    FrameStart,      // step 0, after the main-thread queue and pause/focus events
    Input,           // step 1
    FixedStep,       // step 2, inside each fixed step after fixed tweens: physics
    FixedCallbacks,  // step 2, buffered trigger and collision callbacks
    Animation,       // step 6
    Particles,       // step 9
    Render,          // step 11: layout, cameras, canvases
    Overlay,         // step 11, after OnOverlayGUI
    Teardown,        // Runtime destructor, before the static resets
    Count
};

class FrameHooks {
public:
    // Hooks of a phase run in (order, registration) order.
    static int Register(FramePhase phase, std::function<void()> hook, int order = 0);
    static void Run(FramePhase phase);
};

class Runtime {
public:
    // Runs every static reset first. Only one Runtime exists at a time.
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* CurrentOrNull();

    // Start-up waves, then build index 0 is loaded, then AfterFirstScene.
    void Start();
    bool Started() const { return m_Started; }
    void Step(float dt = 1.0f / 60.0f);
    void StepFrames(int n, float dt = 1.0f / 60.0f);
    void RunFor(float seconds, float dt = 1.0f / 60.0f);
    // Steps until pred holds (checked before each frame); false when the limit passes or the run quit.
    bool RunUntil(const std::function<bool()>& pred, float limitSeconds, float dt = 1.0f / 60.0f);

    // Takes effect at the frame boundary.
    void Quit();
    bool IsQuitting() const { return m_QuitRequested; }
    bool HasQuit() const { return m_Quit; }

    // Delivered at the start of the next frame.
    void SetApplicationPaused(bool paused);
    void SetApplicationFocus(bool focused);
    void SetScreen(ScreenOptions screen) { m_Options.screen = screen; }

    const RuntimeOptions& Options() const { return m_Options; }
    RuntimeOptions& MutableOptions() { return m_Options; }
    // True while Step runs.
    bool InFrame() const { return m_InFrame; }
    // The frame step running now (0..13), -1 outside a frame.
    int CurrentStep() const { return m_CurrentStep; }

    // Start-up routines (the macro registers here).
    static int RegisterStartup(StartupWave wave, std::string name, std::function<void()> fn);
    static void UnregisterStartup(int id);

private:
    void RunWave(StartupWave wave);
    void DoQuit();
    void FixedStep();

    RuntimeOptions m_Options;
    std::vector<std::pair<bool, bool>> m_AppEvents;  // (isPause, value)
    bool m_Started = false;
    bool m_QuitRequested = false;
    bool m_Quit = false;
    bool m_InFrame = false;
    int m_CurrentStep = -1;
};

}  // namespace engine

#define ENGINE_STARTUP_CAT2(a, b) a##b
#define ENGINE_STARTUP_CAT(a, b) ENGINE_STARTUP_CAT2(a, b)
// ENGINE_STARTUP(BeforeFirstScene, "Zell.Settings", &LoadSettings);  at namespace scope in a .cpp
#define ENGINE_STARTUP(Wave, Name, Fn)                                                  \
    [[maybe_unused]] static const int ENGINE_STARTUP_CAT(engineStartup_, __COUNTER__) = \
        ::engine::Runtime::RegisterStartup(::engine::StartupWave::Wave, Name, Fn)
#define ENGINE_FRAME_HOOK(Phase, Fn)                                                      \
    [[maybe_unused]] static const int ENGINE_STARTUP_CAT(engineFrameHook_, __COUNTER__) = \
        ::engine::FrameHooks::Register(::engine::FramePhase::Phase, Fn)
