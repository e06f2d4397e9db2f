#pragma once
// The fruit, mine and washing-line scenes on top of the tap dreams' fixture:
// a dreamer put to rest before its bedroom opens, a scene opened and waited
// on until its fade lets taps through, and the round run out.
#include "engine/time/date_time.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/data_manager.h"
#include "game/widgets/timer.h"
#include "tests/game/dreams/tap/tap_fixture.h"

namespace tapbtest {

class TapDreamTest : public taptest::TapSceneTest {
protected:
    // The member rests from now on (its back leads to its bedroom).
    static void Rest(Enums::Characters dreamer) {
        Game::Scripts::DataManager::DataManager::SaveDateTime(engine::EnumInfo<Enums::Characters>::ToString(dreamer),
                                                              engine::DateTime::UtcNow());
    }
    // The scene straight from the menu, once its fade no longer takes taps.
    template <class T>
    T& OpenGame(Zell::Scenes scene) {
        Open(scene);
        RunFor(0.6f);
        T* game = Step<T>();
        EXPECT_TRUE(game) << Zell::SceneName(scene);
        return *game;
    }
    // The menu, the member put to rest, its bedroom, then the dream through its button.
    template <class T>
    T& OpenFromRestingBedroom(Zell::Scenes bedroom, Enums::Characters dreamer, Zell::Scenes scene) {
        Start();
        Rest(dreamer);
        Zell::SceneLoader::SwitchToScene(bedroom);
        EXPECT_TRUE(ReachScene(Zell::SceneName(bedroom), 5));
        RunFor(3.5f);
        auto* button = DreamButton(scene);
        EXPECT_TRUE(button) << Zell::SceneName(bedroom) << " has a button for " << Zell::SceneName(scene);
        if (button) TapUi(*button);
        EXPECT_TRUE(ReachScene(Zell::SceneName(scene), 5));
        RunFor(0.6f);
        T* game = Step<T>();
        EXPECT_TRUE(game) << Zell::SceneName(scene);
        return *game;
    }
    // The round timer runs out; its completion has run.
    void RunOutOfTime() {
        ASSERT_TRUE(RunUntil([] { return TimerCounting(); }, 10)) << "the round timer runs";
        ASSERT_TRUE(RunUntil([] { return Timer::instance->CurrentFill() <= 0; }, 120));
        StepFrames(2);  // its completion runs on the next fixed step
    }
};

}  // namespace tapbtest
