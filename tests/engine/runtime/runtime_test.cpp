/*
 * Exercises the life of a runtime: startup waves and the first scene, frames with clamped deltas,
 * pause and focus messages, quitting, and a fresh runtime after the old one is destroyed. Most
 * requests made between frames are checked twice, once to show that the call itself did nothing
 * and once after the Step that carries them out. Further fixtures write a build list and scene
 * files to a temporary folder in Configure, so that the runtime reads them from disk. Hook
 * recorders and logs turn the order of events into string lists.
 */
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/app.h"
#include "engine/base/static_reset.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "tests/support/engine_test.h"
#include "tests/support/hook_recorder.h"
#include "tests/support/scene_builder.h"

namespace {

using Strings = std::vector<std::string>;

int g_ResetMe = 0;
// Puts the global back to 0 when a new runtime is built, which the test with the fresh runtime
// relies on.
ENGINE_STATIC_RESET([] { g_ResetMe = 0; });

using RuntimeTest = test::EngineTest;

// Registered as y, c, b, z, a, the callbacks run by wave and then by name: a, b, c before the
// scene, z next, then the scene's Awake and OnEnable, and y last with the scene already active. b
// throws, which is logged and does not keep c from running.
TEST_F(RuntimeTest, StartRunsWavesByNameAroundTheFirstSceneAndIsolatesFailures) {
    auto log = test::NewHookLog();
    test::SceneBuilder first("First");
    first.Root("Root").With<test::HookRecorder>(
        [log](test::HookRecorder& r) { r.Setup(log).RecordFrameHooks(false); });
    first.Register();
    auto note = [log](std::string s) { return [log, s] { log->push_back(s); }; };
    std::vector<int> ids = {
        engine::Runtime::RegisterStartup(
            engine::StartupWave::AfterFirstScene, "y",
            [log] { log->push_back("y in " + engine::SceneManager::ActiveScene().Name()); }),
        engine::Runtime::RegisterStartup(engine::StartupWave::CodeLoaded, "c", note("c")),
        engine::Runtime::RegisterStartup(engine::StartupWave::CodeLoaded, "b",
                                         [] { throw engine::InvalidOperationException("b failed"); }),
        engine::Runtime::RegisterStartup(engine::StartupWave::BeforeFirstScene, "z", note("z")),
        engine::Runtime::RegisterStartup(engine::StartupWave::CodeLoaded, "a", note("a")),
    };
    runtime().Start();
    // Registrations are made through static functions and not on this runtime, so they are taken
    // back here to keep them out of other tests.
    for (int id : ids) engine::Runtime::UnregisterStartup(id);
    EXPECT_EQ(*log, (Strings{"a", "c", "z", "Root:Awake", "Root:OnEnable", "y in First"}));
    EXPECT_TRUE(this->log().Contains(engine::LogType::Exception, "InvalidOperationException: b failed"));
    EXPECT_THROW(runtime().Start(), engine::InvalidOperationException);
}

TEST_F(RuntimeTest, QuitAtTheFrameBoundary) {
    auto log = test::NewHookLog();
    test::SceneBuilder level("Level");
    level.Root("R").With<test::HookRecorder>(
        [log](test::HookRecorder& r) { r.Setup(log).RecordFrameHooks(false); });
    level.Register();
    runtime().Start();
    engine::SceneManager::SceneUnloaded().Add(
        engine::Action<engine::Scene>([log](engine::Scene s) { log->push_back("unloaded " + s.Name()); }));
    // The store must still be dirty when this handler runs, so that changes made while quitting
    // are saved too. An earlier save would show up as "?".
    engine::App::Quitting().Add(engine::Action<>([log] {
        log->push_back(engine::Store().HasUnsavedChanges() ? "quitting, store not saved yet" : "?");
    }));
    engine::Store().SetInt("progress", 7);
    Step();
    log->clear();

    engine::App::Quit();
    EXPECT_TRUE(runtime().IsQuitting());
    EXPECT_TRUE(log->empty()) << "nothing happens inside the call";
    // This one Step does the whole shutdown: quit callbacks, then the Quitting event, then the
    // scene's objects and the unload notice. The store is saved by the time it returns.
    Step();
    EXPECT_EQ(*log, (Strings{"R:OnApplicationQuit", "quitting, store not saved yet", "R:OnDisable",
                             "R:OnDestroy", "unloaded Level"}));
    EXPECT_FALSE(engine::Store().HasUnsavedChanges());
    int frame = engine::Time::FrameCount();
    Step();
    EXPECT_EQ(engine::Time::FrameCount(), frame) << "Step does nothing after quit";
    // The predicate is true from the start, yet the result is false because no frame runs after
    // quitting.
    EXPECT_FALSE(RunUntil([] { return true; }, 1.0f));
}

TEST_F(RuntimeTest, PauseAndFocusArriveAtTheNextFrameStart) {
    auto log = test::NewHookLog();
    auto on = test::HookRecorder::Make("On", log);
    auto off = test::HookRecorder::Make("Off", log);
    off->SetEnabled(false);
    // Two frames of 0.005 stay below the fixed delta of 0.02, so no FixedUpdate entry gets into
    // the exact list below.
    Step(0.005f);
    log->clear();
    runtime().SetApplicationPaused(true);
    runtime().SetApplicationFocus(false);
    EXPECT_TRUE(log->empty());
    Step(0.005f);
    EXPECT_EQ(*log, (Strings{"On:OnApplicationPause(true)", "On:OnApplicationFocus(false)", "On:Update",
                             "On:LateUpdate", "On:OnOverlayGUI"}));
}

// The refused second runtime must leave the first one current. After the first is destroyed, its
// frame count, leftover object and changed static must not reach the next.
TEST_F(RuntimeTest, OneRuntimeAtATimeAndEachStartsFresh) {
    EXPECT_THROW(engine::Runtime second, engine::InvalidOperationException);
    EXPECT_EQ(&engine::Runtime::Current(), &runtime());
    g_ResetMe = 5;
    engine::SceneObject::Create("Leftover");
    StepFrames(3);
    DestroyRuntime();
    EXPECT_EQ(engine::Runtime::CurrentOrNull(), nullptr);
    {
        engine::RuntimeOptions options;
        // An empty list is set on purpose; FromFiles resets the option instead, to have the list
        // read from build.json.
        options.buildList = std::vector<std::string>{};
        engine::Runtime fresh(options);
        EXPECT_EQ(g_ResetMe, 0);
        EXPECT_EQ(engine::Time::FrameCount(), 0);
        EXPECT_EQ(engine::SceneManager::SceneCount(), 0);
        EXPECT_FALSE(engine::FindObjectOfType<engine::Transform>(true).IsSet());
    }
}

TEST_F(RuntimeTest, FramesClampTheDeltaAndRunFixedSteps) {
    struct Counter : engine::Behaviour {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    auto c = engine::SceneObject::Create("C")->AddComponent<Counter>();
    // The 10 second delta is clamped to 1/3 for the frame and its 16 fixed steps, while real time
    // still advances by the full 10. RunFor then adds ten frames of 0.1 to reach frame 11.
    Step(10.0f);
    EXPECT_FLOAT_EQ(engine::Time::UnscaledDelta(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(engine::Time::RealSinceStartup(), 10.0f);
    EXPECT_EQ(c->fixed, 16) << "floor((1/3) / 0.02)";
    RunFor(1.0f, 0.1f);
    EXPECT_EQ(engine::Time::FrameCount(), 11);
    EXPECT_TRUE(RunUntil([] { return engine::Time::FrameCount() >= 15; }, 1.0f));
    EXPECT_FALSE(RunUntil([] { return false; }, 0.5f, 0.1f));
}

}  // namespace

namespace {

class FromFiles : public test::EngineTest {
protected:
    // Each ofstream is a temporary that closes at the end of its statement, so the files are
    // complete before the runtime reads them.
    void Configure(engine::RuntimeOptions& o) override {
        auto root = TempDir() / "data";
        std::filesystem::create_directories(root / "scenes");
        std::ofstream(root / "scenes" / "build.json") << R"(["Boot", "Menu"])";
        std::ofstream(root / "scenes" / "Boot.scene.json") << R"({"objects": [
            {"name": "Camera", "components": [{"type": "test::HookRecorder", "fields": {"m_RecordFrameHooks": false}}]},
            {"name": "Later", "active": false, "components": [{"type": "test::HookRecorder"}]}]})";
        o.dataRoot = root;
        o.buildList.reset();
    }
};

TEST_F(FromFiles, StartLoadsBuildIndexZeroFromTheSceneFile) {
    auto hooks = test::NewHookLog();
    // The recorders are created from the scene file, where no code can hand them a log, so the
    // default has to be set before Start.
    test::HookRecorder::SetDefaultLog(hooks);
    EXPECT_EQ(engine::SceneManager::BuildList(), (Strings{"Boot", "Menu"}));
    runtime().Start();
    EXPECT_EQ(engine::SceneManager::ActiveScene().Name(), "Boot");
    EXPECT_EQ(engine::SceneManager::ActiveScene().BuildIndex(), 0);
    // Later is inactive, so it gets neither Awake nor OnEnable, yet it still counts as one of the
    // two roots.
    EXPECT_EQ(*hooks, (Strings{"Camera:Awake", "Camera:OnEnable"}));
    EXPECT_EQ(engine::SceneManager::ActiveScene().RootCount(), 2);

    // A name in the build without a file loads as an empty scene, with the loader's error.
    engine::SceneManager::LoadScene("Menu");
    Step();
    EXPECT_EQ(engine::SceneManager::ActiveScene().Name(), "Menu");
    EXPECT_EQ(engine::SceneManager::ActiveScene().RootCount(), 0);
    EXPECT_GE(log().Count(engine::LogType::Error), 1);
}

// A build entry may name its file; one whose file is no plain file name spoils the list.
class NamedFiles : public test::EngineTest,
                   public ::testing::WithParamInterface<std::pair<const char*, bool>> {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        auto root = TempDir() / "data";
        std::filesystem::create_directories(root / "scenes");
        std::ofstream(root / "scenes" / "build.json")
            << R"(["Boot", {"name": "Menu", "file": ")" << GetParam().first << R"("}])";
        std::ofstream(root / "scenes" / "Boot.scene.json") << R"({"objects": []})";
        // There is no Menu.scene.json. The single root in this file proves that the entry's file
        // was loaded, since a missing file would give an empty scene.
        std::ofstream(root / "scenes" / "Menu2.scene.json") << R"({"objects": [{"name": "Title"}]})";
        o.dataRoot = root;
        o.buildList.reset();
    }
};

TEST_P(NamedFiles, LoadTheNamedFileOrRefuseTheList) {
    if (!GetParam().second) {
        // One bad entry empties the whole list, including the valid Boot.
        EXPECT_TRUE(engine::SceneManager::BuildList().empty());
        EXPECT_TRUE(log().Contains(engine::LogType::Error, "is not a plain file name"));
        log().Clear();
        return;
    }
    EXPECT_EQ(engine::SceneManager::BuildList(), (Strings{"Boot", "Menu"}));
    runtime().Start();
    engine::SceneManager::LoadScene("Menu");
    Step();
    EXPECT_EQ(engine::SceneManager::ActiveScene().Name(), "Menu");
    EXPECT_EQ(engine::SceneManager::ActiveScene().RootCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Entries, NamedFiles,
                         ::testing::Values(std::pair{"Menu2.scene.json", true},
                                           std::pair{"../Menu2.scene.json", false}, std::pair{"..", false},
                                           std::pair{"", false}));

struct Host : engine::Behaviour {};

engine::Routine AwaitLoad(engine::Ref<engine::AsyncOperation> op, std::vector<int>* frames) {
    co_yield op;
    frames->push_back(engine::Time::FrameCount());
}

// The load is activated at the end of frame 1, after that frame's routine phase has passed, so the
// waiting routine goes on in frame 2.
TEST_F(FromFiles, RoutinesWaitingOnALoadResumeInTheNextRoutinePhase) {
    auto host = engine::SceneObject::Create("Host")->AddComponent<Host>();
    // Without this the load would destroy the host along with the old scene, and a destroyed host
    // ends its routines.
    engine::SceneManager::KeepAcrossLoads(host->GetSceneObject());
    std::vector<int> frames;
    auto op = engine::SceneManager::LoadSceneAsync("Boot");
    host->StartCoroutine(AwaitLoad(op, &frames));
    Step();
    EXPECT_TRUE(op->IsDone()) << "activated at the boundary of frame 1";
    EXPECT_TRUE(frames.empty());
    Step();
    EXPECT_EQ(frames, (std::vector<int>{2}));
}

}  // namespace
