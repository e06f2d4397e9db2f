/*
 * Drives the scene manager through loads, unloads and changes of the active scene, one simulated
 * frame at a time. A load or unload call only queues the work, and a later Step() carries it out
 * at the frame boundary, so state is checked on both sides of a step. The fixture registers three
 * scenes and sends object hooks and manager events into one shared log, so a single list
 * comparison proves their relative order. Tests that compare this log first step past earlier work
 * and clear it, leaving just the operation under test.
 */
#include "engine/scene/scene.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"
#include "tests/support/hook_recorder.h"
#include "tests/support/scene_builder.h"

namespace {

using engine::LoadMode;
using engine::Ref;
using engine::Scene;
using engine::SceneManager;
using Strings = std::vector<std::string>;

class Scenes : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        hooks = test::NewHookLog();
        // Registration order decides the build index, counted from 0, which is why Two is later
        // expected at index 1.
        for (const char* name : {"One", "Two", "Three"}) {
            test::SceneBuilder b(name);
            auto h = hooks;
            // The recorder gets its own copy of the log handle, so its entries land in the same
            // list as the manager events added below. Frame hooks are off to keep per-frame
            // entries out of the exact comparisons; Start is still recorded.
            b.Root(std::string(name) + "Root").With<test::HookRecorder>([h](test::HookRecorder& r) {
                r.Setup(h).RecordFrameHooks(false);
            });
            b.Register();
        }
        SceneManager::SceneLoaded().Add(engine::Action<Scene, LoadMode>([h = hooks](Scene s, LoadMode m) {
            h->push_back("loaded " + s.Name() + (m == LoadMode::Single ? " single" : " additive"));
        }));
        SceneManager::SceneUnloaded().Add(
            engine::Action<Scene>([h = hooks](Scene s) { h->push_back("unloaded " + s.Name()); }));
        SceneManager::ActiveSceneChanged().Add(engine::Action<Scene, Scene>(
            [h = hooks](Scene a, Scene b) { h->push_back("active " + a.Name() + " -> " + b.Name()); }));
    }
    test::HookLog hooks;
};

// Pins the full order of a single load: the old scene is torn down before the new one wakes, the
// active scene changes before the loaded event, and the operation completes last. Start comes a
// frame later, after the "--" marker.
TEST_F(Scenes, SingleLoadSequence) {
    SceneManager::LoadScene("One");
    EXPECT_EQ(SceneManager::SceneCount(), 0) << "the switch waits for the frame boundary";
    Step();
    // The second step lets OneRoot's Start run, so that it cannot turn up in the log after the
    // clear.
    Step();
    hooks->clear();
    auto op = SceneManager::LoadSceneAsync("Two");
    op->Completed([h = hooks](engine::AsyncOperation& o) {
        h->push_back("completed " + std::to_string(o.Progress()));
    });
    Step();
    hooks->push_back("--");
    Step();
    EXPECT_EQ(*hooks, (Strings{"OneRoot:OnDisable", "OneRoot:OnDestroy", "unloaded One", "TwoRoot:Awake",
                               "TwoRoot:OnEnable", "active One -> Two", "loaded Two single",
                               "completed 1.000000", "--", "TwoRoot:Start"}));
    EXPECT_EQ(SceneManager::ActiveScene().Name(), "Two");
    EXPECT_EQ(SceneManager::ActiveScene().BuildIndex(), 1);
}

TEST_F(Scenes, HeldActivationStaysAtNinetyPercentAndHoldsLaterOperations) {
    SceneManager::SetLoadFrames(3);
    auto held = SceneManager::LoadSceneAsync("One", LoadMode::Additive);
    auto later = SceneManager::LoadSceneAsync("Two", LoadMode::Additive);
    held->SetAllowSceneActivation(false);
    std::vector<float> progress;
    // Progress is read before each step, so entry i shows the state after i frames. With three
    // load frames, entries 0 to 2 read 0, and entries 3 and 4 read 0.9, where the operation stays
    // until activation is allowed.
    for (int i = 0; i < 5; ++i) {
        progress.push_back(held->Progress());
        Step();
    }
    EXPECT_EQ(progress, (std::vector<float>{0, 0, 0, 0.9f, 0.9f}));
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(later->IsDone());
    EXPECT_EQ(SceneManager::SceneCount(), 0);

    // Releasing the first operation lets both finish in the same step, because the second had only
    // been waiting behind it.
    held->SetAllowSceneActivation(true);
    Step();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(later->IsDone());
    EXPECT_EQ(held->Progress(), 1.0f);
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    bool lateHandlerRan = false;
    held->Completed([&](engine::AsyncOperation&) { lateHandlerRan = true; });
    EXPECT_TRUE(lateHandlerRan) << "a handler added after completion runs at once";
}

TEST_F(Scenes, NamesNotInTheBuildAreRefused) {
    EXPECT_FALSE(SceneManager::LoadSceneAsync("Nowhere").IsSet());
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    // Each of the two refused calls logs its own error.
    EXPECT_EQ(log().Count(engine::LogType::Error), 2);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Scene 'Nowhere' is not in the build list."));
}

TEST_F(Scenes, AdditiveLoadAndUnloadOfTheActiveScene) {
    SceneManager::LoadScene("One");
    Step();
    auto add = SceneManager::LoadSceneAsync("Two", LoadMode::Additive);
    Step();
    ASSERT_TRUE(add->IsDone());
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    EXPECT_EQ(SceneManager::ActiveScene().Name(), "One");
    EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("Two")));
    // A default-constructed Scene refers to no loaded scene, so it is refused.
    EXPECT_FALSE(SceneManager::SetActiveScene(Scene()));

    // Lets Two's remaining hooks and the change of active scene reach the log before it is
    // cleared.
    Step();
    hooks->clear();
    auto unload = SceneManager::UnloadSceneAsync(SceneManager::ActiveScene());
    ASSERT_TRUE(unload.IsSet());
    EXPECT_EQ(unload->Progress(), 0.0f);
    Step();
    EXPECT_TRUE(unload->IsDone());
    // The active scene passes to the remaining one only after the unloaded event, so a handler of
    // that event runs before the change is announced.
    EXPECT_EQ(*hooks,
              (Strings{"TwoRoot:OnDisable", "TwoRoot:OnDestroy", "unloaded Two", "active Two -> One"}));
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_FALSE(SceneManager::UnloadSceneAsync(SceneManager::ActiveScene()).IsSet())
        << "the only loaded scene";
    EXPECT_FALSE(SceneManager::UnloadSceneAsync("Two").IsSet()) << "not loaded";
}

TEST_F(Scenes, KeptObjectsSurviveSingleLoadsAndNewObjectsLandInTheActiveScene) {
    SceneManager::LoadScene("One");
    Step();
    auto keeper = engine::SceneObject::Create("Keeper");
    auto child = engine::SceneObject::Create("Child");
    child->GetTransform().SetParent(&keeper->GetTransform());
    EXPECT_EQ(keeper->GetScene().Name(), "One");
    // Keeping works on whole hierarchies: asking for the child moves its root Keeper too, and the
    // warning says so.
    SceneManager::KeepAcrossLoads(*child);
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "its root 'Keeper' is kept"));
    SceneManager::LoadScene("Two");
    Step();
    EXPECT_TRUE(keeper);
    EXPECT_EQ(child->GetScene(), SceneManager::KeptScene());
    // The scene that holds kept objects is not counted, so only Two is.
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_EQ(engine::SceneObject::Create("Fresh")->GetScene().Name(), "Two");
}

TEST_F(Scenes, CreateSceneAndMoveByReparenting) {
    Scene made = SceneManager::CreateScene("Made");
    EXPECT_TRUE(made.IsLoaded());
    EXPECT_EQ(made.BuildIndex(), -1);
    EXPECT_FALSE(SceneManager::CreateScene("Made").IsValid());
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "CreateScene"));

    SceneManager::LoadScene("One", LoadMode::Additive);
    Step();
    auto root = SceneManager::GetSceneByName("One").GetRootObjects().front();
    auto mover = engine::SceneObject::Create("Mover");
    EXPECT_EQ(mover->GetScene(), made) << "the first created scene became active";
    // Taking a parent from another scene moves the object into that scene. Clearing the parent
    // afterwards does not send it back: it stays as a second root beside OneRoot.
    mover->GetTransform().SetParent(&root->GetTransform());
    EXPECT_EQ(mover->GetScene().Name(), "One");
    mover->GetTransform().SetParent(nullptr);
    EXPECT_EQ(mover->GetScene().Name(), "One");
    EXPECT_EQ(SceneManager::GetSceneByName("One").RootCount(), 2);
}

TEST_F(Scenes, TimeSinceSceneLoadRestartsOnSingleLoads) {
    // The first frame after the switch reads 0.
    SceneManager::LoadScene("One");
    // Ten steps of 0.1: the first performs the switch, the second reads 0 and the other eight add
    // up to 0.8.
    RunFor(1.0f, 0.1f);
    EXPECT_NEAR(engine::Time::SinceSceneLoad(), 0.8f, 1e-4);
    SceneManager::LoadScene("Two", LoadMode::Additive);
    Step(0.1f);
    Step(0.1f);
    // The additive load does not restart the count, so two more steps take 0.8 to 1.0.
    EXPECT_NEAR(engine::Time::SinceSceneLoad(), 1.0f, 1e-4);
    SceneManager::LoadScene("Three");
    Step(0.1f);
    Step(0.1f);
    EXPECT_NEAR(engine::Time::SinceSceneLoad(), 0.0f, 1e-4);
}

}  // namespace
