// The follow, swipe, initial-fit and bring-into-view cameras.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "game/frame/camera_bring_into_view.h"
#include "game/frame/camera_controller.h"
#include "game/frame/camera_follow.h"
#include "game/frame/camera_initial_position.h"
#include "game/frame/camera_observe.h"
#include "tests/support/engine_test.h"
#include "tests/support/input.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// 1280 x 720 at an orthographic size of 2.25: the view is 8 x 4.5 units, 160 pixels a unit.
class CameraTest : public test::EngineTest {
protected:
    // Stores the new camera in the fixture's `camera`, so At() reports the camera made last. The
    // orthographic size is half the view's height: 2.25 gives 4.5 units over 720 pixels, hence 160
    // pixels a unit.
    Ref<SceneObject> MakeCamera(Vector3 position, float size = 2.25f) {
        Ref<SceneObject> obj = SceneObject::Create("Main Camera");
        obj->SetTag("MainCamera");
        obj->GetTransform().SetPosition(position);
        camera = obj->AddComponent<engine::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(size);
        return obj;
    }
    // A picture of w x h units centred at `at`.
    Ref<engine::SpriteRenderer> Picture(Vector3 at, float w, float h) {
        Ref<SceneObject> back = SceneObject::Create("Background");
        back->GetTransform().SetPosition(at);
        auto renderer = back->AddComponent<engine::SpriteRenderer>();
        // At 100 pixels a unit the placeholder measures w x h units: 20 x 10 becomes 2000 x 1000
        // pixels.
        renderer->SetSprite(engine::Sprite::CreatePlaceholder("Background", static_cast<int>(w * 100),
                                                              static_cast<int>(h * 100), 100));
        return renderer;
    }
    Ref<engine::Transform> Marker(const std::string& name, Vector3 at) {
        Ref<SceneObject> m = SceneObject::Create(name);
        m->GetTransform().SetPosition(at);
        return Ref<engine::Transform>(&m->GetTransform());
    }
    Vector3 At() const { return camera->GetTransform().Position(); }

    Ref<engine::Camera> camera;
};

// ---- follow ----

TEST_F(CameraTest, FollowEasesInsideTheBordersAndStopsOnRequest) {
    auto obj = MakeCamera({0, 1, -10});
    obj->AddComponent<CameraController>();
    auto follow = obj->AddComponent<CameraFollow>();
    EXPECT_EQ(CameraFollow::instance.Get(), follow.Get());
    EXPECT_EQ(follow->Camera(), camera.Get());
    // The hero stands beyond the right border of 20 set below, so the camera's goal is the border
    // limit and not the hero's own x.
    auto hero = Marker("Hero", {30, 5, 0});

    follow->SetTarget(hero.Get()).SetSpeed(7);
    follow->Follow();
    EXPECT_FALSE(follow->IsFollow) << "no borders yet";
    EXPECT_EQ(follow->MoveSpeed, 7);

    follow->SetBordersScreen(Marker("Left", {0, 0, 0}).Get(), Marker("Right", {20, 0, 0}).Get()).Follow();
    ASSERT_TRUE(follow->IsFollow);
    // One long frame of 0.25 s: 16 x 0.25 = 4. The speed of 7 does not enter this figure.
    Step(0.25f);
    EXPECT_NEAR(At().x, 4, 1e-4f) << "a quarter of the way to the border 16 after 0.25 s";
    EXPECT_EQ(At().y, 1) << "y stays";
    // 1.25 s have now passed in all, so the ease is over. With half the view 4 units wide, 16 + 4
    // = 20 is the right border.
    RunFor(1);
    EXPECT_NEAR(At().x, 16, 1e-4f) << "the view's right edge on the right border";
    EXPECT_EQ(At().z, -10);

    follow->StopFollow();
    EXPECT_EQ(follow->_lerpCounter, 0);
    // From here a camera still following would head for x 4, the leftmost centre the borders
    // allow. Staying at 16 shows that StopFollow cuts it off from the target.
    hero->SetPosition({2, 0, 0});
    RunFor(0.5f);
    EXPECT_NEAR(At().x, 16, 1e-4f);
}

TEST_F(CameraTest, FollowWithoutAControllerSaysSoOnceAndStays) {
    auto obj = MakeCamera({0, 0, -10});
    auto follow = obj->AddComponent<CameraFollow>();
    // Target and borders are both set, so the controller is the one thing lacking and the error
    // can't come from a missing border.
    follow->SetTarget(Marker("Hero", {10, 0, 0}).Get())
        .SetBordersScreen(Marker("Left", {0, 0, 0}).Get(), Marker("Right", {20, 0, 0}).Get())
        .Follow();
    StepFrames(3);
    EXPECT_EQ(At().x, 0);
    int errors = 0;
    // Each matching line adds 1. A message repeated per frame would give 3 after the three frames
    // above.
    for (const auto& l : log().Lines()) errors += l.find("has no CameraController") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

// ---- swipe ----

class CameraObserveTest : public CameraTest {
protected:
    // Borders from (-10, -5) to (10, 5); with the offsets of 2 the centre may
    // range over x -4..4 and y -0.75..0.75.
    Ref<CameraObserve> Make(Vector3 position = {0, 0, -10}, float width = 20) {
        auto obj = MakeCamera(position);
        auto observe = obj->AddComponent<CameraObserve>();
        observe->Borders = Picture({0, 0, 0}, width, 10);
        observe->OnStartSwipe.Add(engine::Action<>(engine::ActionKey(nullptr, "start"), [this] { ++started; }));
        observe->OnCompleteSwipe.Add(engine::Action<>(engine::ActionKey(nullptr, "done"), [this] { ++completed; }));
        return observe;
    }
    // Press at `from`, move toward `to` and release there `frames` frames later.
    void Swipe(Vector2 from, Vector2 to, int frames) {
        test::Input::Press(from);
        Step();
        for (int i = 1; i < frames; ++i) {
            test::Input::MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            Step();
        }
        test::Input::Release(to);
        Step();
    }
    static void ExpectNear(Vector3 a, Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
    // `completed` also counts the completion that comes with the first frame, so tests either
    // include it in the expected number or reset the counter after their first Step.
    int started = 0, completed = 0;
};

TEST_F(CameraObserveTest, FirstFrameCompletesOnceAndPlacesTheCameraInside) {
    // The start breaks all three coordinates: x 9 is cut to 4, y 3 to 0.75, and z 0 is replaced by
    // -10. The completion comes without any start before it.
    auto observe = Make({9, 3, 0});
    Step();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(started, 0);
    ExpectNear(Vector3(observe->MinBorders()), {-4, -0.75f, 0});
    ExpectNear(Vector3(observe->MaxBorders()), {4, 0.75f, 0});
    ExpectNear(At(), {4, 0.75f, -10});
    StepFrames(3);
    EXPECT_EQ(completed, 1);
}

TEST_F(CameraObserveTest, DragKeepsThePressedPointUnderTheFingerUpToTheBorder) {
    auto observe = Make();
    Step();
    test::Input::Press({640, 360});
    Step();
    EXPECT_EQ(started, 1);
    // The finger moves 160 pixels left and 60 down, so the camera moves the opposite way by 160 /
    // 160 = 1 and 60 / 160 = 0.375 units.
    test::Input::MoveTo({480, 300});
    Step();
    EXPECT_TRUE(observe->IsScrollingNow);
    EXPECT_NEAR(At().x, 1, 1e-4f);
    EXPECT_NEAR(At().y, 0.375f, 1e-4f);
    // Measured from the press this is 640 pixels, or 4 units, just the limit in x, and 360 pixels,
    // or 2.25 units, in y, which is cut to 0.75.
    test::Input::MoveTo({0, 0});
    Step();
    EXPECT_NEAR(At().x, 4, 1e-4f) << "held at the border";
    EXPECT_NEAR(At().y, 0.75f, 1e-4f);
    // Holding still for half a second makes the swipe too slow to glide. The count of 2 below is
    // the first frame's completion plus this release.
    RunFor(0.5f);
    test::Input::Release();
    Step();
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(observe->IsScrollingNow);
    EXPECT_EQ(observe->Acceleration(), 0) << "a slow swipe gives no glide";
}

// Speed and length must both qualify. 100 of 1280 pixels is about 0.08 of the width, under a
// tenth, and 18 frames are 0.3 s, over the limit of 0.25 s.
TEST_F(CameraObserveTest, OnlyAQuickLongSwipeGlides) {
    struct Case {
        const char* name;
        Vector2 to;
        int frames;
        float acceleration;
    };
    // From (800, 360): 320 pixels are a quarter of the screen.
    for (const Case& k : {Case{"quarter screen in 0.1 s", {480, 360}, 6, 5},
                          Case{"shorter than a tenth of the view", {700, 360}, 6, 0},
                          Case{"slower than 0.25 s", {480, 360}, 18, 0}}) {
        auto observe = Make();
        Step();
        Swipe({800, 360}, k.to, k.frames);
        EXPECT_NEAR(observe->Acceleration(), k.acceleration, 0.05f) << k.name;
        // Taken after the release frame, so that the comparison two frames later sees the glide
        // alone and not the drag.
        const float released = At().x;
        StepFrames(2);
        if (k.acceleration > 0)
            EXPECT_GT(At().x, released) << k.name << ": glides on in the swipe's direction";
        else
            EXPECT_EQ(At().x, released) << k.name;
        // The old camera has to be gone before the next case makes its own, or two swipe
        // components would answer the same input.
        engine::Destroy(observe->GetSceneObject());
        Step();
    }
}

TEST_F(CameraObserveTest, InertiaDecaysToRest) {
    // Starting at -3 leaves room: the drag ends near -1 and the glide near -0.6, far from the
    // border at 4, so it is the decay that stops the camera and not the clamp.
    auto observe = Make({-3, 0, -10});
    Step();
    Swipe({800, 360}, {480, 360}, 6);
    std::vector<float> xs;
    for (int i = 0; i < 20; ++i) {
        xs.push_back(At().x);
        Step();
    }
    // Only the early samples must rise. At a factor of 0.8 a frame, 5 falls to about 0.27 after 13
    // frames and to about 0.18 after 15, so the later ones may already be at rest.
    for (size_t i = 1; i < 14; ++i) EXPECT_GT(xs[i], xs[i - 1]) << i;
    EXPECT_LE(observe->Acceleration(), 0.2f);
    const float rest = At().x;
    StepFrames(10);
    // Exact equality: the glide must end outright, not creep on by ever smaller amounts.
    EXPECT_EQ(At().x, rest);
    // 5 x (1 + 0.8 + 0.8^2 ...) / 60 is about 0.4 units of glide after the 2 units dragged.
    EXPECT_NEAR(rest, -3 + 2 + 0.39f, 0.05f);
}

TEST_F(CameraObserveTest, APressOnTheInterfaceNeitherStartsNorMoves) {
    auto observe = Make();
    Ref<SceneObject> es = SceneObject::Create("EventSystem");
    es->AddComponent<engine::ui::EventSystem>();
    Ref<SceneObject> canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    auto space = canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<engine::ui::GraphicHitTest>();
    engine::ui::CanvasSpace::Update(*space);
    Ref<SceneObject> panel = SceneObject::Create("Panel");
    auto rect = panel->AddComponent<engine::RectTransform>();
    rect->SetParent(&canvas->GetTransform(), false);
    // With both anchors on one point the size delta is the panel's full size, so it covers the
    // whole 1280 x 720 screen and any press lands on it.
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetSizeDelta({1280, 720});
    rect->SetPosition({640, 360, 0});
    panel->AddComponent<engine::ui::Image>();
    Step();
    completed = 0;
    test::Input::Press({640, 360});
    Step();
    // On an open screen this drag of 320 pixels would move the camera 2 units.
    test::Input::MoveTo({320, 360});
    Step();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(At().x, 0);
    EXPECT_FALSE(observe->IsScrollingNow);
}

TEST_F(CameraObserveTest, ScriptSteeringClampsAndANewPressEndsIt) {
    auto observe = Make();
    Step();
    auto goal = Marker("Goal", {10, 0, 0});
    // The delta is added to the target's position: 10 - 1 = 9 across, which the limit cuts to 4,
    // and 0 + 0.5 up, which is inside 0.75.
    observe->SetTarget(goal.Get(), 2).SetScriptMoveDelta(-1, 0.5f);
    ASSERT_TRUE(observe->isCameraInMoveByScript);
    RunFor(6);
    EXPECT_NEAR(At().x, 4, 1e-3f) << "9 held at the border";
    EXPECT_NEAR(At().y, 0.5f, 1e-3f);

    // Sends the steering the other way, so the camera is in motion when the press comes and a
    // steering that went on would show.
    goal->SetPosition({-10, 0, 0});
    Step();
    const float steered = At().x;
    EXPECT_LT(steered, 4);
    test::Input::Press({640, 360});
    Step();
    EXPECT_FALSE(observe->isCameraInMoveByScript);
    const float pressed = At().x;
    StepFrames(5);
    EXPECT_EQ(At().x, pressed);
}

TEST_F(CameraObserveTest, MoveToTargetEndsTheSwipeAndDisables) {
    auto observe = Make();
    Step();
    completed = 0;
    observe->SetScriptMoveDelta(1, 0);
    // Completion is reported within the call, before any frame. The move then runs on although the
    // component is disabled. Of the goal, x -20 is cut to -4 and z 3 is ignored.
    observe->MoveToTarget({-20, 0.5f, 3}, 0.5f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(observe->Enabled());
    RunFor(0.6f);
    ExpectNear(At(), {-4, 0.5f, -10});
    observe->EnableDisable(true);
    EXPECT_TRUE(observe->Enabled());
}

TEST_F(CameraObserveTest, ABackgroundNarrowerThanTheViewKeepsTheCameraOnItsMiddle) {
    // 6 units wide against an 8-unit view: the allowed range is empty.
    auto observe = Make({1, 0, -10}, 6);
    // Moved before the first Step, which places the camera. The picture spans -1..5, so the lower
    // limit, -1 + 4 + 2 = 5, lies above the upper one, 5 - 4 - 2 = -1. Their middle is 2.
    observe->Borders->GetTransform().SetPosition({2, 0, 0});
    Step();
    EXPECT_NEAR(At().x, 2, 1e-4f);
    Swipe({800, 360}, {480, 360}, 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(At().x, 2, 1e-4f) << i;
        Step();
    }
}

// ---- initial fit ----

TEST_F(CameraTest, InitialFitMovesTheViewInsideTheBackgroundAndTellsTheScene) {
    struct Case {
        float cameraX;
        bool fit;
        float expected;
    };
    // The background spans x 0..20; the view is 8 wide.
    for (const Case& k : {Case{18, true, 16}, Case{1, true, 4}, Case{10, true, 10}, Case{18, false, 18}}) {
        auto obj = MakeCamera({k.cameraX, 0, -10});
        auto fit = obj->AddComponent<CameraInitialPosition>();
        fit->m_BackgroundSprite = Picture({10, 0, 0}, 20, 10);
        fit->m_FitInBackground = k.fit;
        int told = 0;
        fit->m_OnCameraPositionSet.AddListener(engine::Action<>(engine::ActionKey(nullptr, "set"), [&] { ++told; }));
        Step();
        EXPECT_NEAR(At().x, k.expected, 1e-4f) << k.cameraX << " fit " << k.fit;
        EXPECT_EQ(told, 1);
        engine::Destroy(*obj);
        engine::Destroy(fit->m_BackgroundSprite->GetSceneObject());
        Step();
    }
}

// ---- bring into view ----

TEST_F(CameraTest, ATargetOutsideTheStartViewEndsOneUnitInsideItsEdge) {
    struct Case {
        float targetX;
        float expected;
    };
    // The start view spans x -4..4.
    for (const Case& k : {Case{-7, -4}, Case{9, 6}, Case{2, 0}}) {
        auto obj = MakeCamera({0, 0, -10});
        auto aspect = obj->AddComponent<AspectCameraController>();
        Step();
        EXPECT_EQ(AspectCameraController::aspectCamera.Get(), aspect.Get());
        auto goal = Marker("Goal", {k.targetX, 0, 0});
        AspectCameraController::SetTarget(goal.Get());
        EXPECT_EQ(aspect->m_currentTarget.Get(), goal.Get());
        // The slide takes longer than 1 s and is over by 1.3 s. The case that stays at 0 is left
        // out of the check in between.
        RunFor(1);
        if (k.expected != 0) EXPECT_NE(At().x, k.expected) << "still sliding at 1 s";
        RunFor(0.3f);
        EXPECT_NEAR(At().x, k.expected, 1e-4f) << k.targetX;
        // The controller is reached through a static, so the old one is removed before the next
        // case puts its own there.
        engine::Destroy(*obj);
        engine::Destroy(goal->GetSceneObject());
        Step();
    }
}

}  // namespace
