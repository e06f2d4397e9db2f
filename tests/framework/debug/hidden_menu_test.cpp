/*
 * Follows the debug menu from the hidden spot through the access gate to the built window and back
 * to the scene it came from. Six taps load the menu scene with the gate, the right code replaces
 * the gate with the window, and closing or cancelling returns. Other tests register providers that
 * add rows, blocks, information lines or closing steps, and check their order, their layout and
 * what happens when one throws. Providers are registered before the window is built, because
 * building is when they are called.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/store/key_value_store.h"
#include "framework/core/service_container.h"
#include "framework/debug/hidden_menu_extension.h"
#include "framework/debug/hidden_window.h"
#include "framework/debug/test_helper.h"
#include "tests/framework/debug/debug_fixture.h"

namespace {

using engine::LogType;
using Zell::HiddenInformation;
using Zell::Utility::HiddenMenuExtension;
using Zell::Utility::HiddenMenuExtensions;
using Zell::Utility::HiddenMenuProvider;
using Window = Zell::HiddenInformation::HiddenWindow;

class HiddenMenuTest : public zelltest::DebugMenuTest {
protected:
    // Taps the spot by direct calls, then goes through the gate. A wrong code gives a null result
    // and leaves the gate up, so the caller can try again with EnterCode.
    std::shared_ptr<Window> OpenMenu(const std::string& code = "9483") {
        auto spot = MakeSpot();
        for (int i = 0; i < 6; ++i) spot->OnTap();
        StepFrames(2);
        EnterCode(code);
        StepFrames(6);
        return Window::LastOpened();
    }
    // Registers a provider that stays until ClearForRun is called. The body is copied into the
    // lambda because it is run later, when the window is built.
    static void AddUtility(const std::string& name, std::function<void()> body = {}, int priority = 0) {
        HiddenMenuExtensions::AddForRun({{HiddenMenuExtension::Utility, priority},
                                         "Test::Rows",
                                         name,
                                         [body](Zell::Utility::HiddenMenuArguments&) {
                                             // Calling an empty std::function throws, which would
                                             // make a plain placeholder look like a failing
                                             // provider.
                                             if (body) body();
                                         }});
    }
    // Adds the comparison as 0 or 1. The list includes providers added for the run, so call this
    // before adding any if the program's own number is wanted.
    static int ProgramUtilities() {
        int n = 0;
        for (const auto& p : HiddenMenuExtensions::All()) n += p.mark.type == HiddenMenuExtension::Utility;
        return n;
    }
};

// Uses taps at screen positions for the whole path, so it also covers the spot's place and its
// reaction to input, which the direct OnTap calls elsewhere skip.
TEST_F(HiddenMenuTest, ScriptedTapsAndTheAccessCodeOpenTheMenu) {
    auto spot = MakeSpot();
    Step();
    for (int i = 0; i < 6; ++i) TapOn(*spot->GetSceneObject().GetRectTransform());
    StepFrames(2);
    EXPECT_EQ(ActiveScene(), "HiddenMenu");
    EXPECT_TRUE(Exists("AccessGate"));
    // Reaching the gate is not enough; the flag is set once the code has been accepted.
    EXPECT_FALSE(HiddenInformation::isOpened());

    EnterCode("9483");
    StepFrames(6);
    auto window = Window::LastOpened();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->built);
    EXPECT_TRUE(HiddenInformation::isOpened());
    EXPECT_FALSE(Exists("AccessGate"));
    EXPECT_FALSE(Exists("Loading"));
    EXPECT_EQ(window->backToSceneName, "Next");
    for (const char* label : {"Rate app", "Clear data", "Close", "Test Push"})
        EXPECT_TRUE(Labelled<engine::ui::Button>(label)) << label;
    for (const char* label : {"Test Helper", "Debug Zell", "Enable Music"})
        EXPECT_TRUE(Labelled<engine::ui::Toggle>(label)) << label;
    // The access code must not turn up in any log line.
    for (const auto& line : log().Lines()) EXPECT_EQ(line.find("9483"), std::string::npos) << line;

    TapOn(Labelled<engine::ui::Button>("Close"));
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "Next"; }, 5));
    EXPECT_TRUE(HiddenInformation::isOpened()) << "stays set for the run";
}

// Five taps are one short of opening. After 8.1 seconds the count is back at 0, so the next tap is
// number 1 of a new series and not the sixth of the old one.
TEST_F(HiddenMenuTest, SeriesOfTapsRestartsAfterEightSeconds) {
    auto spot = MakeSpot();
    for (int i = 0; i < 5; ++i) spot->OnTap();
    RunFor(8.1f);
    EXPECT_EQ(spot->clicksInRow, 0);
    spot->OnTap();
    EXPECT_EQ(spot->clicksInRow, 1);
    StepFrames(2);
    EXPECT_EQ(ActiveScene(), "Next");

    // An inactive spot ignores taps and also keeps its count, here 1.
    spot->active = false;
    for (int i = 0; i < 10; ++i) spot->OnTap();
    EXPECT_EQ(spot->clicksInRow, 1);
    spot->active = true;
    // Five more taps bring the count from 1 to 6, which opens the menu and sets it back to 0.
    for (int i = 0; i < 5; ++i) spot->OnTap();
    EXPECT_EQ(spot->clicksInRow, 0);
    StepFrames(2);
    EXPECT_EQ(ActiveScene(), "HiddenMenu");
    // The camera of the empty scene.
    EXPECT_TRUE(Exists("AccessGate"));
}

// A wrong code is refused quietly: the gate stays, no window appears, the opened flag stays false
// and no error is logged. Cancel is then the way back to the earlier scene.
TEST_F(HiddenMenuTest, WrongCodeDoesNothingAndCancelReturns) {
    auto spot = MakeSpot();
    for (int i = 0; i < 6; ++i) spot->OnTap();
    StepFrames(2);
    EnterCode("1111");
    StepFrames(6);
    EXPECT_TRUE(Exists("AccessGate"));
    EXPECT_FALSE(Window::LastOpened());
    EXPECT_FALSE(HiddenInformation::isOpened());
    EXPECT_EQ(log().Count(LogType::Error), 0);

    TapOn(Labelled<engine::ui::Button>("Cancel"));
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "Next"; }, 5));
}

TEST_F(HiddenMenuTest, TheCodeComesFromTheSettings) {
    // Loads the settings once before the file changes, so the test shows that a later Init
    // replaces values already held.
    Zell::ZellSettings::settings();
    WriteSettings(R"({"hidden_menu_access_code": "1234"})");
    // The order matters: write the file, drop the loaded resources, then run Init, so that it
    // reads the new text and not a copy kept from before.
    engine::Resources::Reset();
    Zell::ZellSettings::Init();
    EXPECT_EQ(HiddenInformation::passValue(), "1234");
    // The usual code now fails. The gate is still open, so the new code can be typed over it
    // without tapping the spot again.
    EXPECT_FALSE(OpenMenu("9483"));
    EnterCode("1234");
    StepFrames(6);
    EXPECT_TRUE(Window::LastOpened());
}

// The failing row has priority 50 and the good one 40, so the failure comes first and the counter
// shows that the loop went on after it. The log must hold both the provider's full name and the
// exception's own text.
TEST_F(HiddenMenuTest, ThrowingProviderIsLoggedAndSkipped) {
    int after = 0;
    AddUtility(
        "Boom", [] { throw std::runtime_error("no control"); }, 50);
    AddUtility(
        "Fine", [&] { ++after; }, 40);
    HiddenMenuExtensions::AddForRun({{HiddenMenuExtension::GUIBlock, 0},
                                     "Test::Blocks",
                                     "Grow",
                                     [](Zell::Utility::HiddenMenuArguments& a) { a.contentHeight += 200; }});
    HiddenMenuExtensions::AddForRun({{HiddenMenuExtension::GUIBlock, -5},
                                     "Test::Blocks",
                                     "Broken",
                                     [](Zell::Utility::HiddenMenuArguments& a) {
                                         // This block comes after "Grow" because of its lower
                                         // priority. It spoils the height and then throws, so a
                                         // final height above 200 shows that the value from before
                                         // the failed call was put back.
                                         a.contentHeight = -1;
                                         throw std::runtime_error("broken block");
                                     }});
    auto window = OpenMenu();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->built);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log().Contains(LogType::Exception,
                               "Hidden menu attach Utility extension failed. Target: Test::Rows.Boom"));
    EXPECT_TRUE(log().Contains(LogType::Exception, "no control"));
    EXPECT_TRUE(log().Contains(LogType::Exception,
                               "Hidden menu attach GUIBlock extension failed. Target: Test::Blocks.Broken"));
    EXPECT_GT(window->contentHeight, 200) << "the broken block leaves the height";
}

// The row count is the number of providers divided by the row length, rounded up. Nine providers
// give 2 rows of up to seven in landscape and 3 rows of up to four in portrait. The cases with 7
// and 8 providers sit on either side of a full landscape row.
TEST_F(HiddenMenuTest, UtilityRowsOfSevenInLandscapeAndFourInPortrait) {
    struct Case {
        int width, height, providers, rows;
    };
    const Case cases[] = {{1280, 720, 6, 1}, {720, 1280, 6, 2}, {1280, 720, 9, 2},
                          {720, 1280, 9, 3}, {1280, 720, 7, 1}, {1280, 720, 8, 2}};
    const int program = ProgramUtilities();
    // The smallest case wants six providers in all, and the test can add some but not take any of
    // the program's own away.
    ASSERT_LE(program, 6);
    for (const Case& c : cases) {
        runtime().SetScreen({c.width, c.height});
        // Tops up the program's own providers to the wanted number. With four of its own and nine
        // wanted, it adds P4 to P8.
        for (int i = program; i < c.providers; ++i) AddUtility("P" + std::to_string(i));
        // One that fails does not take a place in its row.
        AddUtility(
            "Fails", [] { throw std::runtime_error("x"); }, -100);
        auto window = Window::Create("Next");
        StepFrames(6);
        ASSERT_TRUE(window->built);
        // The failing provider would be the eighth in the case with seven and would open a second
        // row if it were counted, yet one row is expected.
        EXPECT_EQ(window->utilityRows, c.rows) << c.width << "x" << c.height << " with " << c.providers;
        // The whole tree goes, from the root down, and the step lets that finish before the next
        // window is made. Clearing the providers matters too: without it, the next case would
        // start with rows left from this one.
        engine::Destroy(window->baseObject->Root());
        Step();
        HiddenMenuExtensions::ClearForRun();
    }
}

// "Low" is registered first but called second, so the order follows priority and not registration.
// Both append to the same text, which makes the call order the order of the lines on screen.
TEST_F(HiddenMenuTest, HigherPriorityCallsFirstAndCloseRunsOnClosed) {
    // The providers write to this list by reference, so it has to be alive whenever the window
    // calls them.
    std::vector<std::string> calls;
    HiddenMenuExtensions::AddForRun({{HiddenMenuExtension::BuildInfo, 0},
                                     "Test::Info",
                                     "Low",
                                     [&](Zell::Utility::HiddenMenuArguments& a) {
                                         calls.push_back("low");
                                         *a.info += "Low line\n";
                                     }});
    HiddenMenuExtensions::AddForRun({{HiddenMenuExtension::BuildInfo, 100},
                                     "Test::Info",
                                     "High",
                                     [&](Zell::Utility::HiddenMenuArguments& a) {
                                         calls.push_back("high");
                                         *a.info += "High line\n";
                                     }});
    HiddenMenuExtensions::AddForRun(
        {{HiddenMenuExtension::OnClosed, 0},
         "Test::Info",
         "Closed",
         [&](Zell::Utility::HiddenMenuArguments&) { calls.push_back("closed"); }});
    int lines = 0;
    HiddenInformation::AddOnCreateGUI(HiddenInformation::GuiHandler(
        engine::ActionKey(this, "line"), [&](const engine::Ref<engine::RectTransform>&) { ++lines; }));
    auto window = OpenMenu();
    ASSERT_TRUE(window);
    // "closed" is not in the list yet, since its provider waits for the window to close.
    EXPECT_EQ(calls, (std::vector<std::string>{"high", "low"}));
    EXPECT_EQ(lines, 1);
    bool found = false;
    // Both lines and the version must stand in one text, in priority order. The second search
    // leaves out the line break because the final one is trimmed, which the last check confirms.
    // That check reads the last character only after the searches have matched, so the text cannot
    // be blank there.
    for (auto& t : engine::FindObjectsOfType<engine::ui::Text>()) {
        const std::string& text = t->GetText();
        const size_t high = text.find("High line\n"), low = text.find("Low line");
        if (high != std::string::npos && low != std::string::npos && high < low &&
            text.find("Prototype: <b>7.11.0</b>") != std::string::npos)
            found = text.back() != '\n';
    }
    EXPECT_TRUE(found);

    window->Close();
    // Checked straight after Close with no frame in between, so the closing provider runs inside
    // the call, before the earlier scene is back.
    EXPECT_EQ(calls.back(), "closed");
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "Next"; }, 5));
}

// The overlay toggle is tapped twice: the first tap adds the helper component to the shared
// container and the second takes it off. The stored key is written before the menu opens, so its
// absence at the end is the work of the "Clear data" button.
TEST_F(HiddenMenuTest, FixedControlsSwitchTheOverlayAndClearTheStore) {
    engine::Store().SetString("progress", "7");
    auto window = OpenMenu();
    ASSERT_TRUE(window);
    TapOn(Labelled<engine::ui::Toggle>("Test Helper"));
    // Stops the test here if there is no container, since the next line reads through it.
    ASSERT_TRUE(Zell::ServiceContainer::container());
    EXPECT_TRUE(Zell::ServiceContainer::container()->GetComponent<Zell::TestHelper>());
    TapOn(Labelled<engine::ui::Toggle>("Test Helper"));
    EXPECT_FALSE(Zell::ServiceContainer::container()->GetComponent<Zell::TestHelper>());

    TapOn(Labelled<engine::ui::Button>("Clear data"));
    EXPECT_FALSE(engine::Store().HasKey("progress"));
}

}  // namespace
