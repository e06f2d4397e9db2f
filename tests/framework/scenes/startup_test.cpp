// The start-up hand-over from "InitScene" to the settings' first scene, with
// the work queued on the start-up scene run inside that first transition.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/scenes/scene_loader_base.h"
#include "tests/framework/scenes/scene_fixture.h"
#include "tests/framework/scenes/work_helpers.h"

namespace scenetest {
namespace {

// Starts on "InitScene" at index 0, where the plain fixture has "Start", so these tests meet the
// hand-over that the others keep out of the way.
class StartupTest : public SceneLoaderTest {
protected:
    StartupTest() { buildList = {"InitScene", "MainMenu", "A"}; }
};

TEST_F(StartupTest, InitSceneHandsOverAfterTheQueuedWork) {
    StartScenes();
    std::vector<std::string> order;
    auto work = std::make_shared<StepWork>("text table", 5, [&] { order.push_back("work"); });
    work->LoadOnZeroScene();
    EXPECT_FALSE(work->loadPrepared);  // waits for the first transition
    // The listener shares the list with the work's end callback, so the list shows which came
    // first: "work" ahead of "MainMenu" means the work had ended before the scene changed.
    engine::SceneManager::ActiveSceneChanged().Add(engine::Action<engine::Scene, engine::Scene>(
        [&](engine::Scene, engine::Scene next) { order.push_back(next.Name()); }));

    ASSERT_TRUE(SettleOn("MainMenu"));
    EXPECT_EQ(order, (std::vector<std::string>{"work", "MainMenu"}));
    EXPECT_EQ(work->runs, 1);
}

TEST_F(StartupTest, WorkQueuedElsewhereStartsAtOnceAndTheTransitionWaitsForIt) {
    StartScenes();
    ASSERT_TRUE(SettleOn("MainMenu"));
    auto work = std::make_shared<StepWork>("refresh", 30);
    work->LoadOnZeroScene();
    // Off the start-up scene the same call prepares the work at once, with no transition running
    // yet.
    EXPECT_TRUE(work->loadPrepared);
    SceneLoaderBase::SwitchToScene("A", 0);
    ASSERT_TRUE(SettleOn("A"));
    EXPECT_TRUE(work->isDone());
    EXPECT_EQ(work->runs, 1);
}

TEST_F(StartupTest, ClosedStartupGateKeepsInitScene) {
    WriteSettings(R"({"static_awake_initialization": false})");
    StartScenes();
    // Two seconds without a scene change show that the closed gate holds, not merely that the
    // hand-over is slow.
    RunFor(2);
    EXPECT_EQ(Active(), "InitScene");
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
}

}  // namespace
}  // namespace scenetest
