// Canvases stack by sorting layer, sorting order, then creation: the canvas
// drawn on top is also the one that gets the tap.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/screenshot.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/texture.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::Color;
using Strings = std::vector<std::string>;

// Builds three canvases from a table row, puts an equal coloured square at the centre of each, and
// checks that three views of their order agree: the hit list, the pixel on the screen and the
// image that receives a tap. Canvases are created in row order, because creation order breaks
// ties. Sorting layers, the event system and the camera are set up first, and one frame is run
// before anything is checked.
struct CanvasSpec {
    const char* layer;
    int order;
    // Must be lower than the canvas's own index, since the parent is looked up among those already
    // built. -1 makes a root canvas.
    int parent = -1;  // index of the canvas it is nested in
    bool overrideSorting = false;
    bool camera = false;  // screen-space camera instead of overlay
};

struct OrderCase {
    const char* name;
    CanvasSpec canvases[3];  // images "Red", "Green", "Blue", created in this order
    Strings hits;            // topmost first
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class CanvasOrder : public UiTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(CanvasOrder, TopmostDrawnCanvasTakesTheTap) {
    const OrderCase& c = GetParam();
    // "Front" has the lower id but comes last in the table, so it draws last.
    engine::SortingLayers::Set({{"Default", 0}, {"Back", 7}, {"Front", 3}});
    MakeEventSystem();
    auto camObject = SceneObject::Create("Camera");
    camObject->GetTransform().SetPosition({0, 0, -10});
    auto cam = camObject->AddComponent<engine::Camera>();
    // Black is none of the three image colours, so a square that fails to draw cannot pass the
    // pixel check.
    cam->SetBackgroundColor(Color::Black());

    const char* names[] = {"Red", "Green", "Blue"};
    const Color colors[] = {Color::Red(), Color::Green(), Color::Blue()};
    std::vector<Ref<SceneObject>> canvases;
    for (int i = 0; i < 3; ++i) {
        const CanvasSpec& spec = c.canvases[i];
        auto o = SceneObject::Create(std::string(names[i]) + "Canvas");
        auto rt = o->AddComponent<engine::RectTransform>();
        if (spec.parent >= 0) {
            rt->SetParent(&canvases[spec.parent]->GetTransform(), false);
            // Anchors from corner to corner with no size delta make the nested canvas fill its
            // parent, so its centre, and the square on it, coincide with the others.
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({1, 1});
            rt->SetSizeDelta({0, 0});
        }
        auto canvas = o->AddComponent<engine::ui::Canvas>();
        canvas->SetSortingLayerName(spec.layer);
        canvas->SetSortingOrder(spec.order);
        canvas->SetOverrideSorting(spec.overrideSorting);
        if (spec.camera) {
            canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceCamera);
            canvas->SetWorldCamera(cam);
        }
        // Only root canvases get a hit test. The nested rows still expect "Blue" among the hits,
        // so the root's hit test has to cover nested canvases as well.
        if (spec.parent < 0) o->AddComponent<engine::ui::GraphicHitTest>();
        engine::ui::CanvasSpace::Update(*canvas);
        // The same 200 x 200 square at the screen centre on every canvas.
        auto image = SceneObject::Create(names[i]);
        auto irt = image->AddComponent<engine::RectTransform>();
        irt->SetParent(&o->GetTransform(), false);
        irt->SetAnchorMin({0.5f, 0.5f});
        irt->SetAnchorMax({0.5f, 0.5f});
        irt->SetSizeDelta({200, 200});
        irt->SetAnchoredPosition({0, 0});
        image->AddComponent<engine::ui::Image>()->SetColor(colors[i]);
        // All three images write to the same list, so a click that reaches a covered image shows
        // up as well.
        image->AddComponent<ClickLog>()->log = events;
        canvases.push_back(o);
    }
    Step();

    const Vector2 centre{640, 360};
    EXPECT_EQ(HitNames(centre), c.hits);
    // Guards the hits[0] lookups below.
    ASSERT_FALSE(c.hits.empty());
    // Turns the expected top name into its index in colors.
    const int top = c.hits[0] == "Red" ? 0 : c.hits[0] == "Green" ? 1 : 2;
    EXPECT_EQ(engine::Screenshot::CaptureScreen()->GetPixel(640, 360), colors[top]);
    test::Input::Tap(centre);
    StepFrames(3);
    // Exactly one click: the canvases underneath must get none.
    EXPECT_EQ(*events, Strings{c.hits[0] + ":click"});
}

// Layers rank Default, Back, Front, and order counts only within a layer: in LayerBeatsOrder, Red
// on Front with 0 beats 9 on Back and 20 on Default. The unknown "Nope" sorts as Default, so order
// 4 beats its 3. In the nested rows Blue lies inside Red: with the override it ranks as Front and
// comes out on top, without it it stays just above Red and below Green on Back. In the last row
// Green, the only overlay, beats even order 99 on Front.
INSTANTIATE_TEST_SUITE_P(
    Table, CanvasOrder,
    ::testing::Values(
        OrderCase{
            "OrderWithinALayer", {{"Default", 0}, {"Default", 5}, {"Default", 2}}, {"Green", "Blue", "Red"}},
        OrderCase{"LayerBeatsOrder", {{"Front", 0}, {"Back", 9}, {"Default", 20}}, {"Red", "Green", "Blue"}},
        OrderCase{
            "TieGoesToTheLaterCanvas", {{"Default", 50}, {"Back", 1}, {"Back", 1}}, {"Blue", "Green", "Red"}},
        OrderCase{"UnknownLayerIsDefault", {{"Nope", 3}, {"Default", 4}, {"", 0}}, {"Green", "Red", "Blue"}},
        OrderCase{"NestedOverrideUsesItsOwnLayer",
                  {{"Default", 0}, {"Back", 1}, {"Front", 0, 0, true}},
                  {"Blue", "Green", "Red"}},
        OrderCase{"NestedWithoutOverrideDrawsWithItsParent",
                  {{"Default", 0}, {"Back", 1}, {"Front", 0, 0, false}},
                  {"Green", "Blue", "Red"}},
        OrderCase{
            "CameraCanvasesByLayer",
            {{"Front", 0, -1, false, true}, {"Back", 9, -1, false, true}, {"Default", 20, -1, false, true}},
            {"Red", "Green", "Blue"}},
        OrderCase{"OverlayOverCameraCanvases",
                  {{"Front", 99, -1, false, true}, {"Back", 0}, {"Default", 0, -1, false, true}},
                  {"Green", "Red", "Blue"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uitest
