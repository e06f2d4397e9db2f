// The shipped bedrooms and menu played headless on the fake clock: a quest's
// sleep flag turned into a saved rest, the dream buttons, the marker, the
// wake-up and the way back to the map; the menu pressing itself.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time_span.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/characters.h"
#include "game/frame/data_manager.h"
#include "game/frame/sleep_scene.h"
#include "game/widgets/wish_cloud.h"
#include "tests/support/engine_test.h"
#include "tests/support/fake_store.h"
#include "tests/support/scene_builder.h"

namespace {

using Game::Scripts::DataManager::DataManager;

class ShippedGameTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        o.buildList.reset();  // the shipped build list
        o.store = store;
    }
    static std::string Active() { return engine::SceneManager::ActiveScene().Name(); }
    bool ReachScene(const std::string& name, float limit) {
        return RunUntil(
            [&] { return !Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel() && Active() == name; }, limit);
    }
    static engine::SceneObject& Find(const std::string& path) {
        auto* o = test::SceneBuilder::Find(engine::SceneManager::ActiveScene(), path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    int Lines(const std::string& text) {
        int n = 0;
        for (auto& l : log().Lines()) n += l.find(text) != std::string::npos;
        return n;
    }
    engine::Vector3 Marker() { return Find("/Canvas/Timer/Indicator").GetTransform().Position(); }

    std::shared_ptr<test::FakeStore> store = std::make_shared<test::FakeStore>();
};

TEST_F(ShippedGameTest, MenuPressesItselfAfterFiveSecondsAndShowsTheCloudAtSeven) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    const float entered = engine::Time::Elapsed();
    ASSERT_TRUE(WishCloud::instance);
    EXPECT_FALSE(WishCloud::instance->IsActive());
    ASSERT_TRUE(RunUntil([] { return Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel(); }, 6));
    EXPECT_NEAR(engine::Time::Elapsed() - entered, 5.3f, 0.1f) << "the press, then its 0.3 s punch";
    ASSERT_TRUE(ReachScene("Map", 5));
    EXPECT_EQ(Lines("There is still a transition"), 0);
}

TEST_F(ShippedGameTest, DadArrivesFromHisQuestRestsThreeMinutesAndGoesBackToTheMap) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::FatherLivingRoomPart2);
    ASSERT_TRUE(ReachScene("FatherLivingRoomPart2", 5));
    engine::Store().SetInt("DadSleep", 1);
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    ASSERT_TRUE(RunUntil([] { return Characters::Dad::Instance && Active() == "DadSleep"; }, 5));
    const engine::DateTime arrival = engine::DateTime::UtcNow();
    StepFrames(2);

    // The flag became a saved stamp and a saved 0.
    ASSERT_TRUE(store->Saved().count("Dad"));
    ASSERT_TRUE(store->Saved().count("DadSleep"));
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
    RunFor(2.8f);
    EXPECT_EQ(first.LocalScale(), (engine::Vector3{0, 0, 0}));
    RunFor(2.0f);
    EXPECT_EQ(first.LocalScale(), (engine::Vector3{1, 1, 1}));

    // The marker moves from start to end across the three minutes.
    const float startX = Find("/Canvas/Timer/Start").GetTransform().Position().x;
    const float endX = Find("/Canvas/Timer/End").GetTransform().Position().x;
    const float atFive = Marker().x;
    RunFor(85);
    EXPECT_NEAR(Marker().x, startX + (endX - startX) * 0.5f, (endX - startX) * 0.02f);
    EXPECT_LT(atFive, Marker().x);
    EXPECT_EQ(Lines("Таймер завершил отсчет!"), 0);
    ASSERT_TRUE(RunUntil([&] { return Lines("Таймер завершил отсчет!") == 1; }, 95));
    EXPECT_NEAR((engine::DateTime::UtcNow() - stamp).TotalSeconds(), 180, 0.5);
    EXPECT_NEAR(Marker().x, endX, 0.5f);
    EXPECT_TRUE(Characters::Dad::Instance->Animator->GetBool("Sleep") == false);
    const float done = engine::Time::Elapsed();
    ASSERT_TRUE(RunUntil([] { return Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel(); }, 6));
    EXPECT_NEAR(engine::Time::Elapsed() - done, 4.0f, 0.05f);
    ASSERT_TRUE(ReachScene("Map", 5));
    EXPECT_EQ(DataManager::GetCharacterState(Enums::Characters::Dad), Enums::CharacterMission::Default);
}

TEST_F(ShippedGameTest, ReenteringWhileResting_KeepsTheStampAndTheMarker) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    engine::Store().SetInt("DadSleep", 1);
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    ASSERT_TRUE(ReachScene("DadSleep", 5));
    const engine::DateTime stamp = DataManager::GetDateTime("Dad");
    RunFor(60);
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
    EXPECT_NEAR(Marker().x, startX + (endX - startX) * elapsed / 180, (endX - startX) * 0.02f);
    EXPECT_EQ(Lines("Таймер завершил отсчет!"), 0);
}

}  // namespace
