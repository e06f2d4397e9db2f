#pragma once
// The shipped bathroom scene entered headless on the fake clock, with taps on
// world points and interface buttons.
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/ui/selectable.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/scenes/scene_loader.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace zinnietest {

class BathroomTest : public test::ShippedGameTest {
protected:
    void EnterQuest() {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::ZinnieQuest);
        ASSERT_TRUE(ReachScene("ZinnieQuest", 5));
        engine::Random::Seed(7);
    }
    engine::Vector2 At(const std::string& path) {
        const auto p = Find(path).GetTransform().Position();
        return {p.x, p.y};
    }
    void TapAt(const std::string& path) {
        ASSERT_TRUE(test::Input::TapWorld(At(path)));
        StepFrames(3);
    }
    // An overlay canvas: a rect's world position is its screen point.
    void Press(const std::string& button) {
        auto& o = Find(button);
        ASSERT_TRUE(RunUntil([&] { return o.GetComponent<engine::ui::Button>()->Interactable(); }, 30)) << button;
        RunFor(1.1f);  // the panel slides in
        const auto p = o.GetTransform().Position();
        test::Input::Tap({p.x, p.y});
        StepFrames(3);
        RunFor(1.2f);  // the backdrop fades and stops covering the room
    }
    engine::Vector2 Screen(engine::Vector2 world) {
        const auto p = engine::Camera::Main()->WorldToScreenPoint({world.x, world.y, 0});
        return {p.x, p.y};
    }
    template <class T>
    T& Mission(const std::string& name) {
        return *Find("/Missions/" + name).GetComponent<T>();
    }
    template <class T>
    T& Component(const std::string& path) {
        return *Find(path).GetComponent<T>();
    }
    bool Running(const std::string& name, float limit) {
        return RunUntil([&] { return Find("/Missions/" + name).ActiveSelf(); }, limit);
    }
    static bool Playing(const std::string& clip) { return Zell::Audio::AudioControllerBase::IsSoundPlaying(clip); }
};

}  // namespace zinnietest
