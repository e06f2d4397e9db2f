// A dream opened from a bedroom in the shipped game speaks its intro first:
// the lines are heard and the round's timer waits for them.
#include <gtest/gtest.h>

#include "framework/audio/playing_sound.h"
#include "framework/scenes/scene_loader.h"
#include "game/dreams/jumper/jumper.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/timer.h"
#include "tests/support/shipped_game.h"

namespace {

class IntroVoicesTest : public test::ShippedGameTest {};

TEST_F(IntroVoicesTest, NailJumperAfterDadsBedroomTimerWaitsForTheIntro) {
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    ASSERT_TRUE(ReachScene("DadSleep", 5));
    RunFor(3);
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::JumperNail);
    ASSERT_TRUE(ReachScene("JumperNail", 5));
    StepFrames(3);
    auto* init = MissionController::Instance->m_Sequence.at(0).As<InitJumper>().Get();
    ASSERT_TRUE(init && init->m_Speaker);
    auto speaker = init->m_Speaker;
    EXPECT_TRUE(speaker->IsLive()) << "the intro is heard";
    ASSERT_TRUE(Timer::instance);
    EXPECT_FALSE(Timer::instance->IsCounting()) << "the round waits for the intro";
    // Three lines of two seconds with half a second between them.
    RunFor(5);
    EXPECT_TRUE(speaker->IsLive());
    EXPECT_FALSE(Timer::instance->IsCounting());
    ASSERT_TRUE(RunUntil([&] { return Zell::Audio::IsFinished(speaker); }, 5));
    EXPECT_TRUE(RunUntil([] { return Timer::instance && Timer::instance->IsCounting(); }, 0.5f));
}

}  // namespace
