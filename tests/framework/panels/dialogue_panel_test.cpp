/*
 * Tests the pop-up panels: the grow and shrink animation, clicks on the blocker behind the body,
 * giving way to higher views, the pause panel and the quit dialogue. A panel is built inactive
 * with its body and blocker, enabled, and then moved on by frames or seconds. Visibility has two
 * sides here, the state the panel reports and the objects really on screen, and the two can differ
 * during an animation or below a higher view. Pause, time scale and ordered views are shared
 * state, so tests that change them also put them back.
 */
#include "framework/ui/dialogue_panel.h"

#include <gtest/gtest.h>

#include "engine/platform/app.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_interop.h"
#include "framework/core/pause_manager.h"
#include "framework/ui/quit_menu.h"
#include "framework/ui/warning_panel.h"
#include "tests/framework/panels/panel_fixture.h"
#include "tests/support/input.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using Zell::DialoguePanel;
using Zell::OrderedViewsManager;
using Zell::PauseManager;

class DialoguePanelTest : public paneltest::PanelTest {
protected:
    // The order matters: the base set-up comes first, and the warning panel is copied in before
    // the run starts.
    void SetUp() override {
        PanelTest::SetUp();
        CopyWarningPanel();
        StartAndSettle();
    }

    // Keeps the root inactive until body, blocker and the caller's own settings are in place,
    // because the panel uses them once enabled. The type parameter lets the same layout serve
    // derived panels such as PausePanel.
    template <class T = DialoguePanel>
    Ref<T> MakePanel(std::function<void(T&)> setup = {}) {
        auto root = SceneObject::Create("Dialogue");
        root->SetActive(false);
        auto body = SceneObject::Create("Pannel");
        body->AddComponent<engine::RectTransform>();
        body->GetTransform().SetParent(&root->GetTransform(), false);
        auto blocker = SceneObject::Create("Blocker");
        blocker->GetTransform().SetParent(&root->GetTransform(), false);
        auto panel = root->AddComponent<T>();
        panel->pannel = Ref<engine::RectTransform>(body->GetRectTransform());
        panel->blocker = blocker;
        // A default-built std::function counts as false, so calls without a setup skip this.
        if (setup) setup(*panel);
        root->SetActive(true);
        return panel;
    }
    static float Scale(const DialoguePanel& p) { return p.pannel->LocalScale().x; }
    // Looks at the objects themselves and not at isVisible(), which stays true for a panel that is
    // open but hidden below a higher view.
    static bool Shown(const DialoguePanel& p) {
        return p.pannel->GetSceneObject().ActiveSelf() && p.blocker->ActiveSelf();
    }
    // MakePanel() adds no click handler, so the panel must have put one on the blocker before this
    // is called.
    static void ClickBlocker(const DialoguePanel& p) {
        p.blocker->GetComponent<Zell::PointerClickHandler>()->Click();
    }
};

TEST_F(DialoguePanelTest, StartsHiddenAndGrowsAndShrinksInUnscaledTime) {
    auto panel = MakePanel();
    std::vector<bool> events;
    panel->OnVisibleChanged.AddListener([&](bool v) { events.push_back(v); });
    panel->ShowPannel(true);  // before its first frame: the first-frame hook hides it again
    Step();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(Shown(*panel));
    EXPECT_EQ(Scale(*panel), 0.0f);

    // With game time stopped, the animation can move only if it counts unscaled time.
    engine::Time::SetTimeScale(0);
    panel->ShowPannel(true);
    EXPECT_TRUE(Shown(*panel));
    RunFor(0.1f);
    // Half size after 0.1 s, so a full growth takes about 0.2 s. The 0.3 s waits elsewhere are
    // long enough for it to finish.
    EXPECT_NEAR(Scale(*panel), 0.5f, 0.1f);
    panel->ShowPannel(false);  // shrinks from where it got to
    EXPECT_TRUE(Shown(*panel)) << "objects stay until the shrink ends";
    RunFor(0.05f);
    EXPECT_LT(Scale(*panel), 0.5f);
    EXPECT_GT(Scale(*panel), 0.0f);
    RunFor(0.2f);
    EXPECT_EQ(Scale(*panel), 0.0f);
    EXPECT_FALSE(Shown(*panel));
    engine::Time::SetTimeScale(1);

    panel->TogglePannel();
    RunFor(0.3f);
    EXPECT_NEAR(Scale(*panel), 1.0f, 1e-4f);
    EXPECT_TRUE(panel->isVisible());
    // One event per change: the early show, the first-frame hide, the show, the hide and the
    // toggle. The end of an animation adds none.
    EXPECT_EQ(events, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(DialoguePanelTest, BlockerClicksWaitForTheAnimation) {
    auto panel = MakePanel();
    Step();
    panel->ShowPannel(true);
    RunFor(0.1f);
    // The panel is still growing at 0.1 s, so the click is ignored. The same click 0.2 s later
    // closes it.
    ClickBlocker(*panel);
    EXPECT_TRUE(panel->isVisible());
    RunFor(0.2f);
    ClickBlocker(*panel);
    EXPECT_FALSE(panel->isVisible());
    RunFor(0.3f);
    EXPECT_FALSE(Shown(*panel));
}

TEST_F(DialoguePanelTest, LinkedPanelGivesWayToHigherViews) {
    struct Top : Zell::IOrderedView {
        void OnVisibilityChanged(bool) override {}
    } top;
    // Order 10 lies above the 5 of both panels. The view is registered by address and lives on
    // this stack, so it has to be removed before the test returns.
    OrderedViewsManager::AddView(&top, 10);
    auto closing = MakePanel<DialoguePanel>([](DialoguePanel& p) {
        p.contains_external_links = true;
        p.order_of_view = 5;
    });
    auto staying = MakePanel<DialoguePanel>([](DialoguePanel& p) {
        p.contains_external_links = true;
        p.order_of_view = 5;
        p.disable_on_overlap_view = false;
    });
    Step();
    closing->ShowPannel(true);
    staying->ShowPannel(true, false);
    RunFor(0.3f);
    // Both panels are covered and differ in disable_on_overlap_view: the one that keeps the
    // default closes for good, the other stays open with its objects hidden.
    EXPECT_FALSE(closing->isVisible()) << "hidden at once below the top view, so it closes";
    EXPECT_FALSE(Shown(*closing));
    EXPECT_TRUE(staying->isVisible());
    EXPECT_FALSE(Shown(*staying));
    OrderedViewsManager::RemoveView(&top);
    EXPECT_TRUE(Shown(*staying)) << "it comes back with its order";
    EXPECT_FALSE(Shown(*closing));
    staying->GetSceneObject().SetActive(false);
    // No view is left at all, which also shows that the closed panel had given up its place
    // earlier.
    EXPECT_EQ(OrderedViewsManager::topNode(), nullptr) << "disabling unregisters at once";
}

TEST_F(DialoguePanelTest, PausePanelMirrorsThePauseAndKeepsTheScreenAwake) {
    // Set before the panel exists, because the panel remembers the current timeout and restores it
    // after the pause.
    engine::Screen::SetSleepTimeout(30);
    auto panel = MakePanel<Zell::PausePanel>();
    Step();
    EXPECT_EQ(panel->defaultSleepTimeout, 30);
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(PauseManager::IsPaused());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::SleepNever);
    RunFor(0.1f);
    // The body is still growing, so this click must neither close the panel nor end the pause.
    ClickBlocker(*panel);  // too early
    EXPECT_TRUE(PauseManager::IsPaused());
    RunFor(0.2f);
    ClickBlocker(*panel);
    EXPECT_FALSE(PauseManager::IsPaused());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(engine::Screen::SleepTimeout(), 30);

    Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(true);
    PauseManager::SetPause(true);
    EXPECT_FALSE(panel->isVisible()) << "no pause panel over a full-screen advert";
    Zell::ADS::Core::AdsInterop::SetIsFullscreenAdVisible(false);

    panel->GetSceneObject().SetActive(false);
    EXPECT_FALSE(PauseManager::IsPaused()) << "a pause panel going away unpauses";
    // The pause begins while the panel is inactive, so on activation the panel has to read the
    // current state and not wait for a change.
    PauseManager::SetPause(true);
    panel->GetSceneObject().SetActive(true);
    EXPECT_TRUE(panel->isVisible()) << "re-enabled during a pause it shows at once";
    PauseManager::SetPause(false);
}

TEST_F(DialoguePanelTest, BackKeyOpensAndClosesTheQuitDialogue) {
    auto obj = SceneObject::Create("Quit");
    auto quit = obj->AddComponent<Zell::QuitMenu>();
    test::Input::Back();
    StepFrames(2);
    ASSERT_TRUE(quit->panel);
    EXPECT_EQ(quit->panel->warning_text->GetText(), "Do you want to quit ?");
    // Kept apart from quit->panel to follow the old dialogue: closing marks it disposed at once,
    // and the reference turns false when the object is gone.
    auto first = quit->panel;
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(first->IsDisposed());
    RunFor(0.6f);
    EXPECT_FALSE(first);
    test::Input::Back();
    StepFrames(2);
    ASSERT_TRUE(quit->panel);
    EXPECT_NE(quit->panel.Get(), first.Get());
    quit->panel->cancel_button->OnClick().Invoke();
    EXPECT_TRUE(quit->panel->IsDisposed());
    EXPECT_FALSE(engine::App::QuitRequested());
    // Gives the cancelled dialogue time to go, so the next call builds a new one.
    RunFor(0.6f);

    quit->ShowQuitDialogue();
    quit->panel->accept_button->OnClick().Invoke();
    EXPECT_TRUE(engine::App::QuitRequested());
    EXPECT_FALSE(quit->panel->IsDisposed()) << "accept quits without closing";
}

TEST_F(DialoguePanelTest, CanvasBlockerReportsLockAndClicks) {
    std::vector<bool> locks;
    int clicks = 0;
    // Listeners are added before the component, because adding it to an active object reports the
    // lock at once. Deactivating the object reports the release.
    Zell::CanvasBlocker::OnCanvasLocked().Add([&](bool v) { locks.push_back(v); });
    Zell::CanvasBlocker::OnClick().Add([&] { ++clicks; });
    auto obj = SceneObject::Create("Blocker");
    auto blocker = obj->AddComponent<Zell::CanvasBlocker>();
    engine::ui::PointerEvent e;
    blocker->OnPointerClick(e);
    obj->SetActive(false);
    EXPECT_EQ(locks, (std::vector<bool>{true, false}));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
