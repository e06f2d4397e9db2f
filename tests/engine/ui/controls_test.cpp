// Toggles and groups, sliders, scroll views.
#include <gtest/gtest.h>

#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

// Exercises toggles, sliders and scroll views both through their setters and through simulated
// pointer input. Change listeners append to a list, so the tests can check which changes were
// reported, in what order, and which were not. Tests that use the pointer create an event system
// and run a frame after building the controls, before the first tap or drag. Further down, a
// second fixture sets up one scroll view shared by the scroll tests.
class ControlsTest : public UiTest {
protected:
    Ref<engine::ui::Toggle> MakeToggle(const Ref<SceneObject>& parent, const std::string& name, Rect at,
                                       const Ref<engine::ui::ToggleGroup>& group) {
        auto o = MakeImage(parent, name, at);
        auto check = MakeImage(o, name + "Check", at);
        // The check mark covers the same rectangle as the toggle's own image; without this it
        // could take the tap instead.
        check->GetComponent<engine::ui::Image>()->SetRaycastTarget(false);
        auto t = o->AddComponent<engine::ui::Toggle>();
        t->SetGraphic(check->GetComponent<engine::ui::Image>());
        // Done before the listener is added and the group joined, so a new toggle starts off
        // without logging anything or affecting the group.
        t->SetIsOnSilently(false);
        t->SetGroup(group);
        // The name is captured by value because the parameter is gone by the time the listener
        // runs.
        t->OnValueChanged().AddListener(
            engine::Action<bool>(engine::ActionKey{t.Get(), "log"},
                                 [this, name](bool on) { events->push_back(name + (on ? ":on" : ":off")); }));
        return t;
    }
};

TEST_F(ControlsTest, ToggleRaisesOnRealChangesOnly) {
    auto canvas = MakeCanvas("Canvas");
    auto t = MakeToggle(canvas, "T", {0, 0, 50, 50}, {});
    t->SetIsOn(true);
    t->SetIsOn(true);
    // Turns it off unreported, so the SetIsOn(false) that follows is no change either. Of the five
    // calls only the first and the last are reported.
    t->SetIsOnSilently(false);
    t->SetIsOn(false);
    t->SetIsOn(true);
    EXPECT_EQ(*events, (Strings{"T:on", "T:on"}));
    EXPECT_EQ(t->Graphic()->FadeAlpha(), 1.0f);
    // A silent change skips the listeners but must still update the check mark.
    t->SetIsOnSilently(false);
    EXPECT_EQ(t->Graphic()->FadeAlpha(), 0.0f);
}

TEST_F(ControlsTest, GroupKeepsOneOnAndTapsRespectSwitchOff) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto group = canvas->AddComponent<engine::ui::ToggleGroup>();
    auto a = MakeToggle(canvas, "A", {0, 0, 50, 50}, group);
    auto b = MakeToggle(canvas, "B", {100, 0, 50, 50}, group);
    Step();
    a->SetIsOn(true);
    // The group switches A off before B reports itself on, hence the order of the events.
    b->SetIsOn(true);
    EXPECT_EQ(*events, (Strings{"A:on", "A:off", "B:on"}));
    EXPECT_FALSE(a->IsOn());

    events->clear();
    test::Input::Tap({125, 25});  // the last one on cannot be tapped off
    StepFrames(3);
    EXPECT_TRUE(b->IsOn());
    EXPECT_TRUE(events->empty());

    // The same tap on B that did nothing before must now turn it off and leave the group with none
    // on.
    group->SetAllowSwitchOff(true);
    test::Input::Tap({125, 25});
    StepFrames(3);
    EXPECT_FALSE(b->IsOn());
    EXPECT_EQ(*events, (Strings{"B:off"}));

    events->clear();
    test::Input::Tap({25, 25});
    StepFrames(3);
    EXPECT_TRUE(a->IsOn());
    EXPECT_EQ(*events, (Strings{"A:on"}));
}

TEST_F(ControlsTest, SliderClampsAndRounds) {
    auto canvas = MakeCanvas("Canvas");
    auto o = MakeImage(canvas, "Slider", {0, 0, 200, 20});
    auto s = o->AddComponent<engine::ui::Slider>();
    std::vector<float> raised;
    s->OnValueChanged().AddListener(
        engine::Action<float>(engine::ActionKey{nullptr, "s"}, [&raised](float v) { raised.push_back(v); }));
    s->SetMinValue(0);
    s->SetMaxValue(10);
    struct Case {
        bool whole;
        float set;
        float expected;
    } cases[] = {{false, 3.25f, 3.25f}, {false, 12, 10}, {false, -4, 0},
                 {true, 2.5f, 2},       {true, 3.5f, 4}, {true, 3.6f, 4}};
    // Switching to whole numbers happens while the value is 0, so the switch itself reports
    // nothing. Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Values outside 0
    // to 10 end on the nearer limit.
    for (auto& c : cases) {
        s->SetWholeNumbers(c.whole);
        s->SetValue(c.set);
        EXPECT_EQ(s->Value(), c.expected) << c.set;
    }
    EXPECT_EQ(raised, (std::vector<float>{3.25f, 10, 0, 2, 4}));  // 3.6 rounds to the value it had
}

TEST_F(ControlsTest, SliderFollowsThePointer) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto o = MakeImage(canvas, "Slider", {0, 0, 200, 20});
    auto s = o->AddComponent<engine::ui::Slider>();
    s->SetMaxValue(100);
    Step();
    test::Input::Drag({{50, 10}, {100, 10}, {400, 10}});
    test::Input::Release();
    // The drag plays out over several frames. After two of them the pointer is at x = 100, half of
    // the 200 px width, so the value is 50. The last point, 400, lies beyond the slider and gives
    // the maximum.
    StepFrames(2);
    EXPECT_FLOAT_EQ(s->Value(), 50);
    StepFrames(3);
    EXPECT_FLOAT_EQ(s->Value(), 100);
}

// A 200 px high view over 600 px high content, which leaves 400 px to scroll. Normalized y is 1 at
// the top and 0 at the bottom, and y grows upwards, so scrolling down moves the content up.
class ScrollTest : public UiTest {
protected:
    Ref<engine::ui::ScrollView> view;
    Ref<engine::RectTransform> content;
    void SetUp() override {
        UiTest::SetUp();
        MakeEventSystem();
        auto canvas = MakeCanvas("Canvas");
        auto v = MakeImage(canvas, "View", {100, 100, 200, 200});
        auto c = MakeImage(v, "Content", {100, -300, 200, 600});  // top aligned with the view's top
        content = c->GetComponent<engine::RectTransform>();
        view = v->AddComponent<engine::ui::ScrollView>();
        view->SetContent(content);
        view->SetHorizontal(false);
        // to_string prints six decimals; the first four characters keep two of them, as in "0.50".
        view->OnValueChanged().AddListener(engine::Action<engine::Vector2>(
            engine::ActionKey{nullptr, "log"},
            [this](engine::Vector2 p) { events->push_back("changed:" + std::to_string(p.y).substr(0, 4)); }));
        Step();
    }
};

TEST_F(ScrollTest, NormalizedPositionMovesContentAndMovesAreReported) {
    EXPECT_FLOAT_EQ(view->NormalizedPosition().y, 1);  // at the top
    view->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(view->ContentBounds().YMin(), view->ViewBounds().YMin(), 1e-3f);
    Step();
    EXPECT_EQ(*events, (Strings{"changed:0.00"}));

    // Moving the content directly is reported by the view's next late update.
    events->clear();
    // From the bottom, 200 px down is half of the 400 px range, so the position becomes 0.5.
    content->SetAnchoredPosition(content->AnchoredPosition() - engine::Vector2{0, 200});
    EXPECT_TRUE(events->empty());
    Step();
    EXPECT_EQ(*events, (Strings{"changed:0.50"}));
    // Nothing has moved since, so no second report may follow.
    Step();
    EXPECT_EQ(events->size(), 1u);
}

TEST_F(ScrollTest, DraggingScrollsAndClampedStaysInside) {
    view->SetBoundsMode(engine::ui::BoundsMode::Clamped);
    // Otherwise the content could glide on after the release and miss the exact position.
    view->SetInertia(false);
    test::Input::Drag({{200, 200}, {200, 215}, {200, 300}, {200, 350}});
    StepFrames(5);
    // The pointer rose 150 px in all, the small first move included: 1 - 150 / 400 = 0.625.
    EXPECT_NEAR(view->NormalizedPosition().y, 1 - 150.0f / 400.0f, 1e-3f);
    // 850 px, far more than the 250 left, so the clamp has to stop it at the bottom.
    test::Input::Drag({{200, 150}, {200, 165}, {200, 1000}});
    StepFrames(4);
    EXPECT_NEAR(view->NormalizedPosition().y, 0, 1e-3f);
}

TEST_F(ScrollTest, InertiaDecaysAfterRelease) {
    // Without bounds nothing stops or pulls back the content, so the velocity changes through
    // inertia alone.
    view->SetBoundsMode(engine::ui::BoundsMode::Free);
    test::Input::Drag({{200, 200}, {200, 215}, {200, 235}, {200, 255}, {200, 275}});
    StepFrames(6);
    float speed = view->Velocity().y;
    // With a speed of zero the comparison below would hold trivially.
    EXPECT_GT(speed, 0);
    RunFor(1.0f);
    // After one second about 13.5 % of the release speed is left, give or take 5 % of that speed.
    EXPECT_NEAR(view->Velocity().y, speed * 0.135f, speed * 0.05f);
}

}  // namespace
}  // namespace uitest
