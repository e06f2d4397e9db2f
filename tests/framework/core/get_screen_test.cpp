/*
 * Checks how the visible world rectangle is derived from a camera, and how a screen's aspect ratio
 * is turned into a factor from 0 to 1. The camera is searched for in order of rank: one tagged
 * "MainCamera" first, then one named "Main Camera", then another one. Without a camera the results
 * are zero.
 */
#include "framework/core/get_screen.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "tests/framework/core/runtime_fixture.h"

using Zell::GetScreen;

namespace {

class GetScreenTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
    }
    engine::Ref<engine::Camera> MakeCamera(const std::string& name, bool mainTag) {
        auto obj = engine::SceneObject::Create(name);
        if (mainTag) obj->SetTag("MainCamera");
        obj->GetTransform().SetPosition({1, 2, -10});
        auto cam = obj->AddComponent<engine::Camera>();
        cam->SetOrthographicSize(5);
        return cam;
    }
};

TEST_F(GetScreenTest, EdgesOfTheFoundCamera) {
    // The search and the width query together log one error, and the width falls back to 0.
    EXPECT_FALSE(GetScreen::FindCamera().IsSet());
    EXPECT_EQ(GetScreen::width(), 0.0f);
    EXPECT_EQ(Messages(engine::LogType::Error),
              std::vector<std::string>{"GetScreen: no camera in the scene"});
    EXPECT_EQ(Zell::Utils::GetAspectDelta(), 0.0f);

    auto other = MakeCamera("Side", false);
    EXPECT_EQ(GetScreen::FindCamera(), other);
    // Each camera added from here on outranks those before it, so the result must change although
    // the earlier ones still exist.
    auto named = MakeCamera("Main Camera", false);
    EXPECT_EQ(GetScreen::FindCamera(), named);
    auto main = MakeCamera("Tagged", true);
    EXPECT_EQ(GetScreen::FindCamera(), main);

    // The camera stands at (1, 2) with a half height of 5, so bottom is 2 - 5 = -3 and top is 7.
    // The half width is 5 * 1.778 = 8.89, which puts left at about -7.89.
    const float aspect = 1280.0f / 720.0f;
    EXPECT_FLOAT_EQ(GetScreen::left(), 1 - 5 * aspect);
    EXPECT_FLOAT_EQ(GetScreen::right(), 1 + 5 * aspect);
    EXPECT_FLOAT_EQ(GetScreen::bottom(), -3);
    EXPECT_FLOAT_EQ(GetScreen::top(), 7);
    EXPECT_FLOAT_EQ(GetScreen::width(), 10 * aspect);
    EXPECT_FLOAT_EQ(GetScreen::height(), 10);
    EXPECT_FLOAT_EQ(GetScreen::MaxWorld(*main).z, -10);
}

TEST_F(GetScreenTest, AspectDeltaTable) {
    MakeCamera("Tagged", true);
    struct Case {
        int width, height;
        float expected;
    };
    // The factor runs from 0 at 4:3 to 1 at 16:9 and is clamped outside. For 1500x1000 it is (1.5
    // - 1.3333) / (1.7778 - 1.3333) = 0.375.
    const Case table[] = {
        {2000, 1000, 1}, {1500, 1000, 0.375f}, {1024, 768, 0}, {1000, 1000, 0}, {1280, 720, 1}};
    for (auto& c : table) {
        runtime().SetScreen({c.width, c.height, 160});
        EXPECT_NEAR(Zell::Utils::GetAspectDelta(), c.expected, 1e-5f) << c.width << "x" << c.height;
    }
    EXPECT_EQ(Zell::Utils::GetAspectDelta(1.5f, 1.5f), 0.0f);  // no range: no division by zero
}

}  // namespace
