/*
 * Checks cameras from coordinate conversion to finished frames. Tests that draw set up a scene,
 * step the engine and then read either the camera's own target or the composed screen. Small
 * behaviours hook into Update and OnPostRender to observe or capture a frame from inside it.
 * Several checks rest on frame counters, so the number of steps between two readings is part of
 * what they test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/render/screen.h"
#include "engine/render/screenshot.h"
#include "engine/render/software_renderer.h"
#include "tests/engine/render/scene_pieces.h"
#include "tests/support/engine_test.h"

using namespace engine;
using rendertest::MakeCamera;
using rendertest::MakeSprite;

namespace {

class CameraTest : public test::EngineTest {};

// The tolerance absorbs float rounding in the conversions, and the label tells which table row
// failed.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// Screen 1280 x 720, size 5: a pixel is 10 / 720 units.
TEST_F(CameraTest, ConversionsFollowTheOrthographicFormula) {
    auto o = SceneObject::Create("Cam");
    o->GetTransform().SetPosition({1, 2, -10});
    auto cam = o->AddComponent<Camera>();
    struct Case {
        const char* what;
        Rect viewport;
        Vector3 screen;
        Vector3 world;
    };
    // Size 5 is half the view height, so the half width is 5 * 1280 / 720, about 8.89 units.
    const float aspect = 1280.0f / 720.0f;
    // The z of a screen point is the distance in front of the camera: with the camera at z = -10,
    // a screen z of 10 lands on world z 0 and a screen z of 0 on -10. In the right-half rows the
    // viewport starts at pixel 640, so its middle is 640 + 320 = 960, and its half width shrinks
    // to 5 * 640 / 720, about 4.44 units.
    const Case cases[] = {
        {"centre", Rect(0, 0, 1, 1), {640, 360, 10}, {1, 2, 0}},
        {"bottom-left corner", Rect(0, 0, 1, 1), {0, 0, 10}, {1 - 5 * aspect, -3, 0}},
        {"top-right corner", Rect(0, 0, 1, 1), {1280, 720, 0}, {1 + 5 * aspect, 7, -10}},
        {"right half viewport", Rect(0.5f, 0, 0.5f, 1), {960, 360, 10}, {1, 2, 0}},
        {"right half viewport edge",
         Rect(0.5f, 0, 0.5f, 1),
         {1280, 0, 10},
         {1 + 5 * (640.0f / 720.0f), -3, 0}},
    };
    for (const Case& c : cases) {
        cam->SetRect(c.viewport);
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, c.what);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, c.what);
        // The viewport point isn't in the table; it is derived from the screen point and then has
        // to agree with the other conversions in both directions.
        const Vector3 vp = cam->ScreenToViewportPoint(c.screen);
        ExpectNear(cam->ViewportToWorldPoint(vp), c.world, c.what);
        ExpectNear(cam->WorldToViewportPoint(c.world), vp, c.what);
        ExpectNear(cam->ViewportToScreenPoint(vp), c.screen, c.what);
    }
    cam->SetRect(Rect(0, 0, 0.5f, 1));
    EXPECT_EQ(cam->PixelWidth(), 640);
    EXPECT_EQ(cam->PixelHeight(), 720);
    EXPECT_NEAR(cam->Aspect(), 640.0f / 720.0f, 1e-6f);
    // Rotated about z by 90 degrees: screen right is world up.
    cam->SetRect(Rect(0, 0, 1, 1));
    // The right edge is about 8.89 units from the centre. After the turn that distance runs along
    // y, from 2 to about 10.89, while x stays at 1.
    o->GetTransform().SetEulerAngles({0, 0, 90});
    ExpectNear(cam->ScreenToWorldPoint({1280, 360, 10}), {1, 2 + 5 * aspect, 0}, "rotated");
}

TEST_F(CameraTest, AspectAndPixelRectFollowTheTarget) {
    auto cam = MakeCamera(100);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1.0f);
    // Without a target texture the camera falls back to the screen's shape, and it must follow a
    // later change of screen size too.
    cam->SetTargetTexture({});
    EXPECT_FLOAT_EQ(cam->Aspect(), 1280.0f / 720.0f);
    runtime().SetScreen({600, 800, 160});
    EXPECT_FLOAT_EQ(cam->Aspect(), 600.0f / 800.0f);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_FALSE(Camera::Main());
    // Created first on purpose: if Main ignored the tag, this camera would be returned.
    auto untagged = MakeCamera(100, "Untagged");
    auto first = MakeCamera();
    auto second = MakeCamera();
    EXPECT_TRUE(Camera::Main() == first);
    first->SetEnabled(false);
    EXPECT_TRUE(Camera::Main() == second);
    first->SetEnabled(true);
    EXPECT_TRUE(Camera::Main() == first);
    first->GetSceneObject().SetActive(false);
    EXPECT_TRUE(Camera::Main() == second);
    first->GetSceneObject().SetActive(true);
    EXPECT_TRUE(Camera::Main() == first);  // creation order, not enabling order
    // Losing the tag takes the camera out of Main but not out of AllCameras, which still lists
    // three in creation order.
    first->GetSceneObject().SetTag("Untagged");
    EXPECT_TRUE(Camera::Main() == second);
    const auto all = Camera::AllCameras();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0] == untagged);
    EXPECT_TRUE(all[2] == second);
    // Both remaining cameras are untagged by now, so no main camera is left.
    DestroyImmediate(second->GetSceneObject());
    EXPECT_FALSE(Camera::Main());
}

// Counts frames in which the post-render callback ran, whether or not the screen was composed.
class PostRenderProbe : public Behaviour {
public:
    void OnPostRender() override { ++calls; }
    int calls = 0;
};

TEST_F(CameraTest, ScreenIsComposedOnlyWhenReadButPostRenderRunsEveryFrame) {
    auto o = SceneObject::Create("Cam");
    o->SetTag("MainCamera");
    o->GetTransform().SetPosition({0, 0, -10});
    auto cam = o->AddComponent<Camera>();
    auto probe = o->AddComponent<PostRenderProbe>();
    MakeSprite("S", Color::Red());
    StepFrames(2);
    EXPECT_EQ(probe->calls, 2);
    // -1 means that no frame has been composed yet, although two have run.
    EXPECT_EQ(SoftwareRenderer::ComposedFrame(), -1);
    // A request covers one frame only. The next Step composes, and the one after it doesn't, which
    // leaves ComposedFrame one behind the frame count.
    SoftwareRenderer::RequestScreen();
    Step();
    EXPECT_EQ(SoftwareRenderer::ComposedFrame(), Time::FrameCount());
    Step();
    EXPECT_EQ(SoftwareRenderer::ComposedFrame(), Time::FrameCount() - 1);
    // Two frames before the request, one that served it and one after: the callback ran in all
    // four.
    EXPECT_EQ(probe->calls, 4);
}

TEST_F(CameraTest, ScreenshotRoundTripsThroughPng) {
    auto o = SceneObject::Create("Cam");
    o->GetTransform().SetPosition({0, 0, -10});
    auto cam = o->AddComponent<Camera>();
    cam->SetBackgroundColor(Color::Blue());
    MakeSprite("S", Color::Red(), {}, 2);
    Step();
    Ref<Texture2D> shot = Screenshot::CaptureScreen();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 1280);
    EXPECT_EQ(shot->Height(), 720);
    EXPECT_EQ(shot->GetPixel(640, 360), Color::Red());
    EXPECT_EQ(shot->GetPixel(10, 10), Color::Blue());
    const auto png = shot->EncodeToPNG();
    // The 2 x 2 size is only a start; LoadImage has to resize the texture to the picture for the
    // pixel lists to match.
    Texture2D back(2, 2);
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.GetPixels32(), shot->GetPixels32());
}

// A screenshot asked for in Update is the frame's composed screen after step 11.
class CaptureInUpdate : public Behaviour {
public:
    void Update() override {
        // The reference is set at once but its pixels arrive later in the frame. The IsSet check
        // keeps the first capture, so later updates don't ask for another.
        if (!shot.IsSet()) shot = Screenshot::CaptureScreen();
    }
    Ref<Texture2D> shot;
};

TEST_F(CameraTest, ScreenshotInUpdateIsFilledAfterRender) {
    auto o = SceneObject::Create("Cam");
    o->GetTransform().SetPosition({0, 0, -10});
    o->AddComponent<Camera>()->SetBackgroundColor(Color::Green());
    auto capture = o->AddComponent<CaptureInUpdate>();
    Step();
    ASSERT_TRUE(capture->shot);
    EXPECT_EQ(capture->shot->GetPixel(3, 3), Color::Green());
    EXPECT_EQ(SoftwareRenderer::ComposedFrame(), Time::FrameCount());
}

// The game's way: a camera with a temporary target, read back in OnPostRender.
class ReadBack : public Behaviour {
public:
    // ReadPixels takes its pixels from the target the camera has just drawn, which is why this
    // runs in OnPostRender and not in Update. The 100 x 100 area matches the temporary target used
    // by the test.
    void OnPostRender() override {
        texture = Ref<Texture2D>(std::make_shared<Texture2D>(100, 100, TextureFormat::ARGB32, false));
        texture->ReadPixels(Rect(0, 0, 100, 100), 0, 0);
        texture->Apply();
    }
    Ref<Texture2D> texture;
};

TEST_F(CameraTest, CameraScreenshotThroughTemporaryTarget) {
    auto cam = MakeCamera();
    auto rt = RenderTexture::GetTemporary(100, 100, 24);
    // Replaces the target that MakeCamera set up, so the read-back shows what was drawn into the
    // temporary one.
    cam->SetTargetTexture(rt);
    auto reader = cam->GetSceneObject().AddComponent<ReadBack>();
    MakeSprite("S", Color::Red());
    Step();
    ASSERT_TRUE(reader->texture);
    EXPECT_EQ(reader->texture->GetPixel(50, 50), Color::Red());
    EXPECT_EQ(reader->texture->GetPixel(5, 5), Color::Black());
    Texture2D back(1, 1);
    ASSERT_TRUE(back.LoadImage(reader->texture->EncodeToPNG()));
    EXPECT_EQ(back.GetPixel(50, 50), Color::Red());
    RenderTexture::ReleaseTemporary(rt);
}

TEST_F(CameraTest, CamerasDrawInDepthOrder) {
    auto low = MakeCamera();
    auto high = MakeCamera();
    // Both cameras draw into one texture. The second clears only depth, because clearing colour
    // would wipe what the first has drawn.
    high->SetTargetTexture(low->TargetTexture());
    high->SetClearMode(CameraClearMode::DepthOnly);
    high->SetDepth(1);
    low->SetDepth(0);
    auto back = MakeSprite("Back", Color::Red());
    auto front = MakeSprite("Front", Color::Blue(), {0, 0, 0}, 0.4f);
    back->GetSceneObject().SetLayer(1);
    front->GetSceneObject().SetLayer(2);
    // Layer masks are bit sets: low sees only layer 2, the blue sprite, and high only layer 1, the
    // red one. The colour at the centre thus tells which camera drew last.
    low->SetCullingMask(LayerMask(1 << 2));
    high->SetCullingMask(LayerMask(1 << 1));
    Step();
    // The higher depth draws last: red over blue.
    EXPECT_EQ(rendertest::PixelAt(*low, 50, 50), Color32(255, 0, 0, 255));
    // Swaps the handles, not the cameras, so the culling masks stay with their cameras. The camera
    // created second now has the lower depth and draws red first, then the other draws blue over
    // it. Depth, not creation order, must decide. Clear modes are set again because the first to
    // draw has to clear the colour.
    std::swap(low, high);
    low->SetDepth(0);
    high->SetDepth(1);
    low->SetClearMode(CameraClearMode::Color);
    high->SetClearMode(CameraClearMode::DepthOnly);
    Step();
    EXPECT_EQ(rendertest::PixelAt(*low, 50, 50), Color32(0, 0, 255, 255));
}

TEST_F(CameraTest, ScreenDefaultsAndSettings) {
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(Screen::Height(), 720);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_TRUE(Screen::AllowsOrientation(ScreenOrientation::LandscapeRight));
    EXPECT_FALSE(Screen::AllowsOrientation(ScreenOrientation::Portrait));
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1280, 720));
    EXPECT_EQ(Screen::SleepTimeout(), Screen::SleepDefault);
    Screen::SetSleepTimeout(Screen::SleepNever);
    EXPECT_EQ(Screen::SleepTimeout(), Screen::SleepNever);
    // -7 isn't taken over as a timeout: the setting still reads SleepNever.
    Screen::SetSleepTimeout(-7);
    EXPECT_EQ(Screen::SleepTimeout(), Screen::SleepNever);
}

}  // namespace

namespace {

// Shows that game logic keeps running in frames whose screen isn't composed again.
class UpdateCounter : public Behaviour {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

// A wanted screen is composed again only when something it draws changed; the game runs on.
TEST_F(CameraTest, AStillScreenIsNotComposedAgain) {
    auto o = SceneObject::Create("Cam");
    o->GetTransform().SetPosition({0, 0, -10});
    auto cam = o->AddComponent<Camera>();
    cam->SetOrthographicSize(3.6f);  // 100 pixels per unit
    cam->SetBackgroundColor(Color::Blue());
    auto counter = o->AddComponent<UpdateCounter>();
    Ref<SpriteRenderer> sprite = MakeSprite("S", Color::Red());
    // Unlike RequestScreen, which serves one frame, this holds until it is switched off.
    SoftwareRenderer::SetScreenWanted(true);
    auto centre = [] {
        const auto view = SoftwareRenderer::ScreenImage()->View();
        // Pixels are stored row by row, so the centre of the 1280 x 720 screen is at row 360 times
        // the width plus column 640.
        return view.pixels[360 * view.width + 640];
    };
    // Composes the first image before the table starts, so the "nothing" case has an unchanged
    // screen to compare with.
    Step();
    EXPECT_EQ(centre(), Color32(255, 0, 0, 255));
    struct Case {
        const char* what;
        std::function<void()> change;
        Color32 centre;
    };
    // The rows build on one another, so their order matters. The colour change starts from the
    // white texels set just before it, and the background change can show at the centre only
    // because the sprite was hidden first.
    const Case cases[] = {
        {"nothing", [] {}, Color32(255, 0, 0, 255)},
        {"a move", [&] { sprite->GetTransform().SetPosition({3, 0, 0}); }, Color32(0, 0, 255, 255)},
        {"a move back", [&] { sprite->GetTransform().SetPosition({0, 0, 0}); }, Color32(255, 0, 0, 255)},
        {"new texels",
         [&] {
             Texture2D& t = *sprite->Sprite()->GetTexture();
             t.SetPixels32(std::vector<Color32>(static_cast<size_t>(t.Width()) * t.Height(), Color32(255, 255, 255, 255)));
             t.Apply();
         },
         Color32(255, 255, 255, 255)},
        {"a colour", [&] { sprite->SetColor(Color::Green()); }, Color32(0, 255, 0, 255)},
        {"a hidden renderer", [&] { sprite->SetEnabled(false); }, Color32(0, 0, 255, 255)},
        {"a background", [&] { cam->SetBackgroundColor(Color::Black()); }, Color32(0, 0, 0, 255)},
    };
    for (const Case& k : cases) {
        const long before = SoftwareRenderer::ComposeCount();
        const int updates = counter->updates;
        k.change();
        Step();
        // Compares as std::string, since two const char pointers would compare addresses and not
        // text.
        EXPECT_EQ(SoftwareRenderer::ComposeCount() - before, std::string(k.what) == "nothing" ? 0 : 1) << k.what;
        EXPECT_EQ(centre(), k.centre) << k.what;
        // Three more frames without a change must add no composition, so the total since the
        // change stays at one, or at zero for "nothing". Updates still grow by four: one for the
        // first step and three here.
        StepFrames(3);
        EXPECT_EQ(SoftwareRenderer::ComposeCount() - before, std::string(k.what) == "nothing" ? 0 : 1)
            << k.what << ": still frames composed";
        EXPECT_EQ(counter->updates, updates + 4) << k.what;
    }
    // Set through a static call and not on an object of this scene, so the test switches it off
    // itself.
    SoftwareRenderer::SetScreenWanted(false);
}

}  // namespace
