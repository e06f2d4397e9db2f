/*
 * Sets up one run of the game, drives its frames and takes it down again. Start-up routines and
 * frame hooks collect in process-wide lists that outlive a Runtime, while the constructor resets
 * the engine's statics, applies the options and makes itself the current instance. Start runs the
 * waves around the first scene load, and then each Step takes time, input, fixed steps, updates,
 * tweens, drawing and scene changes through a fixed sequence. Quit requests and pause or focus
 * events are only recorded when they arrive, and Step acts on them at set points.
 */
#include "engine/runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/platform/app.h"
#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/static_reset.h"
#include "engine/core/lifecycle.h"
#include "engine/time/time.h"
#include "engine/core/object_lists.h"
#include "engine/formats/culture.h"
#include "engine/math/random.h"
#include "engine/net/net.h"
#include "engine/routine/scheduler.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/time/clock.h"
#include "engine/tween/tween_loop.h"
#include "engine/formats/text.h"

namespace engine {
namespace {

// Not owned. Set once the constructor has accepted fixedDelta and cleared as the destructor's last
// act, so code called during set-up or teardown can still reach the instance.
Runtime* g_Current = nullptr;

struct Startup {
    int id;
    StartupWave wave;
    std::string name;
    std::function<void()> fn;
};

// A function-local static, because the registration macros run during static initialisation, when
// a namespace-scope vector in this file might not be constructed yet.
std::vector<Startup>& Startups() {
    static std::vector<Startup> list;
    return list;
}

struct FrameHook {
    int id;
    int order;
    std::function<void()> fn;
};

// One list per phase, kept sorted by order. FramePhase::Count sizes the array, so it must stay the
// last enumerator.
std::vector<FrameHook>& HooksOf(FramePhase phase) {
    static std::vector<FrameHook> hooks[static_cast<int>(FramePhase::Count)];
    return hooks[static_cast<int>(phase)];
}

// `files` holds just the scenes listed with a file of their own. If a name is listed twice,
// `names` keeps both entries and `files` keeps the last file.
struct BuildList {
    std::vector<std::string> names;
    std::map<std::string, std::string> files;
};

// Entries are scene names, or {"name": ..., "file": ...} for a scene whose file
// is named otherwise (a plain file name in the scenes folder).
BuildList ReadBuildList(const std::filesystem::path& dataRoot) {
    auto path = dataRoot / "scenes" / "build.json";
    std::ifstream in(path);
    // A missing list is only a warning: the result is empty, and Start then skips the first scene
    // load.
    if (!in) {
        Log::Warning("No build list at " + path.string());
        return {};
    }
    try {
        auto j = nlohmann::json::parse(in);
        BuildList list;
        const auto bad = std::runtime_error("not an array of scene names or {\"name\", \"file\"} entries");
        if (!j.is_array()) throw bad;
        for (auto& e : j) {
            if (e.is_string()) {
                list.names.push_back(e.get<std::string>());
                continue;
            }
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
                !e["file"].is_string())
                throw bad;
            const std::string name = e["name"].get<std::string>();
            const std::string file = e["file"].get<std::string>();
            // The name is joined to the scenes folder, so both slash kinds and the dot names are
            // refused: "level1.json" passes, "../level1.json" does not.
            if (file.empty() || file == "." || file == ".." || file.find_first_of("/\\") != std::string::npos)
                throw std::runtime_error("scene file '" + file + "' of '" + name +
                                         "' is not a plain file name");
            list.names.push_back(name);
            list.files[name] = file;
        }
        return list;
    } catch (const std::exception& e) {
        // One bad entry discards the whole list, including the entries read before it.
        Log::Error("Build list " + path.string() + " is unreadable: " + e.what());
        return {};
    }
}

}  // namespace

std::filesystem::path DefaultDataRoot() { return TIBBY_DATA_DIR; }

// ---- frame hooks ----

namespace {

// Hooks registered while hooks run wait here: inserting would move the function that is running.
int g_HookRunDepth = 0;
std::vector<std::pair<FramePhase, FrameHook>> g_LateHooks;

// upper_bound places a hook after those of equal order, which keeps registration order among
// equals. With orders -500, 0, 0 present, a new 0 goes last and a new -500 goes second.
void InsertHook(FramePhase phase, FrameHook hook) {
    auto& list = HooksOf(phase);
    auto it = std::upper_bound(list.begin(), list.end(), hook.order,
                               [](int o, const FrameHook& x) { return o < x.order; });
    list.insert(it, std::move(hook));
}

}  // namespace

// Ids start at 1 and are shared by all phases. A hook registered while any phase runs, even a
// different one, joins its list when the outermost Run ends.
int FrameHooks::Register(FramePhase phase, std::function<void()> hook, int order) {
    static int nextId = 1;
    int id = nextId++;
    if (g_HookRunDepth > 0)
        g_LateHooks.emplace_back(phase, FrameHook{id, order, std::move(hook)});
    else
        InsertHook(phase, FrameHook{id, order, std::move(hook)});
    return id;
}

void FrameHooks::Run(FramePhase phase) {
    auto& list = HooksOf(phase);
    ++g_HookRunDepth;
    for (size_t i = 0; i < list.size(); ++i) Guarded(list[i].fn);
    // Only the outermost Run merges, since a nested one would still change a list that its caller
    // is walking. Late hooks go in as they were registered, so ties in order stay correct.
    if (--g_HookRunDepth == 0 && !g_LateHooks.empty()) {
        auto late = std::move(g_LateHooks);
        g_LateHooks.clear();
        for (auto& [p, hook] : late) InsertHook(p, std::move(hook));
    }
}

// ---- start-up routines ----

int Runtime::RegisterStartup(StartupWave wave, std::string name, std::function<void()> fn) {
    static int nextId = 1;
    int id = nextId++;
    Startups().push_back({id, wave, std::move(name), std::move(fn)});
    return id;
}

// An unknown id does nothing. A routine removed while its own wave runs is still called, because
// RunWave works on a copy.
void Runtime::UnregisterStartup(int id) {
    auto& s = Startups();
    s.erase(std::remove_if(s.begin(), s.end(), [id](const Startup& x) { return x.id == id; }), s.end());
}

// Copies the wave's entries first, so routines may register or unregister others while it runs; a
// newcomer to the same wave is not called this time. Sorting by name makes the order independent
// of static initialisation order across source files, and equal names keep registration order.
void Runtime::RunWave(StartupWave wave) {
    std::vector<Startup> list;
    for (auto& s : Startups())
        if (s.wave == wave) list.push_back(s);
    std::stable_sort(list.begin(), list.end(),
                     [](const Startup& a, const Startup& b) { return a.name < b.name; });
    for (auto& s : list) Guarded(s.fn);
}

// ---- construction ----

Runtime::Runtime(RuntimeOptions options) : m_Options(std::move(options)) {
    if (g_Current) throw InvalidOperationException("Only one Runtime can exist at a time");
    // Written as a negation so that NaN is rejected too. Positive values that are infinite or too
    // small pass here and are replaced by the default below.
    if (!(m_Options.fixedDelta > 0))
        throw ArgumentOutOfRangeException("RuntimeOptions.fixedDelta must be positive");
    if (!Time::AcceptableFixedDelta(m_Options.fixedDelta)) {
        Log::Error("RuntimeOptions.fixedDelta " + text::ToString(m_Options.fixedDelta) +
                   " refused: it must be finite and at least " + text::ToString(Time::kMinFixedDelta) +
                   "; using " + text::ToString(RuntimeOptions{}.fixedDelta));
        m_Options.fixedDelta = RuntimeOptions{}.fixedDelta;
    }
    g_Current = this;
    MainThread::SetCurrent();
    StaticResets::RunAll();
    detail::ResetObjectLists();
    SceneManager::Reset();
    RoutineScheduler::Reset();
    tween::loop::Reset();
    Time::Driver::Reset(m_Options.fixedDelta);
    Log::SetFrameSource([] { return Time::FrameCount(); });
    Clock::SetCurrent(m_Options.clock);
    Random::Seed(m_Options.seed);
    if (const Culture* culture = Culture::Find(m_Options.culture)) {
        Culture::SetCurrent(*culture);
    } else {
        Log::Error("Unknown culture '" + m_Options.culture + "'; using the invariant culture");
        Culture::SetCurrent(Culture::Invariant());
    }

    AppConfig app;
    app.platform = m_Options.platform;
    app.developmentBuild = m_Options.developmentBuild;
    app.identifier = m_Options.appIdentifier;
    app.version = m_Options.appVersion;
    app.systemLanguage = m_Options.systemLanguage;
    app.dataRoot = m_Options.dataRoot;
    app.persistentDataPath = m_Options.persistentDataPath;
    app.temporaryCachePath = m_Options.temporaryCachePath;
    app.openUrls = m_Options.openUrls;
    App::Configure(app);
    // Looks up the current instance at call time instead of capturing `this`, and Quit merely sets
    // a flag, so the handler may be called in the middle of a frame.
    App::SetQuitHandler([] {
        if (g_Current) g_Current->Quit();
    });

    if (m_Options.store) {
        StoreHost::Install(m_Options.store);
    } else if (m_Options.persistentStore) {
        // Needs App::Configure to have run, since the default location comes from
        // App::PersistentDataPath.
        auto path = m_Options.storePath.empty()
                        ? std::filesystem::path(App::PersistentDataPath()) / "prefs.sqlite"
                        : m_Options.storePath;
        StoreHost::OpenFile(path);
    } else {
        StoreHost::OpenInMemory();
    }
    if (m_Options.reachability)
        net::SetReachability(*m_Options.reachability);
    else
        net::ClearReachability();
    if (!m_Options.extraCaFile.empty()) net::SetExtraCaFile(m_Options.extraCaFile);

    SceneManager::SetScenesFolder((m_Options.dataRoot / "scenes").string());
    if (m_Options.buildList) {
        SceneManager::SetBuildList(*m_Options.buildList);
    } else {
        BuildList list = ReadBuildList(m_Options.dataRoot);
        SceneManager::SetBuildList(std::move(list.names));
        SceneManager::SetSceneFiles(std::move(list.files));
    }
    SceneManager::SetLoadFrames(m_Options.loadFrames);
    // Last, so these hooks find the store, culture, clock and build list already in place.
    FrameHooks::Run(FramePhase::RuntimeStarted);
}

Runtime::~Runtime() {
    // Makes a Step called from a teardown callback log an error and return. Scenes and queued
    // objects go first, while routines, tweens and the store still exist; Teardown hooks run
    // before the store closes and the statics reset.
    m_InFrame = true;
    SceneManager::UnloadAll(false);
    detail::ProcessDestroyQueue();
    RoutineScheduler::Reset();
    tween::loop::Reset();
    FrameHooks::Run(FramePhase::Teardown);
    StoreHost::Close();
    StaticResets::RunAll();
    SceneManager::Reset();
    detail::ResetObjectLists();
    MainThread::Clear();
    Log::ResetMainThreadHandlers();
    Log::SetFrameSource(nullptr);
    App::SetQuitHandler(nullptr);
    Clock::SetCurrent(nullptr);
    net::ClearReachability();
    g_Current = nullptr;
}

Runtime& Runtime::Current() {
    if (!g_Current) throw InvalidOperationException("No Runtime is running");
    return *g_Current;
}

Runtime* Runtime::CurrentOrNull() {
    return g_Current;
}

// ---- running ----

void Runtime::Start() {
    if (m_Started) throw InvalidOperationException("Runtime::Start was already called");
    // Set before the waves, so a start-up routine sees Started() as true and a nested Start
    // throws. With an empty build list, AfterFirstScene still runs.
    m_Started = true;
    RunWave(StartupWave::CodeLoaded);
    RunWave(StartupWave::BeforeFirstScene);
    if (SceneManager::SceneCountInBuild() > 0)
        SceneManager::LoadNow(SceneManager::NameOfBuildIndex(0), LoadMode::Single);
    RunWave(StartupWave::AfterFirstScene);
}

// Everything here runs between BeginFixedStep and EndFixedStep. Pending starts come before the
// fixed hooks, and the physics phase comes before the callbacks it buffers.
void Runtime::FixedStep() {
    Time::Driver::BeginFixedStep();
    detail::RunPendingStarts();
    detail::RunHookList(detail::kListFixed);
    tween::loop::Advance(tween::loop::Pass::Fixed);
    FrameHooks::Run(FramePhase::FixedStep);
    FrameHooks::Run(FramePhase::FixedCallbacks);
    RoutineScheduler::Run(RoutineScheduler::Pass::Fixed);
    Time::Driver::EndFixedStep();
}

// Runs one whole frame, or nothing once the run has quit. The numbers put in m_CurrentStep are
// what CurrentStep() reports.
void Runtime::Step(float dt) {
    if (m_Quit) return;
    if (m_InFrame) {
        Log::Error("Runtime::Step cannot be called from inside a frame");
        return;
    }
    m_InFrame = true;
    // Whatever escapes the frame, the next Step must still run.
    struct FrameEnd {
        Runtime& runtime;
        ~FrameEnd() {
            runtime.m_CurrentStep = -1;
            runtime.m_InFrame = false;
        }
    } frameEnd{*this};
    // NaN, infinite and negative deltas become 0; the frame still runs in full, with no time
    // added.
    float raw = std::isfinite(dt) ? std::max(0.0f, dt) : 0.0f;

    m_CurrentStep = 0;
    int fixedSteps = Time::Driver::BeginFrame(raw);
    Clock::Current().OnStep(raw);
    MainThread::Drain();
    Log::DeliverPending();
    if (!m_AppEvents.empty()) {
        // The queue is moved out before delivery, so an event raised by a handler waits for the
        // next frame instead of changing the vector being walked.
        auto events = std::move(m_AppEvents);
        m_AppEvents.clear();
        for (auto [isPause, value] : events)
            detail::RunAppEvent(isPause ? detail::kListPause : detail::kListFocus, value);
    }
    detail::ProcessDelayedDestroys(Time::Driver::FrameElapsed());
    FrameHooks::Run(FramePhase::FrameStart);

    m_CurrentStep = 1;
    FrameHooks::Run(FramePhase::Input);

    m_CurrentStep = 2;
    for (int i = 0; i < fixedSteps; ++i) FixedStep();

    m_CurrentStep = 3;
    detail::RunPendingStarts();
    detail::RunHookList(detail::kListUpdate);

    m_CurrentStep = 4;
    RoutineScheduler::Run(RoutineScheduler::Pass::Main);

    m_CurrentStep = 5;
    tween::loop::Advance(tween::loop::Pass::Normal);

    m_CurrentStep = 6;
    FrameHooks::Run(FramePhase::Animation);

    m_CurrentStep = 7;
    detail::RunHookList(detail::kListLate);

    m_CurrentStep = 8;
    tween::loop::Advance(tween::loop::Pass::Late);

    m_CurrentStep = 9;
    FrameHooks::Run(FramePhase::Particles);

    m_CurrentStep = 10;
    // Comes after updates, tweens and particles but before Render, so objects queued for
    // destruction by then are processed before anything is drawn.
    detail::ProcessDestroyQueue();

    m_CurrentStep = 11;
    FrameHooks::Run(FramePhase::Render);
    detail::RunHookList(detail::kListOverlay);
    FrameHooks::Run(FramePhase::Overlay);

    m_CurrentStep = 12;
    RoutineScheduler::Run(RoutineScheduler::Pass::EndOfFrame);

    m_CurrentStep = 13;
    SceneManager::ProcessFrameBoundary();
    // A quit requested anywhere in the frame waits until here, so the rest of the frame completes
    // first.
    if (m_QuitRequested) DoQuit();

    m_CurrentStep = -1;
    // Cleared by hand although FrameEnd does it again, so that CollectGarbage already runs outside
    // the frame.
    m_InFrame = false;
    detail::CollectGarbage();
}

void Runtime::StepFrames(int n, float dt) {
    for (int i = 0; i < n && !m_Quit; ++i) Step(dt);
}

void Runtime::RunFor(float seconds, float dt) {
    if (!(dt > 0)) throw ArgumentOutOfRangeException("RunFor needs a positive frame delta");
    // The small subtraction absorbs rounding in the division: a ratio of 60.00001 gives 60 frames
    // rather than 61, while 60.5 still gives 61. Zero or negative seconds give no frames.
    int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4));
    StepFrames(frames, dt);
}

// With a limit of 0.05 and dt of 0.02 it takes three steps and tests pred four times, the last
// time at 0.06. A limit of 0 tests pred once without stepping. After a quit the result is false
// even if pred would hold.
bool Runtime::RunUntil(const std::function<bool()>& pred, float limitSeconds, float dt) {
    if (!(dt > 0)) throw ArgumentOutOfRangeException("RunUntil needs a positive frame delta");
    double t = 0;
    for (;;) {
        if (m_Quit) return false;
        if (pred()) return true;
        if (t >= limitSeconds - 1e-6) return false;
        Step(dt);
        t += dt;
    }
}

// IsQuitting() turns true at once, HasQuit() only at the end of the running or next Step.
void Runtime::Quit() {
    m_QuitRequested = true;
}

// m_Quit goes first, so handlers already see HasQuit() as true. Saving follows the quit handlers
// to include what they wrote to the store. The Runtime stays current until it is destroyed, but
// further Steps return at once.
void Runtime::DoQuit() {
    m_Quit = true;
    detail::RunAppEvent(detail::kListQuit, false);
    App::RaiseQuitting();
    Guarded([] { Store().Save(); });
    SceneManager::UnloadAll(true);
    detail::ProcessDestroyQueue();
}

void Runtime::SetApplicationPaused(bool paused) {
    // The first value of the pair picks the hook list: true for pause, false for focus. Both kinds
    // share one queue, so they are delivered in the order they arrived.
    m_AppEvents.emplace_back(true, paused);
}
void Runtime::SetApplicationFocus(bool focused) {
    m_AppEvents.emplace_back(false, focused);
}

}  // namespace engine
