// The shipped nail jumper played headless: opened after Dad's bedroom, Dad
// plays with his own intro, taps hammer nails, the best is kept under the
// scene's name and the panel leads back to the bedroom.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/scenes/scene_loader.h"
#include "engine/anim/animator.h"
#include "engine/physics2d/body.h"
#include "game/dreams/jumper/hydrant_jumper.h"
#include "game/dreams/jumper/jumper.h"
#include "game/dreams/jumper/nail_jumper.h"
#include "game/dreams/runner/character_runner.h"
#include "game/frame/characters.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/end_panels.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

// Plays the jumper dreams on the shipped scenes, from a bedroom into the dream and, in the full
// rounds, through to the result panel and back. The bedroom comes first because it decides who
// plays and where the panel's button leads. In the mission sequence, step 0 sets up the character
// and intro and step 1 is the round itself. Rounds are played by loops that tap, let game time
// pass and stop at the panel or a time limit, so a stuck round fails instead of hanging.
class JumperDreamTest : public test::ShippedGameTest {
protected:
    // Into the bedroom, then on to the dream the way its dream button goes.
    void OpenAfterBedroom(Zell::Scenes bedroom, Zell::Scenes dream) {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(bedroom);
        ASSERT_TRUE(ReachScene(Zell::SceneName(bedroom), 5));
        RunFor(3);
        Zell::SceneLoader::SwitchToScene(dream);
        ASSERT_TRUE(ReachScene(Zell::SceneName(dream), 5));
    }
    bool PanelShown() {
        // Each link is tested before the next is used, since the panel may not exist yet when a
        // loop asks.
        return ResultPanel::Instance && ResultPanel::Instance->m_Panel && ResultPanel::Instance->m_Panel->ActiveSelf();
    }
};

TEST_F(JumperDreamTest, NailJumperAfterDadsBedroomDadHammersNailsAndThePanelLeadsBack) {
    OpenAfterBedroom(Zell::Scenes::DadSleep, Zell::Scenes::JumperNail);
    StepFrames(3);
    auto* step = MissionController::Instance->m_Sequence.at(1).As<HummerJumper>().Get();
    ASSERT_TRUE(step);
    ASSERT_TRUE(step->m_Runner);
    EXPECT_EQ(step->m_Runner->GetSceneObject().Name(), "Dad");
    EXPECT_FALSE(Find("/GrandPa").ActiveSelf());
    auto* init = MissionController::Instance->m_Sequence.at(0).As<InitJumper>().Get();
    ASSERT_TRUE(init);
    EXPECT_EQ(init->m_CharacterJumper.m_Character, Enums::Characters::Dad);
    ASSERT_TRUE(init->m_Speaker) << "Dad's intro was asked for";
    EXPECT_EQ(InitJumper::IntroLines("JumperNail", init->m_CharacterJumper.m_Character).front(), "ts_dz-203");
    // Taken before the first tap, so the distance covered can be measured once the panel is up.
    const float startX = step->m_Runner->GetTransform().Position().x;
    float t = 0;
    // At one tap per 0.4 s, the limit of 120 s allows about 300 taps. The check after the loop
    // tells a finished round from one that ran out of time.
    while (!PanelShown() && t < 120) {
        test::Input::Tap({900, 300});
        RunFor(0.4f);
        t += 0.4f;
    }
    ASSERT_TRUE(PanelShown());
    EXPECT_GT(step->m_Runner->GetTransform().Position().x - startX, 60) << "he ran the round";
    RunFor(4);
    const int score = std::stoi(ResultPanel::Instance->m_CurrentScoreText->GetText());
    // A landing still in the air at the end scores on after the panel; the panel shows the round's.
    EXPECT_LE(score, step->CountPoints());
    EXPECT_GT(score, 0);
    // The default of -1 can't be mistaken for a score, so a key that was never written fails here.
    EXPECT_EQ(engine::Store().GetInt("JumperNail", -1), score);
    // The value in the store is not enough: the key must also have reached the saved data.
    EXPECT_TRUE(store->Saved().count("JumperNail")) << "the new best is saved";
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("DadSleep", 5));
}

// The other shipped jumpers, each from its first candidate's bedroom, to the panel and back.
TEST_F(JumperDreamTest, PuddleAndSurpriseJumpersFromTheirBedroomsToThePanelAndBack) {
    // Each row gives the bedroom to start from, the dream to play and the name of the character
    // object expected to run.
    const struct {
        Zell::Scenes bedroom, dream;
        const char* player;
    } cases[] = {{Zell::Scenes::ZinnieSleep, Zell::Scenes::JumperPuddle, "Zinnie"},
                 {Zell::Scenes::MomSleep, Zell::Scenes::JumperSurprise, "Mom"}};
    // The game is started once for both rows. The second row goes on from the bedroom the first
    // one returned to, with the same store.
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    for (const auto& c : cases) {
        const std::string dream = Zell::SceneName(c.dream);
        Zell::SceneLoader::SwitchToScene(c.bedroom);
        ASSERT_TRUE(ReachScene(Zell::SceneName(c.bedroom), 5));
        RunFor(3);
        Zell::SceneLoader::SwitchToScene(c.dream);
        ASSERT_TRUE(ReachScene(dream, 5));
        StepFrames(3);
        // Taken as the base Jumper, because the two dreams use different kinds of round.
        auto* step = MissionController::Instance->m_Sequence.at(1).As<Jumper>().Get();
        ASSERT_TRUE(step && step->m_Runner) << dream;
        EXPECT_EQ(step->m_Runner->GetSceneObject().Name(), c.player) << dream;
        float t = 0;
        while (!PanelShown() && t < 120) {
            test::Input::Tap({900, 300});
            RunFor(0.4f);
            t += 0.4f;
        }
        ASSERT_TRUE(PanelShown()) << dream;
        RunFor(4);
        const int score = std::stoi(ResultPanel::Instance->m_CurrentScoreText->GetText());
        EXPECT_GT(score, 0) << dream;
        // The scene's name doubles as the key of the best score, so each dream keeps its own.
        EXPECT_EQ(engine::Store().GetInt(dream, -1), score) << dream;
        TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
        EXPECT_TRUE(ReachScene(Zell::SceneName(c.bedroom), 5)) << dream;
    }
}

// The hydrant jumper from Dad's dream button: Dad in his hydrant look opens
// each hydrant with the wrench that fits its screw and throws boomerangs in
// between; the best is kept under the scene's name and the panel leads back.
TEST_F(JumperDreamTest, HydrantJumperFromDadsDreamButtonWrenchesAndBoomerangsToThePanelAndBack) {
    // His last dream is paid with coins.
    engine::Store().SetInt("Coins", 15);
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadSleep);
    ASSERT_TRUE(ReachScene("DadSleep", 5));
    RunFor(3);
    // Goes through the real button, unlike the tests that switch scenes directly, so paying with
    // coins is part of the path.
    TapUi(Find("/Canvas/Dreams/Dream4/Button"));
    ASSERT_TRUE(ReachScene("JumperHydrant", 5));
    StepFrames(3);
    auto* step = MissionController::Instance->m_Sequence.at(1).As<HydrantJumper>().Get();
    ASSERT_TRUE(step && step->m_Runner);
    EXPECT_EQ(step->m_Runner->GetSceneObject().Name(), "Dad");
    EXPECT_FALSE(Find("/GrandPa").ActiveSelf());
    auto* init = MissionController::Instance->m_Sequence.at(0).As<InitJumper>().Get();
    ASSERT_TRUE(init && init->m_Speaker) << "Dad's intro was asked for";
    EXPECT_TRUE(Zell::Audio::AudioControllerBase::IsSoundPlaying("ts_dz-206", true)) << "and is heard";
    auto dad = Find("/Dad/Root/Animator").GetComponent<engine::anim::Animator>();
    ASSERT_TRUE(dad && dad->Controller());
    // Compares the controller in use with entry 5 of Dad's skins, the look he wears for this
    // dream.
    EXPECT_EQ(dad->Controller().Get(), Find("/Dad").GetComponent<Characters::Dad>()->Skins.at(5).Get())
        << "skin 5";
    auto boomerang = Find("/BoomerangDad").GetComponent<Boomerang>();
    ASSERT_TRUE(boomerang);

    int presses = 0, flights = 0;
    bool flying = false;
    float t = 0, sinceThrow = 0;
    while (!PanelShown() && t < 120) {
        // A current hydrant takes priority, and its ID picks the button of the wrench that fits.
        // The press uses the hydrant up, so later passes do not press again for it and presses
        // counts hydrants, not passes.
        if (HydrantJumper::m_Hydrant) {
            TapUi(Find("/Canvas/Wrenches/Button" + std::to_string(HydrantJumper::m_Hydrant->ID())));
            ++presses;
        } else if (sinceThrow > 1.5f) {
            test::Input::Tap({900, 300});
            sinceThrow = 0;
        }
        RunFor(0.1f);
        t += 0.1f;
        sinceThrow += 0.1f;
        // Counts a flight once, on the change from ready to flying. The flag from the previous
        // pass has to be read before the next line updates it; otherwise no flight would be
        // counted.
        if (!boomerang->Ready && !flying) ++flights;
        flying = !boomerang->Ready;
    }
    ASSERT_TRUE(PanelShown());
    EXPECT_GT(presses, 5);
    EXPECT_GT(flights, 3) << "taps off the buttons throw";
    RunFor(4);
    const int score = std::stoi(ResultPanel::Instance->m_CurrentScoreText->GetText());
    // Boomerang hits may add to the score, so presses only sets a lower bound. One is taken off
    // for a wrench still turning when the round ends.
    EXPECT_GE(score, presses - 1) << "every fitting wrench opened its hydrant (the last may open after the end)";
    EXPECT_EQ(engine::Store().GetInt("JumperHydrant", -1), score);
    EXPECT_TRUE(store->Saved().count("JumperHydrant")) << "the new best is saved";
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("DadSleep", 5));
}

TEST_F(JumperDreamTest, HydrantJumperFromGranddadsBedroomPlaysGranddadInHisFirstSkin) {
    OpenAfterBedroom(Zell::Scenes::GranddadSleep, Zell::Scenes::JumperHydrant);
    StepFrames(3);
    auto* step = MissionController::Instance->m_Sequence.at(1).As<HydrantJumper>().Get();
    ASSERT_TRUE(step && step->m_Runner);
    EXPECT_EQ(step->m_Runner->GetSceneObject().Name(), "GrandPa");
    auto grandpa = Find("/GrandPa/Root/Animator").GetComponent<engine::anim::Animator>();
    ASSERT_TRUE(grandpa);
    // Granddad wears the first entry of his own skins here, where Dad needs the one at index 5.
    EXPECT_EQ(grandpa->Controller().Get(), Find("/GrandPa").GetComponent<Characters::GrandPa>()->Skins.at(0).Get());
    float t = 0;
    // Two points are enough to show that his wrenches work, so the round is not played to its end.
    // No boomerangs are thrown on purpose, which leaves the points to the wrenches.
    while (step->CountPoints() < 2 && t < 40) {
        if (HydrantJumper::m_Hydrant)
            TapUi(Find("/Canvas/Wrenches/Button" + std::to_string(HydrantJumper::m_Hydrant->ID())));
        RunFor(0.1f);
        t += 0.1f;
    }
    EXPECT_GE(step->CountPoints(), 2) << "his wrenches open hydrants too";
}

TEST_F(JumperDreamTest, GranddadMountsHisPogoWithABumpThatPressesDownThenLaunchesHimForward) {
    OpenAfterBedroom(Zell::Scenes::GranddadSleep, Zell::Scenes::JumperNail);
    auto body = Find("/GrandPa").GetComponent<engine::physics2d::Body>();
    auto pogo = Find("/GrandPa").GetComponent<Dreams::Jumper::CharacterPogo>();
    ASSERT_TRUE(body && pogo);
    const auto& forces = pogo->m_PogoJumpSettings;
    // The mounting clip's events set these velocities as they are; the frame's physics comes later.
    bool bumped = false, launched = false;
    // Advances a single frame at a time, because each velocity may be visible for one frame only
    // before physics changes it.
    for (int frame = 0; frame < 600 && !launched; ++frame) {
        StepFrames(1);
        const engine::Vector2 v = body->Velocity();
        if (v == forces.BumpForce) bumped = true;
        // The takeoff counts only once the bump has been seen, so the test checks the order of the
        // two and not just that both occur.
        if (bumped && v == forces.BupmTakeoffForce) launched = true;
    }
    EXPECT_TRUE(bumped) << "the bump presses the pogo down";
    EXPECT_TRUE(launched) << "and the takeoff after it throws him forward";
}

}  // namespace
