// The map's second sky starts scrolling as the map is made.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/frame/camera_repeat_background.h"
#include "game/progress/map_sky.h"
#include "tests/support/engine_test.h"

namespace {

using engine::SceneObject;

// Builds a camera with a repeating background and a component that refers to it, then checks that
// activating the component's object starts the scrolling, and that a missing reference gives one
// warning.
class SkyInMapTest : public test::EngineTest {};

TEST_F(SkyInMapTest, TheSkyScrollsFromTheStartAndAMissingSkyOnlyWarns) {
    runtime().Start();
    auto skyCamera = SceneObject::Create("SkyCamera");
    skyCamera->AddComponent<engine::Camera>();
    auto repeat = skyCamera->AddComponent<CameraRepeatBackground>();
    auto holder = SceneObject::Create("Sky");
    // Kept inactive until m_Sky is set, because the component acts as soon as its object is
    // active.
    holder->SetActive(false);
    holder->AddComponent<SkyInMap>()->m_Sky = repeat;
    EXPECT_FALSE(repeat->IsMoving());
    holder->SetActive(true);
    EXPECT_TRUE(repeat->IsMoving());
    const float x0 = skyCamera->GetTransform().Position().x;
    StepFrames(10);
    EXPECT_GT(skyCamera->GetTransform().Position().x, x0);

    // Cleared so that the count covers only the object made next.
    log().Clear();
    SceneObject::Create("Bare")->AddComponent<SkyInMap>();
    EXPECT_EQ(log().Count(engine::LogType::Warning), 1);
}

}  // namespace
