/*
 * Builds UI pieces in a running engine and checks their hierarchy, placement, look and reaction to
 * input. The fixture makes one screen canvas, and the tests hang builder results under it or under
 * the service canvas. Placement is read back from anchors, pivot, position and size, while clicks
 * and typing go through the simulated input. A frame is stepped before input or measuring, and
 * more frames after a tap let the event system deliver it.
 */
#include "framework/core/canvas_constructor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/service_container.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/input.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Ref;
using engine::Vector2;
using engine::Vector4;
using Zell::CanvasConstructor;

int CountEventSystems() {
    return static_cast<int>(engine::FindObjectsOfType<engine::ui::EventSystem>().size());
}

// Compares with a small tolerance, because anchors and sizes are floats that may have gone through
// arithmetic.
void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

void ExpectColor(engine::Color actual, float r, float g, float b, float a) {
    EXPECT_NEAR(actual.r, r, 1e-4f);
    EXPECT_NEAR(actual.g, g, 1e-4f);
    EXPECT_NEAR(actual.b, b, 1e-4f);
    EXPECT_NEAR(actual.a, a, 1e-4f);
}

class CanvasConstructorTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The runtime must be started before objects can be built, so the shared canvas comes
        // last.
        Start();
        Step();
        canvas = CanvasConstructor::CreateCanvas("Screen", engine::ui::RenderMode::ScreenSpaceOverlay, 7);
    }

    Ref<RectTransform> canvas;
};

TEST_F(CanvasConstructorTest, CanvasHasScalerHitTestAndOneEventSystem) {
    auto& obj = canvas->GetSceneObject();
    EXPECT_EQ(obj.Name(), "Screen");
    auto c = obj.GetComponent<engine::ui::Canvas>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->RenderMode(), engine::ui::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(c->SortingOrder(), 7);
    EXPECT_TRUE(obj.GetComponent<engine::ui::GraphicHitTest>());
    auto scaler = obj.GetComponent<engine::ui::CanvasScaler>();
    ASSERT_TRUE(scaler);
    EXPECT_EQ(scaler->Mode(), engine::ui::ScaleMode::FromScreenSize);
    EXPECT_EQ(scaler->Match(), engine::ui::ScreenMatch::Expand);

    // The first canvas already brought an event system, and a second canvas has to reuse it.
    CanvasConstructor::CreateCanvas("Second", engine::ui::RenderMode::ScreenSpaceOverlay, 0);
    EXPECT_EQ(CountEventSystems(), 1);
    auto es = engine::ui::EventSystem::Current();
    ASSERT_TRUE(es);
    EXPECT_EQ(es->GetSceneObject().Name(), "EventSystem");
    EXPECT_TRUE(es->GetSceneObject().GetComponent<engine::ui::InputModule>());
}

TEST_F(CanvasConstructorTest, EventSystemIsMadeAgainAfterASceneChange) {
    engine::SceneManager::LoadScene("Next");
    // The load is not finished when LoadScene returns, so some frames run before the old scene's
    // objects are counted.
    StepFrames(3);
    EXPECT_EQ(CountEventSystems(), 0);
    // Called twice on purpose: the first call makes the event system and the second has to find it
    // and leave it alone.
    CanvasConstructor::CreateEventSystemIfNotExist();
    CanvasConstructor::CreateEventSystemIfNotExist();
    EXPECT_EQ(CountEventSystems(), 1);
}

TEST_F(CanvasConstructorTest, SimpleCanvasSortsBelowAndScalesFrom700) {
    auto rect = CanvasConstructor::CreateSimpleCanvas();
    auto& obj = rect->GetSceneObject();
    EXPECT_EQ(obj.Name(), "SimpleCanvas");
    // The low order puts this canvas behind the fixture's one, which sorts at 7.
    EXPECT_EQ(obj.GetComponent<engine::ui::Canvas>()->SortingOrder(), -500);
    EXPECT_EQ(obj.GetComponent<engine::ui::Canvas>()->RenderMode(),
              engine::ui::RenderMode::ScreenSpaceOverlay);
    ExpectNear(obj.GetComponent<engine::ui::CanvasScaler>()->ReferenceResolution(), {700, 700});
}

TEST_F(CanvasConstructorTest, InstanceRootFillsItsParent) {
    struct Case {
        const char* name;
        std::function<CanvasConstructor()> make;
        // A function and not a stored pointer, so that the parent is looked up after make has run.
        std::function<RectTransform*()> parent;
    };
    std::vector<Case> cases = {
        {"Page", [&] { return CanvasConstructor("Page", canvas); }, [&] { return canvas.Get(); }},
        {"Service", [] { return CanvasConstructor("Service"); },
         [] { return Zell::ServiceContainer::canvas().Get(); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto built = c.make();
        ASSERT_TRUE(built.baseObject);
        EXPECT_EQ(built.baseObject->Name(), c.name);
        EXPECT_EQ(built.baseTran->GetTransform().Parent(), c.parent());
        ExpectNear(built.baseTran->AnchorMin(), {0, 0});
        ExpectNear(built.baseTran->AnchorMax(), {1, 1});
        // With anchors from 0 to 1, a size delta of zero means exactly the parent's size.
        ExpectNear(built.baseTran->SizeDelta(), {0, 0});
    }
}

// Objects of the scene go when another scene is loaded, as the event system test shows. A page
// made without a parent hangs on the service canvas, and that one stays.
TEST_F(CanvasConstructorTest, PageOnTheServiceCanvasSurvivesASceneChange) {
    CanvasConstructor page("Service");
    auto button = CanvasConstructor::AddButton(page.baseTran, "Keep", nullptr);
    engine::SceneManager::LoadScene("Next");
    StepFrames(3);
    EXPECT_TRUE(page.baseObject);
    EXPECT_TRUE(button);
}

// Every builder makes its object under the parent, with the name and placement it promises.
TEST_F(CanvasConstructorTest, BuildersNameAndPlaceTheirObjects) {
    // Each case builds one object and lists the placement expected from it. The builder returns a
    // plain pointer, so builders with different result types fit in one table.
    struct Case {
        const char* expectedName;
        std::function<RectTransform*()> build;
        Vector2 anchorMin, anchorMax, pivot, position, size;
    };
    std::vector<Case> cases = {
        {"Row",
         [&] {
             Ref<RectTransform> r;
             // The Vector4 holds both anchors, minimum first: (0.1, 0.2) and (0.3, 0.4). The Rect
             // gives position (5, 6) and size (7, 8), and the last two numbers are the pivot.
             CanvasConstructor::AddObject("Row", canvas, r, Vector4(0.1f, 0.2f, 0.3f, 0.4f), Rect(5, 6, 7, 8),
                                          0, 1);
             return r.Get();
         },
         {0.1f, 0.2f},
         {0.3f, 0.4f},
         {0, 1},
         {5, 6},
         {7, 8}},
        {"Horizontal",
         [&] { return CanvasConstructor::AddHorizontal(canvas, 40, 25).Get(); },
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -25},
         {0, 40}},
        {"Text",
         [&] { return &CanvasConstructor::AddText("Line", canvas, 70, 100)->GetRectTransform(); },
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -100},
         {0, 70}},
        {"Text",
         [&] {
             // The anchors already span the lower half of the parent, so the size of 30 is added
             // to that half and is not the whole height.
             return &CanvasConstructor::AddText(canvas, Vector2(0, 0), Vector2(1, 0.5f), 30)
                         ->GetRectTransform();
         },
         {0, 0},
         {1, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {0, 30}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.expectedName);
        RectTransform* r = c.build();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetSceneObject().Name(), c.expectedName);
        // Checked for each builder, since an object under the wrong parent could still have the
        // right anchors.
        EXPECT_EQ(r->Parent(), canvas.Get());
        ExpectNear(r->AnchorMin(), c.anchorMin);
        ExpectNear(r->AnchorMax(), c.anchorMax);
        ExpectNear(r->Pivot(), c.pivot);
        ExpectNear(r->AnchoredPosition(), c.position);
        ExpectNear(r->SizeDelta(), c.size);
    }
}

TEST_F(CanvasConstructorTest, TextLineLiesBelowTheParentsTopAcrossItsWidth) {
    auto text = CanvasConstructor::AddText("Line", canvas, 70, 100);
    // Lets a frame run so that the canvas has its final scale before world corners are read.
    Step();
    engine::Vector3 p[4], t[4];
    canvas->GetWorldCorners(p);
    text->GetRectTransform().GetWorldCorners(t);
    // World corners include the canvas scale. Dividing by it brings the distances back to the
    // units passed to AddText.
    float scale = canvas->GetTransform().LossyScale().y;
    EXPECT_NEAR((p[1].y - t[1].y) / scale, 100, 1e-3f);  // top edges
    // Corner 1 is at the top left and corner 0 at the bottom left, so their difference is the
    // height.
    EXPECT_NEAR((t[1].y - t[0].y) / scale, 70, 1e-3f);
    EXPECT_NEAR(t[0].x, p[0].x, 1e-3f);
    EXPECT_NEAR(t[3].x, p[3].x, 1e-3f);

    EXPECT_EQ(text->GetText(), "Line");
    EXPECT_TRUE(text->BestFit());
    EXPECT_EQ(text->Alignment(), engine::ui::TextAnchor::MiddleCenter);
    ExpectColor(text->Color(), 0, 0, 0, 1);
    EXPECT_EQ(text->Font(), CanvasConstructor::defaultFont());
    EXPECT_TRUE(CanvasConstructor::defaultFont());
}

TEST_F(CanvasConstructorTest, LayoutRowsCarryTheirGroups) {
    // Called without sizes, so this also covers the default arguments.
    auto row = CanvasConstructor::AddHorizontal(canvas);
    auto group = row->GetSceneObject().GetComponent<engine::ui::HorizontalLayout>();
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->Spacing(), 10);
    EXPECT_EQ(group->Padding().Left(), 5);
    EXPECT_EQ(group->Padding().Right(), 5);
    EXPECT_EQ(group->Padding().Top(), 5);
    EXPECT_EQ(group->Padding().Bottom(), 5);

    auto column = CanvasConstructor::AddVertical(canvas);
    EXPECT_EQ(column->GetSceneObject().Name(), "Vertical");
    EXPECT_TRUE(column->GetSceneObject().GetComponent<engine::ui::VerticalLayout>());
}

TEST_F(CanvasConstructorTest, ButtonClickRunsTheCallerOnce) {
    int clicks = 0;
    auto button = CanvasConstructor::AddButton(
        canvas, "Go", engine::Action<>(engine::ActionKey(this, "go"), [&] { ++clicks; }));
    auto& obj = button->GetSceneObject();
    EXPECT_EQ(obj.Name(), "Button");
    // The colour is given in steps of 255, so the expected floats are divided the same way.
    ExpectColor(obj.GetComponent<engine::ui::Image>()->Color(), 190 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1);
    auto label = obj.GetComponentInChildren<engine::ui::Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetText(), "Go");
    // The label is stretched over the whole button, so its text is centred whatever the button's
    // size.
    ExpectNear(label->GetRectTransform().AnchorMin(), {0, 0});
    ExpectNear(label->GetRectTransform().AnchorMax(), {1, 1});

    Step();
    test::Input::Tap({640, 360});  // the button sits in the middle of the screen
    StepFrames(3);
    EXPECT_EQ(clicks, 1);
    // A tap near the corner misses the button, so the count has to stay at one.
    test::Input::Tap({10, 10});
    StepFrames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasConstructorTest, ToggleShowsItsStateAndReportsOnlyUserChanges) {
    std::vector<bool> changes;
    // Declared before the call because the handler captures it by reference. It is still null
    // while AddToggle runs, so the handler can use it just because creation reports no change.
    Ref<engine::ui::Toggle> toggle;
    toggle = CanvasConstructor::AddToggle(
        canvas, "Sound", true,
        CanvasConstructor::ChangeToggle::Handler(engine::ActionKey(this, "t"),
                                                 [&](CanvasConstructor::ChangeToggle& row, bool on) {
                                                     EXPECT_EQ(row.toggle.Get(), toggle.Get());
                                                     changes.push_back(on);
                                                 }));
    EXPECT_EQ(toggle->GetSceneObject().Name(), "Toggle");
    auto flagObj = toggle->GetSceneObject().GetTransform().Find("Flag");
    ASSERT_NE(flagObj, nullptr);
    auto flag = flagObj->GetSceneObject().GetComponent<engine::ui::Image>();
    EXPECT_EQ(toggle->TargetGraphic().Get(), flag.Get());
    EXPECT_EQ(toggle->GetSceneObject().GetComponentInChildren<engine::ui::Text>()->GetText(), "Sound");

    // The flag covers the left half in green when on and the right half in red when off. Position
    // and colour are checked together so that they cannot drift apart.
    auto expectFlag = [&](bool on) {
        ExpectNear(flag->GetRectTransform().AnchorMin(), {on ? 0.0f : 0.5f, 0});
        ExpectNear(flag->GetRectTransform().AnchorMax(), {on ? 0.5f : 1.0f, 1});
        if (on)
            ExpectColor(flag->Color(), 150 / 255.0f, 220 / 255.0f, 160 / 255.0f, 1);
        else
            ExpectColor(flag->Color(), 215 / 255.0f, 160 / 255.0f, 160 / 255.0f, 1);
    };
    expectFlag(true);
    // Creating the toggle in the on state must not count as a change by the user.
    EXPECT_TRUE(changes.empty());

    Step();
    test::Input::Tap({640, 360});
    StepFrames(3);
    EXPECT_EQ(changes, std::vector<bool>{false});
    expectFlag(false);
    test::Input::Tap({640, 360});
    StepFrames(3);
    // The extra brackets keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    expectFlag(true);
}

// No change event happens here, so the off look has to be set up by the builder itself. The null
// handler must be accepted too.
TEST_F(CanvasConstructorTest, ToggleCreatedOffShowsTheRedFlag) {
    auto toggle = CanvasConstructor::AddToggle(canvas, "Music", false, nullptr);
    EXPECT_FALSE(toggle->IsOn());
    auto flag = toggle->GetSceneObject()
                    .GetTransform()
                    .Find("Flag")
                    ->GetSceneObject()
                    .GetComponent<engine::ui::Image>();
    ExpectNear(flag->GetRectTransform().AnchorMin(), {0.5f, 0});
    ExpectColor(flag->Color(), 215 / 255.0f, 160 / 255.0f, 160 / 255.0f, 1);
}

TEST_F(CanvasConstructorTest, RectViewScrollsItsContentVertically) {
    Ref<RectTransform> view;
    // The returned rect is the content to fill, while the visible frame comes back through the
    // last argument.
    auto content = CanvasConstructor::AddRectView(canvas, 900, view);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetSceneObject().Name(), "RectView");
    ExpectNear(view->Pivot(), {0.5f, 1});
    auto scroll = view->GetSceneObject().GetComponent<engine::ui::ScrollView>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->Horizontal());
    EXPECT_TRUE(scroll->Vertical());
    // The view is its own viewport: the mask on the same object cuts off content that reaches
    // beyond it.
    EXPECT_EQ(scroll->Viewport().Get(), view.Get());
    EXPECT_EQ(scroll->Content().Get(), content.Get());
    EXPECT_TRUE(view->GetSceneObject().GetComponent<engine::ui::Mask>());
    ExpectColor(view->GetSceneObject().GetComponent<engine::ui::Image>()->Color(), 0.8f, 0.8f, 0.8f, 0.3f);

    EXPECT_EQ(content->GetSceneObject().Name(), "Content");
    EXPECT_EQ(content->Parent(), view.Get());
    ExpectNear(content->Pivot(), {0.5f, 1});
    ExpectNear(content->AnchorMin(), {0, 1});
    ExpectNear(content->AnchorMax(), {1, 1});
    // The content is as wide as the view and 900 high. Its anchors and pivot are at the top, so it
    // extends downwards from there.
    ExpectNear(content->SizeDelta(), {0, 900});
}

TEST_F(CanvasConstructorTest, InputFieldTypesIntoItsPlainTextChild) {
    auto field = CanvasConstructor::AddInputField(canvas);
    EXPECT_EQ(field->GetSceneObject().Name(), "InputField");
    EXPECT_TRUE(field->GetSceneObject().GetComponent<engine::ui::Image>());
    auto text = field->TextComponent();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetRectTransform().Parent(), &field->GetSceneObject().GetTransform());
    // With rich text off, typed tags appear as plain characters instead of changing the look.
    EXPECT_FALSE(text->RichText());

    Step();
    // The field has to be tapped first, because typed characters go to the focused field.
    test::Input::Tap({640, 360});
    StepFrames(2);
    test::Input::Type("1234");
    StepFrames(2);
    EXPECT_EQ(field->GetText(), "1234");
    EXPECT_EQ(text->GetText(), "1234");
}

// The check for a missing parent has to cover builders of different kinds, so a row and a text
// line are both tried with an empty reference.
TEST_F(CanvasConstructorTest, MissingParentIsAnArgumentError) {
    Ref<RectTransform> none;
    EXPECT_THROW(CanvasConstructor::AddHorizontal(none), engine::ArgumentNullException);
    EXPECT_THROW(CanvasConstructor::AddText("x", none, 10, 0), engine::ArgumentNullException);
}

TEST_F(CanvasConstructorTest, DestroyingTheRootRemovesEverythingBuilt) {
    CanvasConstructor page("Page", canvas);
    auto button = CanvasConstructor::AddButton(page.baseTran, "A", nullptr);
    auto toggle = CanvasConstructor::AddToggle(page.baseTran, "B", true, nullptr);
    engine::Destroy(*page.baseObject);
    // Destruction is completed during the frame. After it the references to the children read as
    // empty, though nothing has reset them here.
    Step();
    EXPECT_FALSE(button);
    EXPECT_FALSE(toggle);
    // The parent canvas is not part of the page, so it has to outlive it.
    EXPECT_TRUE(canvas);
}

}  // namespace
