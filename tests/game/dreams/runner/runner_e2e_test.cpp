// The shipped runner dreams played headless on the fake clock: opened from
// the dreamer's bedroom, tapped through to the result panel, the best score
// under the scene's name, and the panel's way back to the bedroom.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/math/random.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/scenes/scene_loader.h"
#include "game/dreams/runner/butterfly_run.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/kitesurf.h"
#include "game/dreams/runner/runner.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/mission_controller.h"
#include "game/frame/sleep_scene.h"
#include "game/widgets/end_panels.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

using Zell::SceneManagement::SceneLoaderBase;

// Plays three runner dreams from start to finish through real taps on the shipped scenes.
// OpenFromBedroom starts the game, enters the bedroom and taps the dream's button; PlayToPanel
// then taps at a steady pace until the result panel opens. Each test compares the number on the
// panel with the step's own points and with the stored best, then leaves by the panel's button.
// The step is read from the mission sequence, so the dream has to be loaded before the test asks
// for it.
class RunnerDreamTest : public test::ShippedGameTest {
protected:
    // From the main menu into the bedroom, then a tap on the dream's button.
    void OpenFromBedroom(Zell::Scenes bedroom, const std::string& dream) {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(bedroom);
        ASSERT_TRUE(ReachScene(Zell::SceneName(bedroom), 5));
        RunFor(3);
        engine::SceneObject* button = nullptr;
        // The button is found by the scene it loads, not by its place, so reordering the three
        // dreams in the bedroom does not break the tests.
        for (int i = 0; i < 3 && !button; ++i) {
            auto& b = Find("/Canvas/Dreams/Dream" + std::to_string(i) + "/Button");
            if (auto load = b.GetComponent<LoadScene>(); load && Zell::SceneName(load->m_Scene) == dream) button = &b;
        }
        ASSERT_TRUE(button) << "no button opens " << dream;
        TapUi(*button);
        ASSERT_TRUE(ReachScene(dream, 5));
        // The scene change's cover takes the pointer until it has faded away.
        ASSERT_TRUE(RunUntil([] { return engine::ui::EventSystem::RaycastGraphics({640, 500}).empty(); }, 3));
    }
    // Taps in the play field every `period` seconds until the result panel shows.
    bool PlayToPanel(float period, float limit) {
        float t = 0;
        // The panel is looked for before every tap, so tapping stops once it is seen open. Time is
        // the sum of the periods: 100 seconds at 0.5 gives up after 200 taps.
        while (t < limit) {
            if (ResultPanel::Instance && ResultPanel::Instance->m_Panel && ResultPanel::Instance->m_Panel->ActiveSelf())
                return true;
            test::Input::Tap({900, 300});
            RunFor(period);
            t += period;
        }
        return false;
    }
    // std::stoi throws on text that is not a number, so the tests wait 4 seconds after the panel
    // opens before reading it.
    int ShownScore() { return std::stoi(ResultPanel::Instance->m_CurrentScoreText->GetText()); }
};

TEST_F(RunnerDreamTest, FunRunnerFromTibbysBedroomToThePanelAndBack) {
    OpenFromBedroom(Zell::Scenes::TibbySleep, "FunRunner");
    auto* step = MissionController::Instance->m_Sequence.at(0).As<Runner>().Get();
    ASSERT_TRUE(step);
    // The start position is kept because the distance run is checked as a difference, wherever the
    // scene places her.
    const float startX = step->m_Runner->GetTransform().Position().x;
    ASSERT_TRUE(PlayToPanel(0.7f, 90));
    EXPECT_GT(step->m_Runner->GetTransform().Position().x - startX, 150) << "she ran the round";
    RunFor(4);
    const int score = ShownScore();
    EXPECT_EQ(score, step->CountPoints());
    EXPECT_GT(score, 0);
    // The default of -1 tells a missing entry from a stored score of 0. The check on Saved() after
    // it asks for more: that the value was written out, not just set.
    EXPECT_EQ(engine::Store().GetInt("FunRunner", -1), score);
    EXPECT_TRUE(store->Saved().count("FunRunner")) << "the new best is saved";
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("TibbySleep", 5));
}

TEST_F(RunnerDreamTest, FatherRunnerFromDadsBedroomStickersIntoTheBookThenThePanelAndBack) {
    OpenFromBedroom(Zell::Scenes::DadSleep, "FatherRunner");
    auto* step = MissionController::Instance->m_Sequence.at(0).As<ButterflyRunner>().Get();
    ASSERT_TRUE(step);
    int dropped = 0;
    // Counts drops during play as an independent figure to hold against the unlocked book items
    // further down.
    EventAggregator::AddListener<EventsContainer::OnStickerDropped>(
        this, [&](const EventsContainer::OnStickerDropped&) { ++dropped; });
    ASSERT_TRUE(PlayToPanel(0.6f, 100));
    EventAggregator::RemoveListener<EventsContainer::OnStickerDropped>(this);
    EXPECT_GT(dropped, 0) << "a bounce dropped a sticker";
    RunFor(4);
    const int score = ShownScore();
    EXPECT_EQ(score, step->CountPoints());
    EXPECT_GT(score, 0);
    EXPECT_EQ(store->Saved().count("FatherRunner") ? store->Saved().at("FatherRunner").i : -1, score);
    int unlocked = 0;
    // Searching with rfind from position 0 is a prefix test. Keys are unique, so two drops that
    // unlocked the same item would count once here and fail the comparison with dropped.
    for (auto& [key, value] : store->Saved())
        if (key.rfind("ContentBookFatherRunnersticker_", 0) == 0 && value.i == 1) ++unlocked;
    EXPECT_EQ(unlocked, dropped) << "each sticker unlocks its content-book item, saved";
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("DadSleep", 5));
}

TEST_F(RunnerDreamTest, FatherKitesurfingFromDadsBedroomToThePanelAndBack) {
    OpenFromBedroom(Zell::Scenes::DadSleep, "FatherKitesurfing");
    auto* step = MissionController::Instance->m_Sequence.at(0).As<Kitesurf>().Get();
    ASSERT_TRUE(step);
    // The limit of 100 seconds leaves room for the intro voices that come before the 60-second
    // round.
    bool ok = PlayToPanel(0.5f, 100);
    ASSERT_TRUE(ok);
    RunFor(4);
    const int score = ShownScore();
    EXPECT_EQ(score, step->CountPoints());
    EXPECT_GT(score, 0);
    EXPECT_EQ(engine::Store().GetInt("FatherKitesurfing", -1), score);
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("DadSleep", 5));
}

}  // namespace
