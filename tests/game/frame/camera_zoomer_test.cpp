// The zoom onto a point kept inside a background picture, and the way back.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/camera_controller.h"
#include "game/frame/camera_zoomer.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// An orthographic camera of size 3 at (0, 0, -10) with the zoomer on it. These values differ from
// the zoomer's defaults, so the two kinds of reset can be told apart.
class CameraZoomerTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        Ref<SceneObject> obj = SceneObject::Create("Main Camera");
        obj->SetTag("MainCamera");
        obj->GetTransform().SetPosition({0, 0, -10});
        camera = obj->AddComponent<engine::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(3);
        obj->AddComponent<CameraController>();
        zoomer = obj->AddComponent<CameraZoomer>();
        // A 20 x 10 picture from (0, 0) to (20, 10).
        Ref<SceneObject> back = SceneObject::Create("Background");
        back->GetTransform().SetPosition({10, 5, 0});
        auto renderer = back->AddComponent<engine::SpriteRenderer>();
        // 2000 x 1000 pixels at 100 to the unit give 20 x 10 units around the centre at (10, 5).
        renderer->SetSprite(engine::Sprite::CreatePlaceholder("Background", 2000, 1000, 100));
        zoomer->m_Background = renderer;
    }
    Vector3 At() const { return camera->GetTransform().Position(); }
    Ref<engine::Camera> camera;
    Ref<CameraZoomer> zoomer;
};

TEST_F(CameraZoomerTest, ZoomStaysInsideThePictureAndResetReturnsToTheSavedView) {
    EXPECT_EQ(CameraZoomer::instance.Get(), zoomer.Get());
    // 1280 x 720 at size 2.25: a half-width of 4, so x 19 is held at 16.
    bool done = false;
    // The fourth argument asks for y to move as well; it is off, so y stays 0 although the target
    // says 7. The fifth saves the view for ResetCamera. The half-width is 2.25 * 1280 / 720 = 4,
    // and 20 - 4 = 16.
    zoomer->ZoomCameraToPosition(2.25f, {19, 7}, 1, false, true).OnComplete([&] { done = true; });
    // Half of the 1 s zoom: OnComplete must not have fired yet.
    RunFor(0.5f);
    EXPECT_FALSE(done);
    RunFor(0.55f);
    EXPECT_TRUE(done);
    EXPECT_NEAR(At().x, 16, 1e-4f);
    EXPECT_NEAR(At().y, 0, 1e-4f) << "y only when asked";
    EXPECT_NEAR(camera->OrthographicSize(), 2.25f, 1e-4f);
    zoomer->ResetCamera(1);
    RunFor(1.05f);
    EXPECT_NEAR(At().x, 0, 1e-4f);
    EXPECT_NEAR(At().z, -10, 1e-4f);
    EXPECT_NEAR(camera->OrthographicSize(), 3, 1e-4f);
}

// Here y is asked for but the view is not saved. The target y of 1 is raised to 2.25, the
// half-height, so nothing below the picture shows. The reset then goes to the origin with size 5,
// not back to size 3 and z -10.
TEST_F(CameraZoomerTest, ResetWithoutASavedViewGoesToTheDefaults) {
    zoomer->ZoomCameraToPosition(2.25f, {10, 1}, 0.5f, true);
    RunFor(0.6f);
    EXPECT_NEAR(At().y, 2.25f, 1e-4f) << "the view's bottom on the picture's";
    zoomer->ResetCamera(0.5f);
    RunFor(0.6f);
    EXPECT_EQ(At(), (Vector3{0, 0, 0}));
    EXPECT_NEAR(camera->OrthographicSize(), 5, 1e-4f);
}

}  // namespace
