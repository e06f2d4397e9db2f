// Collider pointer callbacks through the main camera, and camera-space canvases.
#include <gtest/gtest.h>

#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/screenshot.h"
#include "engine/render/texture.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

class ColliderLog : public engine::Behaviour {
public:
    // Has to be set before the first callback, as Add uses it unchecked; Box does this right after
    // adding the component.
    std::shared_ptr<Strings> log;
    // Off by default, so expected lists need not count the over callbacks.
    bool logOver = false;
    void Add(const char* what) { log->push_back(GetSceneObject().Name() + ":" + what); }
    void OnColliderPointerDown() override { Add("down"); }
    void OnColliderPointerUp() override { Add("up"); }
    void OnColliderPointerUpAsButton() override { Add("upAsButton"); }
    void OnColliderPointerEnter() override { Add("enter"); }
    void OnColliderPointerExit() override { Add("exit"); }
    void OnColliderPointerOver() override {
        if (logOver) Add("over");
    }
    void OnColliderPointerDrag() override { Add("drag"); }
};

class WorldPointerTest : public UiTest {
protected:
    Ref<engine::Camera> camera;
    // The base set-up runs first, since objects are created after it. The camera sits at z -10 and
    // looks towards larger z, so a smaller z is nearer to it.
    void SetUp() override {
        UiTest::SetUp();
        auto cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<engine::Camera>();  // size 5: 720 px are 10 units
    }
    // A 1 x 1 collider that logs into the shared list; at 72 px per unit it covers 72 x 72 px.
    Ref<SceneObject> Box(const std::string& name, engine::Vector3 at) {
        auto o = SceneObject::Create(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<engine::physics2d::BoxCollider>()->SetSize({1, 1});
        auto l = o->AddComponent<ColliderLog>();
        l->log = events;
        return o;
    }
};

// Front at z -1 is nearer to the camera than Back at z 1 and takes all the callbacks; Back does
// not even get an enter. The button callback comes after the plain up.
TEST_F(WorldPointerTest, TopColliderGetsDownUpAndUpAsButton) {
    Box("Back", {0, 0, 1});
    Box("Front", {0, 0, -1});
    Step();
    ASSERT_TRUE(test::Input::TapWorld({0, 0}));
    StepFrames(3);
    EXPECT_EQ(*events, (Strings{"Front:enter", "Front:down", "Front:up", "Front:upAsButton"}));
}

TEST_F(WorldPointerTest, ReleaseElsewhereIsNoButtonAndDragFollowsDown) {
    Box("A", {0, 0, 0});
    Step();
    test::Input::Press(Vector2(camera->WorldToScreenPoint({0, 0, 0})));
    // 3 units are 216 px, well past the box's edge at 0.5. The pointer leaves A, yet drag and up
    // still go to A because it took the press; upAsButton is missing since the release is
    // elsewhere.
    test::Input::MoveTo(Vector2(camera->WorldToScreenPoint({3, 0, 0})));
    test::Input::Release();
    StepFrames(4);
    EXPECT_EQ(*events, (Strings{"A:enter", "A:down", "A:exit", "A:drag", "A:up"}));
}

// The blocker covers the whole screen and has no logger, so an empty list means that the box
// behind it got nothing, not even enter.
TEST_F(WorldPointerTest, UiInFrontTakesThePointer) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    MakeImage(canvas, "Blocker", {0, 0, 1280, 720});
    Box("A", {0, 0, 0});
    Step();
    test::Input::TapWorld({0, 0});
    StepFrames(3);
    EXPECT_TRUE(events->empty());
}

TEST_F(WorldPointerTest, CameraCanvasSharesWorldUnitsWithSprites) {
    MakeEventSystem();
    auto o = SceneObject::Create("CameraCanvas");
    o->AddComponent<engine::RectTransform>();
    auto canvas = o->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    o->AddComponent<engine::ui::GraphicHitTest>();
    // Places the canvas without a Step, so the checks below can read its transform at once.
    engine::ui::CanvasSpace::Update(*canvas);
    // One canvas unit = 10 / 720 world units; the plane is 100 in front of the camera.
    EXPECT_NEAR(o->GetTransform().LossyScale().x, 10.0f / 720.0f, 1e-6f);
    // The camera is at z -10, so the plane is at -10 + 100.
    EXPECT_NEAR(o->GetTransform().Position().z, 90, 1e-4f);

    auto img = SceneObject::Create("Img");
    auto rt = img->AddComponent<engine::RectTransform>();
    rt->SetParent(&o->GetTransform(), false);
    rt->SetAnchoredPosition({72, 0});  // 72 canvas units right of the centre = 1 world unit
    rt->SetSizeDelta({20, 20});
    img->AddComponent<engine::ui::Image>();
    EXPECT_NEAR(rt->Position().x, 1, 1e-4f);
    // The image is 20 px wide around x 712, so it covers 702..722 and leaves the screen centre
    // free.
    EXPECT_EQ(HitNames({640 + 72, 360}), (Strings{"Img"}));
    EXPECT_TRUE(HitNames({640, 360}).empty());
}

// With a camera on part of the screen, hits still land where the elements are drawn.
TEST_F(WorldPointerTest, CameraCanvasHitsWhereItIsDrawn) {
    MakeEventSystem();
    // The upper half of the screen, 1280 x 360 px, so canvas centre and screen centre differ.
    camera->SetRect({0, 0.5f, 1, 0.5f});
    // Black, so that pure red pixels come from the image alone.
    camera->SetBackgroundColor(engine::Color::Black());
    auto o = SceneObject::Create("CameraCanvas");
    o->AddComponent<engine::RectTransform>();
    auto canvas = o->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    o->AddComponent<engine::ui::GraphicHitTest>();
    // The rect given here is only a start; the anchored position and size below replace it.
    auto img = MakeRect(o, "Img", {0, 0, 10, 10});
    auto& rt = *img->GetComponent<engine::RectTransform>();
    // Counted from the centre of the camera's part of the screen, so x is 640 + 100 = 740.
    rt.SetAnchoredPosition({100, 50});
    rt.SetSizeDelta({20, 20});
    img->AddComponent<engine::ui::Image>()->SetColor(engine::Color::Red());
    Step();
    auto shot = engine::Screenshot::CaptureScreen();
    // The drawn square, found on the screen image.
    float sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < shot->Height(); ++y)
        for (int x = 0; x < shot->Width(); ++x)
            if (shot->GetPixel(x, y) == engine::Color::Red()) sx += x + 0.5f, sy += y + 0.5f, ++n;
    // 20 x 20 pixels: one canvas unit is still one pixel. Stopping here also keeps a count of 0
    // out of the division below.
    ASSERT_EQ(n, 400);
    const Vector2 centre{sx / n, sy / n};
    EXPECT_EQ(HitNames(centre), (Strings{"Img"}));
    // 12 px to the right is past the half width of 10.
    EXPECT_TRUE(HitNames(centre + Vector2{12, 0}).empty());
    // The canvas's own conversion to screen space has to agree with the drawn position.
    EXPECT_NEAR(engine::ui::CanvasSpace::WorldToScreen(*canvas, rt.Position()).x, centre.x, 1e-3f);
}

}  // namespace
}  // namespace uitest
