#pragma once
// The shipped sorter scenes opened headless, straight or after their bedroom,
// and the moves a test makes on them: answer the front item, read the panel.
#include <string>

#include "engine/core/scene_object.h"
#include "engine/math/random.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/scenes/scene_loader.h"
#include "game/dreams/sorter/sorter.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/timer.h"
#include "tests/support/shipped_game.h"

namespace sortertest {

class SorterSceneTest : public test::ShippedGameTest {
protected:
    // The menu, then the bedroom when one is named, its dream buttons up.
    void Start(Zell::Scenes bedroom) {
        engine::Random::Seed(7);
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        if (bedroom == Zell::Scenes::None) return;
        Zell::SceneLoader::SwitchToScene(bedroom);
        ASSERT_TRUE(ReachScene(Zell::SceneName(bedroom), 5));
        RunFor(3);
    }
    // Then the scene; its sorter step is running.
    void Open(Zell::Scenes scene, Zell::Scenes bedroom = Zell::Scenes::None) {
        Start(bedroom);
        Zell::SceneLoader::SwitchToScene(scene);
        ASSERT_TRUE(ReachScene(Zell::SceneName(scene), 5));
        StepFrames(3);
    }
    template <class T>
    T* Step(size_t index = 0) {
        auto& steps = MissionController::Instance->m_Sequence;
        return index < steps.size() ? steps[index].As<T>().Get() : nullptr;
    }
    static Dreams::Sorter::ButtonSorter* Button(Dreams::Sorter::Sorter& s, int index) {
        return s.ButtonAt(index);
    }
    // The index the front item wants, or -1.
    static int Wanted(const Dreams::Sorter::Sorter& s) {
        return s.SortItemsInGame.empty() || !s.SortItemsInGame.front() ? -1
                                                                       : s.SortItemsInGame.front()->Index;
    }
    // A wrong index among the active buttons.
    static int WrongFor(const Dreams::Sorter::Sorter& s) { return Wanted(s) == 0 ? 1 : 0; }
    // Presses the button with that index straight on the sorter, then lets the input lock pass.
    void Press(Dreams::Sorter::Sorter& s, int index, float after = 0.15f) {
        s.ButtonPress(s.ButtonAt(index));
        RunFor(after);
    }
    static bool Playing(const std::string& clip) {
        return Zell::Audio::AudioControllerBase::IsSoundPlaying(clip, true);
    }
    static bool PanelShown() {
        return ResultPanel::Instance && ResultPanel::Instance->m_Panel &&
               ResultPanel::Instance->m_Panel->ActiveSelf();
    }
    static bool TimerCounting() { return Timer::instance && Timer::instance->IsCounting(); }
};

}  // namespace sortertest
