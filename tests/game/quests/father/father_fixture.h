#pragma once
// Dad's shipped quest scenes, opened headless on the fake clock: taps on the
// scene's own objects through the main camera, and reads of its steps.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "framework/scenes/scene_loader.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace fathertest {

class FatherSceneTest : public test::ShippedGameTest {
protected:
    // Opens the scene from the menu and waits until its cover has faded away
    // (a scene that opens on a panel says so).
    void Enter(Zell::Scenes scene, bool opensOnAPanel = false) {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(scene);
        ASSERT_TRUE(ReachScene(Zell::SceneName(scene), 5));
        if (!opensOnAPanel) WaitUncovered();
    }
    void WaitUncovered() {
        ASSERT_TRUE(RunUntil([] { return engine::ui::EventSystem::RaycastGraphics({640, 360}).empty(); }, 3));
    }
    // A tap on the object's place as the camera sees it now; a person must be able to reach it.
    void Tap(const std::string& path) {
        const engine::Vector3 p = Find(path).GetTransform().Position();
        auto camera = engine::Camera::Main();
        ASSERT_TRUE(camera);
        const engine::Vector3 screen = camera->WorldToScreenPoint(p);
        ASSERT_TRUE(screen.x >= 0 && screen.x <= 1280 && screen.y >= 0 && screen.y <= 720)
            << path << " is off the screen at " << screen.x << ", " << screen.y;
        ASSERT_TRUE(test::Input::TapWorld({p.x, p.y})) << path;
        StepFrames(3);
    }
    template <class T>
    T& Get(const std::string& path) {
        auto c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
};

}  // namespace fathertest
