// The shipped bedrooms played headless on the fake clock: a quest's sleep
// flag turned into a saved rest, the dream buttons, the marker, the wake-up
// and the way back to the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/data/scene_file.h"
#include "engine/render/camera.h"
#include "engine/anim/animator.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time_span.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/characters.h"
#include "game/frame/data_manager.h"
#include "game/frame/sleep_scene.h"
#include "tests/support/shipped_game.h"
#include "engine/runtime/runtime.h"

namespace {

using Game::Scripts::DataManager::DataManager;

// Follows a rest from arrival in a bedroom to the return to the map, using the shipped scenes and
// the fake clock. A quest leaves an integer flag in the store; the bedroom turns it into a saved
// UTC stamp, and the marker, the timer and the member's state are then checked against that stamp.
// The tests cover a full rest, the six bedrooms, leaving and coming back, waking early and a
// bedroom shared by two members. Texts in the log are counted to prove that a step ran the
// expected number of times.
class SleepSceneTest : public test::ShippedGameTest {
protected:
    engine::Vector3 Marker() { return Find("/Canvas/Timer/Indicator").GetTransform().Position(); }
};

TEST_F(SleepSceneTest, DadArrivesFromHisQuestRestsThreeMinutesAndGoesBackToTheMap) {
    log().ExpectNoErrors();
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::FatherLivingRoomPart2);
    ASSERT_TRUE(ReachScene("FatherLivingRoomPart2", 5));
    // The flag must be in the store before the switch, because the bedroom reads it on arrival.
    engine::Store().SetInt("DadSleep", 1);
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    // Waits for Dad's instance as well as the scene, then takes the time at once, so the saved
    // stamp can be compared with the arrival to within a second.
    ASSERT_TRUE(RunUntil([] { return Characters::Dad::Instance && Active() == "DadSleep"; }, 5));
    const engine::DateTime arrival = engine::DateTime::UtcNow();
    StepFrames(2);

    // The flag became a saved stamp and a saved 0.
    ASSERT_TRUE(store->Saved().count("Dad"));
    ASSERT_TRUE(store->Saved().count("DadSleep"));
    // The flag is cleared on disk too, so a later visit doesn't count as a new arrival from the
    // quest.
    EXPECT_EQ(store->Saved().at("DadSleep").i, 0);
    const engine::DateTime stamp = DataManager::GetDateTime("Dad");
    EXPECT_LE(std::abs((stamp - arrival).TotalSeconds()), 1.0);
    EXPECT_EQ(Lines("Дата сохранения: " + stamp.ToLocalTime().ToString()), 1);
    EXPECT_EQ(SleepController::CharacterDreams(), Enums::Characters::Dad);
    EXPECT_TRUE(Characters::Dad::Instance->Animator->GetBool("Sleep"));
    EXPECT_FALSE(Find("/Mother").ActiveSelf()) << "Mom is awake";

    // Buttons after m_Delay (3 s from the quest), one after another.
    auto& first = Find("/Canvas/Dreams/Dream0").GetTransform();
    EXPECT_EQ(first.LocalScale(), (engine::Vector3{0, 0, 0}));
    // At 2.8 s the 3 s delay is still running and the button has no size; 2 s later it has grown
    // to full size.
    RunFor(2.8f);
    EXPECT_EQ(first.LocalScale(), (engine::Vector3{0, 0, 0}));
    RunFor(2.0f);
    EXPECT_EQ(first.LocalScale(), (engine::Vector3{1, 1, 1}));

    // The marker moves from start to end across the three minutes.
    const float startX = Find("/Canvas/Timer/Start").GetTransform().Position().x;
    const float endX = Find("/Canvas/Timer/End").GetTransform().Position().x;
    const float atFive = Marker().x;
    // 2.8 + 2 + 85 s is about 90 s, half of the 180 s rest, so the marker should be midway. The
    // tolerance of 2% of the track equals 3.6 s.
    RunFor(85);
    EXPECT_NEAR(Marker().x, startX + (endX - startX) * 0.5f, (endX - startX) * 0.02f);
    EXPECT_LT(atFive, Marker().x);
    EXPECT_EQ(Lines("Таймер завершил отсчет!"), 0);
    ASSERT_TRUE(RunUntil([&] { return Lines("Таймер завершил отсчет!") == 1; }, 95));
    // The rest is measured from the saved stamp, not from when the scene finished loading.
    EXPECT_NEAR((engine::DateTime::UtcNow() - stamp).TotalSeconds(), 180, 0.5);
    EXPECT_NEAR(Marker().x, endX, 0.5f);
    EXPECT_TRUE(Characters::Dad::Instance->Animator->GetBool("Sleep") == false);
    const float done = engine::Time::Elapsed();
    ASSERT_TRUE(RunUntil([] { return Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel(); }, 6));
    // Waking and leaving are separate steps: the scene switch begins 4 s after the timer ends.
    EXPECT_NEAR(engine::Time::Elapsed() - done, 4.0f, 0.05f);
    ASSERT_TRUE(ReachScene("Map", 5));
    EXPECT_EQ(DataManager::GetCharacterState(Enums::Characters::Dad), Enums::CharacterMission::Default);
}

TEST_F(SleepSceneTest, EveryBedroomStartsARestAndShowsItsDreams) {
    log().ExpectNoErrors();
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    // The casts rely on both enums listing the family in the same order, with the bedrooms
    // starting at 7: member 0 sleeps in scene 7, member 5 in scene 12.
    for (int m = 0; m <= 5; ++m) {
        const auto member = static_cast<Enums::Characters>(m);
        const auto scene = static_cast<Zell::Scenes>(m + 7);
        Zell::SceneLoader::SwitchToScene(scene);
        ASSERT_TRUE(ReachScene(Zell::SceneName(scene), 5));
        EXPECT_EQ(SleepController::CharacterDreams(), member);
        // No flag was set here, so merely entering the bedroom of someone awake starts the rest.
        EXPECT_EQ(DataManager::GetCharacterState(member), Enums::CharacterMission::Sleep) << m;
        RunFor(2.5f);
        // Dream2 is checked because the buttons appear in turn, which means the earlier ones have
        // had their time too.
        EXPECT_EQ(Find("/Canvas/Dreams/Dream2").GetTransform().LocalScale(), (engine::Vector3{1, 1, 1}))
            << Zell::SceneName(scene) << ": not from the quest, the buttons come after 1 s";
    }
}

TEST_F(SleepSceneTest, ReenteringWhileResting_KeepsTheStampAndTheMarker) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    engine::Store().SetInt("DadSleep", 1);
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    ASSERT_TRUE(ReachScene("DadSleep", 5));
    const engine::DateTime stamp = DataManager::GetDateTime("Dad");
    RunFor(60);
    // Goes into a dream and back while the rest goes on. The clock keeps counting there, so the
    // marker must not resume from where it was left.
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadGolf);
    ASSERT_TRUE(ReachScene("DadGolf", 5));
    RunFor(10);
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    ASSERT_TRUE(ReachScene("DadSleep", 5));
    StepFrames(2);
    EXPECT_EQ(DataManager::GetDateTime("Dad"), stamp);
    const float startX = Find("/Canvas/Timer/Start").GetTransform().Position().x;
    const float endX = Find("/Canvas/Timer/End").GetTransform().Position().x;
    const float elapsed = static_cast<float>((engine::DateTime::UtcNow() - stamp).TotalSeconds());
    // The expected place comes from the real time since the stamp, scene changes included. After
    // 70 s it would be 70 / 180, about 39% of the way.
    EXPECT_NEAR(Marker().x, startX + (endX - startX) * elapsed / 180, (endX - startX) * 0.02f);
    EXPECT_EQ(Lines("Таймер завершил отсчет!"), 0);
}

TEST_F(SleepSceneTest, WakeUpDuringTheRestWakesAtOnceAndALateOneSwitchesOnlyOnce) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    ASSERT_TRUE(ReachScene("DadSleep", 5));
    EXPECT_EQ(DataManager::GetCharacterState(Enums::Characters::Dad), Enums::CharacterMission::Sleep)
        << "entering awake starts a rest";
    RunFor(10);
    auto& controller = *Find("/SleepController").GetComponent<SleepController>();
    // Ends the rest after 10 s of the 180, without waiting for the timer.
    controller.WakeUp();
    EXPECT_EQ(DataManager::GetCharacterState(Enums::Characters::Dad), Enums::CharacterMission::Default);
    EXPECT_TRUE(store->Saved().count("Dad")) << "the early wake-up is saved at once";
    RunFor(1);
    controller.WakeUp();
    // Both calls log the end of the timer, so the second one isn't ignored as a whole; what must
    // stay single is the scene change checked below.
    EXPECT_EQ(Lines("Таймер завершил отсчет!"), 2);
    ASSERT_TRUE(ReachScene("Map", 10));
    EXPECT_EQ(Lines("Apply TransitionHandlerMain: Map"), 1);
}

// A shared bedroom whose two-member logic comes first in the file still runs
// after the controller, so a member arriving with its flag finds its partner asleep.
TEST_F(SleepSceneTest, SharedBedroomRunsAfterTheController) {
    std::ifstream in(engine::DefaultDataRoot().string() + "/scenes/DadSleep.scene.json");
    auto file = nlohmann::json::parse(in);
    auto& objects = file["objects"];
    auto it = std::find_if(objects.begin(), objects.end(), [](auto& o) { return o["name"] == "TwoCharactersLogic"; });
    ASSERT_NE(it, objects.end());
    // Copied before the erase, which makes the iterator invalid.
    auto logic = *it;
    objects.erase(it);
    objects.insert(objects.begin(), logic);
    const auto path = TempDir() / "DadSleep.scene.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // scene is loaded from it.
    std::ofstream(path) << file.dump();
    // The path is captured by value because the loader runs later, when the scene is entered.
    engine::SceneRegistry::Register("DadSleep", [path](engine::Scene& s) { engine::data::LoadSceneFile(path, s); });

    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    // Mom already has a fresh stamp and Dad arrives with his flag, so both should be asleep in the
    // room. In the full-rest test Mom has no stamp and her object is hidden.
    DataManager::SaveDateTime("Mom", engine::DateTime::UtcNow());
    engine::Store().SetInt("DadSleep", 1);
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    ASSERT_TRUE(ReachScene("DadSleep", 5));
    StepFrames(2);
    EXPECT_TRUE(Find("/Mother").ActiveSelf());
    EXPECT_TRUE(Characters::Mother::instance->Animator->GetBool("Sleep"));
    auto camera = engine::Camera::Main();
    ASSERT_TRUE(camera);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 5);
    // Read two frames after the scene is reached, which leaves no time for a slow camera move.
    EXPECT_NEAR(camera->GetTransform().Position().x, -8.89f, 0.05f) << "Dad's half of the room, at once";
}

}  // namespace
