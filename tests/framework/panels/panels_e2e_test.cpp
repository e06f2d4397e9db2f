// The panels of a scene file driven by scripted keys and taps, headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/app.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/pause_manager.h"
#include "framework/ui/dialogue_panel.h"
#include "framework/ui/warning_panel.h"
#include "tests/framework/panels/panel_fixture.h"
#include "tests/support/input.h"
#include "tests/support/scene_builder.h"

namespace {

using engine::Vector2;
using Zell::DialoguePanel;
using Zell::PauseManager;

// Every test here drives a full runtime through scripted input and reads the result off the live
// scene objects, so Find, Get and TapOn all work on whichever scene is active at the time of the
// call.
class PanelsEndToEndTest : public paneltest::PanelTest {
protected:
    // The scene file has to be in place before the runtime looks up its build list. The copy
    // passes no overwrite option, so it throws if the target already exists, and this step expects
    // a fresh root.
    void Configure(engine::RuntimeOptions& o) override {
        PanelTest::Configure(o);
        o.buildList = std::vector<std::string>{"InitScene", "PanelsE2E"};
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::copy_file(std::filesystem::path(TIBBY_TEST_FIXTURES) / "scenes" / "PanelsE2E.scene.json",
                                   root / "scenes" / "PanelsE2E.scene.json");
    }
    // Resources, settings and the scene registration come before Start, since start-up uses them.
    // A failed assertion in SetUp makes the test framework skip the test body.
    void SetUp() override {
        PanelTest::SetUp();
        CopyWarningPanel();
        CopyResources({"LanguageText"});
        WriteSettings(R"({"first_scene_name": "PanelsE2E"})");
        // No scene file is copied for this name, so an empty builder supplies it; it serves as the
        // scene that start-up leaves.
        engine::SceneRegistry::Register("InitScene", [](engine::Scene&) {});
        runtime().Start();
        ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "PanelsE2E"; }, 5.0f));
        RunFor(0.3f);
    }

    // A missing path throws with its name, so callers can use the returned reference without a
    // null check.
    static engine::SceneObject& Find(const std::string& path) {
        auto* o = test::SceneBuilder::Find(engine::SceneManager::ActiveScene(), path);
        if (!o) throw std::runtime_error("missing " + path);
        return *o;
    }
    // The Ref is empty when the object exists but lacks a T, hence the assertions in the tests
    // that use it.
    template <class T>
    static engine::Ref<T> Get(const std::string& path) {
        return Find(path).GetComponent<T>();
    }
    // Taps the middle of an element of a screen-space canvas.
    static void TapOn(const engine::Component& c) {
        // Corners 0 and 2 are diagonally opposite, so their average is the centre: (100, 40) and
        // (300, 120) give a tap at (200, 80).
        engine::Vector3 corners[4];
        c.GetSceneObject().GetRectTransform()->GetWorldCorners(corners);
        test::Input::Tap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
    }
    // The show and hide animations scale the body, so x alone tells how far they have got.
    static float Scale(const DialoguePanel& p) { return p.pannel->LocalScale().x; }
    static bool BodyShown(const DialoguePanel& p) { return p.pannel->GetSceneObject().ActiveSelf(); }
};

TEST_F(PanelsEndToEndTest, BackKeyOpensTheQuitDialogueAndATapOnCancelClosesIt) {
    EXPECT_FALSE(Zell::WarningPanel::IsShown());
    test::Input::Back();
    StepFrames(2);
    auto panel = Zell::WarningPanel::Instance();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->warning_text->GetText(), "Do you want to quit ?");
    RunFor(0.4f);  // its show clip
    TapOn(*panel->cancel_button);
    StepFrames(3);
    // Closing has two stages: the panel counts as disposed within frames of the tap, while its
    // object lives on until the hide clip ends and empties the Ref.
    EXPECT_TRUE(panel->IsDisposed());
    RunFor(0.6f);
    EXPECT_FALSE(panel) << "gone after its hide clip";
    EXPECT_FALSE(engine::App::QuitRequested());

    // A tap on the dimmed background closes the next one too.
    test::Input::Back();
    StepFrames(2);
    auto second = Zell::WarningPanel::Instance();
    ASSERT_TRUE(second);
    RunFor(0.4f);
    test::Input::Tap({20, 700});
    StepFrames(3);
    EXPECT_TRUE(second->IsDisposed());
}

TEST_F(PanelsEndToEndTest, SettingsPanelOpensAndClosesByTapsAnimated) {
    auto settings = Get<Zell::SettingsPanel>("/Canvas/Settings");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(BodyShown(*settings)) << "hidden from its first frame";
    TapOn(*Get<engine::ui::Button>("/Canvas/SettingsButton"));
    StepFrames(3);
    // isVisible reports the requested state and flips at once, whereas the body's active flag also
    // covers the closing animation.
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(BodyShown(*settings));
    EXPECT_GT(Scale(*settings), 0.0f);
    EXPECT_LT(Scale(*settings), 1.0f) << "grows over its animation";
    RunFor(0.3f);
    EXPECT_NEAR(Scale(*settings), 1.0f, 1e-4f);

    test::Input::Tap({20, 700});  // the blocker, outside the body
    StepFrames(3);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(BodyShown(*settings)) << "shrinks before it goes";
    RunFor(0.3f);
    EXPECT_FALSE(BodyShown(*settings));
    EXPECT_EQ(Scale(*settings), 0.0f);
}

TEST_F(PanelsEndToEndTest, PausePanelOpensWithThePauseButtonAndATapOnItsBlockerResumes) {
    auto pause = Get<Zell::PausePanel>("/Canvas/Pause");
    ASSERT_TRUE(pause);
    TapOn(*Get<engine::ui::Button>("/Canvas/PauseButton"));
    StepFrames(3);
    // The button has two effects to check: the game is paused through PauseManager and the panel
    // starts to grow.
    EXPECT_TRUE(PauseManager::IsPaused());
    EXPECT_TRUE(pause->isVisible());
    EXPECT_LT(Scale(*pause), 1.0f);
    RunFor(0.3f);  // unscaled time runs during the pause
    EXPECT_NEAR(Scale(*pause), 1.0f, 1e-4f);

    test::Input::Tap({20, 700});
    StepFrames(3);
    // The game resumes within three frames, while the body still needs its closing animation
    // before it is deactivated.
    EXPECT_FALSE(PauseManager::IsPaused());
    RunFor(0.3f);
    EXPECT_FALSE(BodyShown(*pause));

}

}  // namespace
