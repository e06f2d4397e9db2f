// The way back from a dream, and the development scene's helpers.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/key_code.h"
#include "engine/time/date_time.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/character.h"
#include "game/frame/data_manager.h"
#include "game/frame/dev_helpers.h"
#include "game/frame/sleep_scene.h"
#include "game/widgets/room_props.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

using Game::Scripts::DataManager::DataManager;
using Zell::SceneManagement::SceneLoaderBase;

// Checks two separate helpers on the shipped game: the control that leaves a dream, and the tools
// of the development scene. The control picks its scene from two shared values, the current dream
// member and that member's saved rest stamp, so the tests set both before a click. The development
// scene is driven through its components and the Space key, with results read from positions,
// saved states and voice pitch.
class DreamReturnTest : public test::ShippedGameTest {};

TEST_F(DreamReturnTest, BackControlLeadsToTheBedroomWhileResting) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    auto back = engine::SceneObject::Create("Back")->AddComponent<GoToCharacterScene>();

    // No member: no rest span to ask about, so nothing happens.
    SleepController::m_CharacterDreams = Enums::Characters::None;
    back->Click();
    StepFrames(2);
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    log().ExpectNoErrors();

    struct Case {
        Enums::Characters member;
        bool resting;
        std::string scene;
    };
    // A resting member leads to their own bedroom, one who isn't resting to the map. Grandma with
    // a fresh stamp gives GrandmaSleep, Zinnie without one gives Map.
    for (const Case& c : {Case{Enums::Characters::Grandma, true, "GrandmaSleep"},
                          Case{Enums::Characters::Zinnie, false, "Map"},
                          Case{Enums::Characters::TibbyStar, true, "TibbySleep"}}) {
        const std::string key = engine::EnumInfo<Enums::Characters>::ToString(c.member);
        // The stamp is stored under the member's enum name. The current time means a rest has just
        // begun, MinValue means there is none.
        DataManager::SaveDateTime(key, c.resting ? engine::DateTime::UtcNow() : engine::DateTime::MinValue());
        SleepController::m_CharacterDreams = c.member;
        // Each round makes a new control in the scene where the round before ended.
        auto control = engine::SceneObject::Create("Back")->AddComponent<GoToCharacterScene>();
        control->Click();
        ASSERT_TRUE(ReachScene(c.scene, 5)) << key;
        StepFrames(2);
    }
}

TEST_F(DreamReturnTest, DebugSceneWalksARoundTripTogglesTheFamilyAndSpeedsVoices) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DebugScene);
    ASSERT_TRUE(ReachScene("DebugScene", 5));
    StepFrames(2);
    EXPECT_FALSE(Find("/Canvas/DevelopmentDebugButton").ActiveSelf()) << "hidden from the start";

    auto& test = *Find("/AnimationTest").GetComponent<AnimationTest>();
    auto& dad = *test.m_Character;
    const engine::Vector3 from = Find("/From").GetTransform().Position();
    test.TestWalk();
    ASSERT_TRUE(RunUntil([&] { return dad.GetTransform().Position().x > 4.9f; }, 15)) << "walks to m_To";
    ASSERT_TRUE(RunUntil([&] { return !dad.IsMove; }, 15)) << "and back";
    EXPECT_NEAR(dad.GetTransform().Position().x, from.x, 0.05f);
    // Three more seconds standing at the start show that the walk doesn't loop.
    RunFor(3);
    EXPECT_NEAR(dad.GetTransform().Position().x, from.x, 0.05f) << "one round trip";

    auto& debug = *Find("/Canvas/DevelopmentDebugButton").GetComponent<DevelopmentDebugButton>();
    // The first toggle puts the six members to sleep, the second returns them to Default.
    for (auto expected : {Enums::CharacterMission::Sleep, Enums::CharacterMission::Default}) {
        debug.ToggleCharacterState();
        for (int m = 0; m <= 5; ++m)
            EXPECT_EQ(DataManager::GetCharacterState(static_cast<Enums::Characters>(m)), expected) << m;
    }

    auto slow = Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-234");
    ASSERT_TRUE(slow && slow->IsLive());
    // The key is held for one frame and then released, so it counts as a single press.
    test::Input::KeyDown(engine::KeyCode::Space);
    Step();
    test::Input::KeyUp(engine::KeyCode::Space);
    StepFrames(2);
    EXPECT_FLOAT_EQ(slow->Pitch(), 10);
    // The second press turns the speed-up off for voices started afterwards, while the one already
    // playing stays at 10.
    test::Input::KeyDown(engine::KeyCode::Space);
    Step();
    test::Input::KeyUp(engine::KeyCode::Space);
    StepFrames(2);
    auto next = Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-235");
    // Gives a speed-up that was still on the time to reach the new voice before its pitch is read.
    StepFrames(2);
    ASSERT_TRUE(next && next->IsLive());
    EXPECT_FLOAT_EQ(next->Pitch(), 1);
    EXPECT_FLOAT_EQ(slow->Pitch(), 10) << "a sped-up voice keeps its pitch";
}

}  // namespace
