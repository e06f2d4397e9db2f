/*
 * Checks the warning panel from creation to removal: where it sits on the canvas, which clicks
 * close it, and how its timers, toggle, picture and progress indicator behave. The static Show
 * calls return a reference to a panel that also becomes the current instance, and chained setters
 * then configure it. Closing marks the panel disposed at once, and the object goes after its hide
 * clip, so tests keep a Ref to see when it is gone. Panels below the fade are also held in the
 * ordered views, where a higher view hides them.
 */
#include "framework/ui/warning_panel.h"

#include <gtest/gtest.h>

#include "engine/platform/app.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/service_container.h"
#include "framework/ui/click_handlers.h"
#include "framework/ui/endless_rotation.h"
#include "framework/ui/ordered_views.h"
#include "tests/framework/panels/panel_fixture.h"

namespace {

using engine::Ref;
using Zell::OrderedViewsManager;
using Zell::WarningPanel;

// Checks the whole parent chain and not just the object's own flag, so a button inside a hidden
// panel counts as inactive.
bool Active(const engine::Component* c) {
    return c && c->GetSceneObject().ActiveInHierarchy();
}

class WarningPanelTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        CopyWarningPanel();
        StartAndSettle();
    }
    static Ref<WarningPanel> Current() { return WarningPanel::Instance(); }
};

// The flag picks the place among the canvas's children: below the fade goes to index 0, above it
// to the last index. Only the first kind is entered in the ordered views, so the second does not
// hide it.
TEST_F(WarningPanelTest, PanelBelowTheFadeIsAnOrderedViewAboveTheFadeIsNot) {
    auto& below = WarningPanel::Show("below", false);
    auto canvas = Zell::ServiceContainer::canvas();
    EXPECT_EQ(below.GetTransform().SiblingIndex(), 0);
    EXPECT_EQ(below.GetTransform().Parent(), canvas.Get());
    ASSERT_TRUE(OrderedViewsManager::topNode());
    EXPECT_EQ(OrderedViewsManager::topNode()->value(), &below);
    EXPECT_EQ(below.warning_text->GetText(), "below");
    EXPECT_TRUE(Active(below.warning_text.Get()));
    // With no accept action set, the accept button stays hidden.
    EXPECT_FALSE(Active(below.accept_button.Get()));

    auto& above = WarningPanel::Show("above", true);
    EXPECT_EQ(above.GetTransform().SiblingIndex(), canvas->ChildCount() - 1);
    EXPECT_EQ(OrderedViewsManager::topNode()->value(), &below) << "above-fade panels stay out of the views";
    EXPECT_EQ(Current().Get(), &above);
    EXPECT_TRUE(Active(&below)) << "an older panel stays until hidden";

    below.HideMessage();
    EXPECT_EQ(Current().Get(), &above) << "hiding an older panel keeps the current one";
    // Covers the hide clip, after which the older panel has left the views and the newer one is
    // untouched.
    RunFor(0.6f);
    EXPECT_EQ(OrderedViewsManager::topNode(), nullptr);
    EXPECT_TRUE(Active(&above));
    log().ExpectNoErrors();
}

TEST_F(WarningPanelTest, AcceptCancelAndBackgroundClicksRunTheirActionsAndClose) {
    struct Case {
        const char* label;
        int which;  // 0 accept, 1 cancel, 2 background
        bool close;
    } cases[] = {{"accept closes", 0, true}, {"accept stays", 0, false}, {"cancel closes", 1, true},
                 {"background closes", 2, true}, {"background stays", 2, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        int ran = 0;
        auto& panel = WarningPanel::Show("question", false);
        engine::Action<> count([&] { ++ran; });
        // Each case gives its counter to one setter and null actions to the others. A null action
        // still shows its button, and a close flag works without an action, which is how the
        // repeated cancel below can ask for closing again.
        panel.OnAccept(c.which == 0 ? count : nullptr, c.which == 0 && c.close)
            .OnCancel(c.which == 1 ? count : nullptr, c.which == 1 && c.close)
            .OnCancel(nullptr, c.which == 1 && c.close)  // a second close is not added twice
            .OnFadeClick(c.which == 2 ? count : nullptr, c.which == 2 && c.close);
        EXPECT_TRUE(Active(panel.accept_button.Get()));
        EXPECT_TRUE(Active(panel.cancel_button.Get()));
        if (c.which == 0) panel.accept_button->OnClick().Invoke();
        if (c.which == 1) panel.cancel_button->OnClick().Invoke();
        if (c.which == 2) {
            // The background has no button of its own; the panel receives that click itself.
            engine::ui::PointerEvent e;
            panel.OnPointerClick(e);
        }
        EXPECT_EQ(ran, 1);
        // Disposal and the loss of the current instance are visible right after the click, before
        // the clip has played.
        EXPECT_EQ(panel.IsDisposed(), c.close);
        EXPECT_EQ(WarningPanel::IsShown(), !c.close);
        // The reference from Show dangles once the panel is destroyed, whereas this Ref turns
        // empty, so the checks after the wait use it.
        Ref<WarningPanel> keep(&panel);
        RunFor(0.4f);
        EXPECT_TRUE(keep) << "hidden panels play their clip before they go";
        // Brings the total to 0.6 s: a closing panel is still there at 0.4 s and gone by now.
        RunFor(0.2f);
        EXPECT_EQ(static_cast<bool>(keep), !c.close);
        // Panels that were meant to stay are closed here, so the next case does not start with one
        // left over.
        if (keep) keep->HideMessage();
        RunFor(0.6f);
    }
}

// The one-second delay runs for 0.5 s, stands still for the 2 s under the cover, then runs for
// another 0.6 s. That makes 1.1 s of visible time, so the panel is disposed by the last check.
TEST_F(WarningPanelTest, TimedHideCountsRealTimeAndPausesWhileHiddenByAHigherView) {
    auto& panel = WarningPanel::Show("soon", false).HideMessage(1.0f);
    Ref<WarningPanel> keep(&panel);
    engine::Time::SetTimeScale(0);  // real time still runs
    RunFor(0.5f);
    // The views refer to this local object by address, so it has to be removed before the test
    // ends.
    struct Cover : Zell::IOrderedView {
        void OnVisibilityChanged(bool) override {}
    } cover;
    OrderedViewsManager::AddView(&cover);
    EXPECT_FALSE(Active(keep.Get()));
    RunFor(2.0f);
    EXPECT_FALSE(keep->IsDisposed());
    OrderedViewsManager::RemoveView(&cover);
    EXPECT_TRUE(Active(keep.Get()));
    // Being covered does not cost the panel its place as the current one.
    EXPECT_EQ(Current().Get(), keep.Get());
    RunFor(0.6f);
    EXPECT_TRUE(keep->IsDisposed());
    // The time scale is shared state, so it is set back to normal after the test has stopped it.
    engine::Time::SetTimeScale(1);
}

TEST_F(WarningPanelTest, ToggleStartsAtItsDefaultAndReportsOnlyLaterChanges) {
    std::vector<bool> seen;
    auto& panel = WarningPanel::Show("wifi", false).SetToggle("Use it", [&](bool v) { seen.push_back(v); }, false);
    // Starts at the opposite of the expected value, so a getter that left it alone would be
    // noticed.
    bool value = true;
    ASSERT_TRUE(panel.TryGetToggleValue(value));
    EXPECT_FALSE(value);
    EXPECT_EQ(panel.toggle_text->GetText(), "Use it");
    // Applying the default must not reach the callback, or setting up a panel would look like a
    // choice by the user.
    EXPECT_TRUE(seen.empty());
    panel.toggle->SetIsOn(true);
    EXPECT_EQ(seen, std::vector<bool>{true});
    // An empty label takes the toggle away again.
    panel.SetToggle("");
    EXPECT_FALSE(Active(panel.toggle.Get()));
}

// The picture fades to a quarter and back, one second each way.
TEST_F(WarningPanelTest, NoConnectionPictureBlinksOneSecondEachWay) {
    auto& panel = WarningPanel::ShowNoConnection(false);
    ASSERT_TRUE(panel.image);
    ASSERT_NEAR(panel.image->Color().a, 1.0f, 0.02f) << "at most its first step taken";
    // The fade is linear between 1 and 0.25: halfway down it is 1 - 0.75 * 0.5 = 0.625, and
    // halfway up it passes the same value at 1.5 s.
    const struct {
        float at, alpha;
    } marks[] = {{0.5f, 0.625f}, {1.0f, 0.25f}, {1.5f, 0.625f}, {2.0f, 1.0f}};
    float now = 0;
    for (const auto& m : marks) {
        // Marks are absolute times, so only the gap since the previous one is run.
        RunFor(m.at - now);
        now = m.at;
        EXPECT_NEAR(panel.image->Color().a, m.alpha, 0.04f) << m.at << " s";
    }
}

TEST_F(WarningPanelTest, NoConnectionPictureBlinksAndCountsAsAccept) {
    auto& panel = WarningPanel::ShowNoConnection(false);
    ASSERT_TRUE(panel.image);
    EXPECT_TRUE(Active(panel.image.Get()));
    ASSERT_TRUE(panel.image->Sprite());
    EXPECT_GT(panel.image->Sprite()->GetRect().width, 0);
    int accepted = 0;
    panel.OnAccept([&] { ++accepted; });
    // The picture carries its own click handler, and a click on it runs the accept action and
    // closes the panel although the accept button was not pressed.
    auto handler = panel.image->GetSceneObject().GetComponent<Zell::PointerClickHandler>();
    ASSERT_TRUE(handler);
    handler->Click();
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(panel.IsDisposed());
    RunFor(0.6f);
    EXPECT_EQ(WarningPanel::NoConnectionShownCount(), 1);
}

// The indicator has two modes. Until a progress value is given it rotates and fills by itself;
// SetProgress ends that mode, and the fill then settles on the value given.
TEST_F(WarningPanelTest, PleaseWaitTurnsUntilProgressIsKnown) {
    auto& panel = WarningPanel::ShowPleaseWait();
    EXPECT_EQ(panel.warning_text->GetText(), "Please wait");
    EXPECT_TRUE(panel.endless_process_enabled);
    auto indicator = panel.process_indicator;
    EXPECT_TRUE(indicator->GetSceneObject().GetComponent<Zell::EndlessRotation>());
    RunFor(0.5f);
    EXPECT_GT(indicator->FillAmount(), 0.3f);
    panel.SetProgress(0.25f);
    // The rotation component is checked after a step, not straight after SetProgress.
    Step();
    EXPECT_FALSE(panel.endless_process_enabled);
    EXPECT_FALSE(indicator->GetSceneObject().GetComponent<Zell::EndlessRotation>());
    RunFor(0.3f);
    EXPECT_FLOAT_EQ(indicator->FillAmount(), 0.25f);
    panel.HideProgressIndicator();
    EXPECT_FALSE(Active(indicator.Get()));
    // The background closes it.
    engine::ui::PointerEvent e;
    panel.OnPointerClick(e);
    EXPECT_TRUE(panel.IsDisposed());
}

TEST_F(WarningPanelTest, TryLaterKeepsTheCurrentPanelAndUpdateStaysOffAndroid) {
    auto& first = WarningPanel::Show("first", true);
    // While a panel is current, this call returns it and leaves it as it is instead of stacking a
    // second one.
    EXPECT_EQ(&WarningPanel::ShowWarningTryLater(), &first);
    first.HideMessage();
    // Hiding the first panel freed the place of the current one at once, so this call builds a new
    // panel while the old clip is still due.
    auto& later = WarningPanel::ShowWarningTryLater();
    EXPECT_EQ(later.warning_text->GetText(), "Oh, something broken. Please try again later.");
    later.HideMessage();
    auto& update = WarningPanel::ShowUpdateApplication();
    EXPECT_EQ(update.tigle_text->GetText(), "Update is available!");
    update.accept_button->OnClick().Invoke();
    EXPECT_TRUE(update.IsDisposed()) << "off Android accept just closes";
    EXPECT_TRUE(engine::App::OpenedUrls().empty());
}

class WarningPanelAndroidTest : public WarningPanelTest {
protected:
    // Platform and language are set on top of the base options, before the runtime starts, because
    // the texts and the accept action depend on them.
    void Configure(engine::RuntimeOptions& o) override {
        WarningPanelTest::Configure(o);
        o.platform = engine::RuntimePlatform::Android;
        o.systemLanguage = engine::SystemLanguage::Russian;
    }
};

TEST_F(WarningPanelAndroidTest, RussianUpdateOpensTheStorePageAndStays) {
    auto& update = WarningPanel::ShowUpdateApplication();
    EXPECT_EQ(update.tigle_text->GetText(), "Вышло важное обновление!");
    EXPECT_EQ(update.warning_text->GetText(), "Пожалуйста, обновите игру!");
    update.accept_button->OnClick().Invoke();
    // On Android accept opens the store page and leaves the panel up, unlike the same button on
    // other platforms.
    EXPECT_FALSE(update.IsDisposed());
    ASSERT_EQ(engine::App::OpenedUrls().size(), 1u);
    EXPECT_EQ(engine::App::OpenedUrls()[0], "market://details?id=" + engine::App::Identifier() +
                                                "&referrer=utm_source%3DOpenSelf%26utm_medium%3Dzell_referral");
    EXPECT_EQ(WarningPanel::PleaseWaitText(), "Пожалуйста, подождите");
}

class MissingTemplateTest : public paneltest::PanelTest {};

// Without a template Show still returns a usable object, so callers can chain setters without a
// check.
TEST_F(MissingTemplateTest, PlaceholderIgnoresEverySetterAndGoesAtOnce) {
    StartAndSettle();
    auto& panel = WarningPanel::Show("nothing", false);
    EXPECT_TRUE(panel.IsPlaceholder());
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "Zell.WarningPanel: Prefab not found to path WarningPanel"));
    bool value = false;
    // The chain has to get through every setter, and the false result shows that SetToggle created
    // no toggle.
    EXPECT_FALSE(panel.SetTitle("t").SetToggle("x").OnAccept(nullptr).SetEndlessProgress().TryGetToggleValue(value));
    Ref<WarningPanel> keep(&panel);
    panel.HideMessage();
    // No time is run before this check: a placeholder has no clip to play and is destroyed inside
    // HideMessage.
    EXPECT_FALSE(keep);
    EXPECT_FALSE(WarningPanel::IsShown());
}

}  // namespace
