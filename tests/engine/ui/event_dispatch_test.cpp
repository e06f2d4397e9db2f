// Hit-test order, dispatch to the nearest carrier, drag threshold, hover.
#include <gtest/gtest.h>

#include "engine/ui/mask.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

// A canvas with a higher sorting order comes first; within one canvas a later sibling lies above
// an earlier one, and a child above its parent. Three more images cover the same area and must
// stay out of the lists, each for its own reason: no hit tester on the canvas, raycast target off,
// and a parent group that does not block raycasts.
TEST_F(UiTest, HitsAreTopmostFirstAcrossCanvasesAndSiblings) {
    MakeEventSystem();
    auto low = MakeCanvas("Low", 0);
    auto high = MakeCanvas("High", 5);
    // Order 9 would put this canvas above the other two, so its image would head the lists if it
    // were tested at all.
    auto noHit = MakeCanvas("NoHitTest", 9, false);
    MakeImage(low, "LowBack", {0, 0, 400, 400});
    auto front = MakeImage(low, "LowFront", {100, 100, 100, 100});
    MakeImage(front, "LowFrontChild", {120, 120, 20, 20});
    MakeImage(high, "HighImage", {0, 0, 150, 150});
    MakeImage(noHit, "Invisible", {0, 0, 400, 400});
    auto off = MakeImage(high, "NotATarget", {0, 0, 400, 400});
    off->GetComponent<engine::ui::Image>()->SetRaycastTarget(false);
    auto grouped = MakeRect(high, "Group", {0, 0, 400, 400});
    grouped->AddComponent<engine::ui::CanvasGroup>()->SetBlocksRaycasts(false);
    MakeImage(grouped, "InBlockedGroup", {0, 0, 400, 400});
    Step();

    // (180,180) is past the 150 edge of HighImage and the 140 edge of LowFrontChild, (300,300) is
    // also past the 200 edge of LowFront, and (900,600) lies outside all rects.
    struct Case {
        Vector2 point;
        Strings expected;
    } cases[] = {
        {{125, 125}, {"HighImage", "LowFrontChild", "LowFront", "LowBack"}},
        {{180, 180}, {"LowFront", "LowBack"}},
        {{300, 300}, {"LowBack"}},
        {{900, 600}, {}},
    };
    for (auto& c : cases) EXPECT_EQ(HitNames(c.point), c.expected) << c.point.x << "," << c.point.y;

    // Sibling order decides within a canvas: moving the front image first puts it beneath.
    front->GetTransform().SetAsFirstSibling();
    // There was no Step since the reorder, so the hit test has to pick up the new order by itself.
    EXPECT_EQ(HitNames({180, 180}), (Strings{"LowBack", "LowFront"}));
}

// The hit test keeps what it learnt about the scene between calls; moves,
// re-parenting, group switches and removals inside one frame must still show.
TEST_F(UiTest, HitTestSeesChangesWithoutAFrameStep) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto clip = MakeRect(canvas, "Clip", {0, 0, 200, 200});
    clip->AddComponent<engine::ui::RectMask>();
    auto group = clip->AddComponent<engine::ui::CanvasGroup>();
    auto img = MakeImage(canvas, "Img", {300, 300, 100, 100});
    Step();
    EXPECT_EQ(HitNames({350, 350}), (Strings{"Img"}));

    // The position is that of the rect's centre, so 180 gives 180 - 50 to 180 + 50. The old place
    // must stop answering as well as the new one start.
    img->GetTransform().SetPosition({180, 180, 0});  // now 130..230 on both axes
    EXPECT_TRUE(HitNames({350, 350}).empty());
    EXPECT_EQ(HitNames({220, 150}), (Strings{"Img"}));

    // Under the clip, the part outside its rect (0..200) takes no hits.
    img->GetTransform().SetParent(&clip->GetTransform(), true);
    // Re-parenting kept the world position, so the image still spans 130..230: 190 is inside both
    // image and clip, 220 inside the image alone.
    EXPECT_EQ(HitNames({190, 150}), (Strings{"Img"}));
    EXPECT_TRUE(HitNames({220, 150}).empty());

    group->SetBlocksRaycasts(false);
    EXPECT_TRUE(HitNames({190, 150}).empty());
    // DestroyImmediate, because Destroy would defer the removal. With the group gone its switch no
    // longer hides the image.
    engine::DestroyImmediate(*group);
    EXPECT_EQ(HitNames({190, 150}), (Strings{"Img"}));
    img->GetTransform().SetLocalScale({0.5f, 0.5f, 1});  // 155..205
    // 150 was inside 130..230 before the scaling and is now just outside; 160 is inside both.
    EXPECT_TRUE(HitNames({150, 150}).empty());
    EXPECT_EQ(HitNames({160, 160}), (Strings{"Img"}));
}

// A panel shrunk to nothing (a pop-in before it grows) covers no point, nor do its children.
TEST_F(UiTest, AnythingScaledToNothingTakesNoHits) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto panel = MakeImage(canvas, "Panel", {500, 300, 200, 160});
    auto inner = MakeImage(panel, "Inner", {500, 300, 200, 160});
    Step();
    EXPECT_EQ(HitNames({600, 380}), (Strings{"Inner", "Panel"}));
    // Zero on x or y is enough: the rect collapses to a line or a point through its centre. The
    // first probe is that centre, (600,380), which still lies on the collapsed shape; the others
    // check that a transform without an inverse does not map stray points into the rect.
    for (engine::Vector3 scale : {engine::Vector3{0, 0, 0}, engine::Vector3{0, 1, 1}, engine::Vector3{1, 0, 1}}) {
        panel->GetTransform().SetLocalScale(scale);
        for (Vector2 p : {Vector2{600, 380}, Vector2{0, 0}, Vector2{640, 360}, Vector2{1000, 700}})
            EXPECT_TRUE(HitNames(p).empty()) << p.x << "," << p.y;
    }
    panel->GetTransform().SetLocalScale({1, 1, 0});  // flat on z still covers its rect
    EXPECT_EQ(HitNames({600, 380}), (Strings{"Inner", "Panel"}));
}

TEST_F(UiTest, NoEventSystemMeansNoHitsAndNoEvents) {
    auto es = MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto img = MakeImage(canvas, "Img", {0, 0, 100, 100});
    Log(img);
    Step();
    // A disabled system is no longer current. HitNames reads through Current(), so it cannot be
    // used from here on; the empty event log shows that nothing was dispatched.
    es->SetEnabled(false);
    EXPECT_FALSE(engine::ui::EventSystem::Current());
    test::Input::Tap({50, 50});
    StepFrames(3);
    EXPECT_TRUE(events->empty());
}

// Tap targets and who gets the click.
struct BubbleCase {
    const char* name;
    // "Label" and "Text" pick a point on that element; other strings tap the bare background.
    const char* tapOn;
    bool buttonInteractable;
    // The expected log in order; empty means that no handler ran.
    Strings clicks;
};

class Bubbling : public UiTest, public ::testing::WithParamInterface<BubbleCase> {};

// The click climbs from the topmost object under the pointer through its parents to the first one
// that can take a click, and stops there. Label leads to Button, so Dim stays silent; above the
// plain text, Panel has no handler, so the click reaches Dim.
TEST_P(Bubbling, ClickGoesToNearestCarrierOnly) {
    const BubbleCase& c = GetParam();
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    // Dimmed background with a click handler; a panel; a button with a label; plain text.
    auto dim = MakeImage(canvas, "Dim", {0, 0, 1280, 720});
    dim->AddComponent<ClickLog>()->log = events;
    auto panel = MakeImage(dim, "Panel", {200, 200, 600, 300});
    auto button = MakeImage(panel, "Button", {250, 250, 200, 80});
    auto b = button->AddComponent<engine::ui::Button>();
    // A button that is not interactable still counts as the carrier: it takes the click without
    // running onClick, and nothing travels on to Dim.
    b->SetInteractable(c.buttonInteractable);
    b->OnClick().AddListener(engine::Action<>(engine::ActionKey{nullptr, "button"},
                                              [log = events] { log->push_back("Button:onClick"); }));
    auto label = MakeRect(button, "Label", {260, 260, 100, 40});
    label->AddComponent<engine::ui::Text>()->SetText("OK");
    auto text = MakeRect(panel, "Text", {500, 400, 200, 50});
    text->AddComponent<engine::ui::Text>()->SetText("plain");
    Step();

    // Wrapped in std::string so that the text is compared, not the pointers. (280,280) is in the
    // label and (550,420) in the text, clear of the button; (1000,600) is beyond the panel, which
    // ends at x 800 and y 500.
    Vector2 at = std::string(c.tapOn) == "Label"  ? Vector2{280, 280}
                 : std::string(c.tapOn) == "Text" ? Vector2{550, 420}
                                                  : Vector2{1000, 600};
    test::Input::Tap(at);
    StepFrames(3);
    EXPECT_EQ(*events, c.clicks);
}

// The last argument names the cases; gtest needs these names unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, Bubbling,
                         ::testing::Values(BubbleCase{"LabelToButton", "Label", true, {"Button:onClick"}},
                                           BubbleCase{"NonInteractableSwallows", "Label", false, {}},
                                           BubbleCase{"PlainTextBubbles", "Text", true, {"Dim:click"}},
                                           BubbleCase{"Background", "Background", true, {"Dim:click"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, DragBeyondThresholdCancelsTheClick) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto item = MakeImage(canvas, "Item", {100, 100, 300, 300});
    Log(item);
    Step();

    // The pointer ends 8 px from the press, which is within the threshold, so the release still
    // counts as a click.
    test::Input::Drag({{200, 200}, {205, 200}, {208, 200}});
    StepFrames(4);
    EXPECT_EQ(*events, (Strings{"Item:enter", "Item:down", "Item:up", "Item:click"}));

    events->clear();
    test::Input::Drag({{200, 200}, {215, 200}, {230, 200}});
    StepFrames(4);
    // 30 px of travel makes it a drag: the release gives up and then enddrag, but no click. There
    // is no enter either, as the pointer has stayed over Item since the first gesture.
    EXPECT_EQ(*events,
              (Strings{"Item:down", "Item:begindrag", "Item:drag", "Item:drag", "Item:up", "Item:enddrag"}));
}

// A click needs press and release to resolve to the same carrier, so neither A nor B gets one
// here.
TEST_F(UiTest, ReleaseOverAnotherCarrierIsNoClick) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto a = MakeImage(canvas, "A", {0, 0, 100, 100});
    auto b = MakeImage(canvas, "B", {200, 0, 100, 100});
    a->AddComponent<ClickLog>()->log = events;
    b->AddComponent<ClickLog>()->log = events;
    Step();
    test::Input::Press({50, 50});
    test::Input::Release({250, 50});
    StepFrames(3);
    EXPECT_TRUE(events->empty());
}

TEST_F(UiTest, HoverFollowsTheMouseAndTouchesHoverOnlyWhilePressed) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto item = MakeImage(canvas, "Item", {100, 100, 100, 100});
    Log(item);
    Step();
    test::Input::MoveTo({150, 150});
    // Still inside Item (100..200), so this move must not log a second enter.
    test::Input::MoveTo({160, 150});
    test::Input::MoveTo({500, 500});
    StepFrames(4);
    EXPECT_EQ(*events, (Strings{"Item:enter", "Item:exit"}));

    events->clear();
    // A lifted finger points nowhere, so the hover ends by itself after the click, with no move
    // away.
    test::Input::Touch(1, engine::TouchPhase::Began, {150, 150});
    test::Input::Touch(1, engine::TouchPhase::Ended, {150, 150});
    StepFrames(3);
    EXPECT_EQ(*events, (Strings{"Item:enter", "Item:down", "Item:up", "Item:click", "Item:exit"}));
}

TEST_F(UiTest, EventsForDestroyedObjectsAreDropped) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto item = MakeImage(canvas, "Item", {0, 0, 100, 100});
    Log(item);
    Step();
    test::Input::Press({50, 50});
    // The press has to be delivered before the Destroy, or enter and down would be missing too.
    // The release then finds its target gone and logs neither up nor click.
    Step();
    engine::Destroy(*item);
    test::Input::Release({50, 50});
    StepFrames(2);
    EXPECT_EQ(*events, (Strings{"Item:enter", "Item:down"}));

    // Pending destruction: no longer hit in the frame of the Destroy call.
    auto other = MakeImage(canvas, "Other", {0, 0, 100, 100});
    Log(other);
    Step();
    engine::Destroy(*other);
    EXPECT_TRUE(HitNames({50, 50}).empty());
}

TEST_F(UiTest, SubmitRunsTheButtonAndOnlyCurrentSystemDispatches) {
    auto first = MakeEventSystem();
    auto second = MakeEventSystem();
    // Of two enabled systems, the one made last is current.
    EXPECT_EQ(engine::ui::EventSystem::Current(), second);
    auto canvas = MakeCanvas("Canvas");
    auto button = MakeImage(canvas, "Button", {0, 0, 100, 100});
    int clicks = 0;
    button->AddComponent<engine::ui::Button>()->OnClick().AddListener(
        engine::Action<>(engine::ActionKey{nullptr, "count"}, [&clicks] { ++clicks; }));
    Step();
    // Submit runs the click without a pointer and before it returns, so the count is checked with
    // no Step.
    second->Submit(*button);
    EXPECT_EQ(clicks, 1);
    test::Input::Tap({50, 50});
    StepFrames(3);
    EXPECT_EQ(clicks, 2);  // one dispatch per tap although two systems exist
    // Deactivating the object withdraws its system, and the earlier one takes over again.
    second->GetSceneObject().SetActive(false);
    EXPECT_EQ(engine::ui::EventSystem::Current(), first);
}

TEST_F(UiTest, PointerOverUI) {
    auto es = MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    MakeImage(canvas, "Img", {0, 0, 100, 100});
    test::Input::MoveTo({50, 50});
    // The move is played during the Step, so each answer is asked for after one.
    Step();
    EXPECT_TRUE(es->IsPointerOverUI());
    test::Input::MoveTo({500, 500});
    Step();
    EXPECT_FALSE(es->IsPointerOverUI());
}

}  // namespace
}  // namespace uitest
