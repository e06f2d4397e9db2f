// The tube search: taps before GrandPa stands ready or on a flying tube,
// his reactions, the hints, the lockers and the end in real time.
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/data/instantiate.h"
#include "engine/physics2d/collider.h"
#include "engine/time/time.h"
#include "game/frame/layer_controller.h"
#include "tests/game/quests/grandpa/grandpa_fixture.h"
#include "tests/support/scene_builder.h"

namespace {

using PositionType = InteractiveObjectPosition::PositionType;

// Plays the tube search in GrandPa's shipped scene, and its shortage of hiding places in a small
// room built by hand. Tests about input tap at the screen, while the others call Action on a tube,
// which counts as a find without a pointer. A find and its landing are separate moments: the tube
// stops needing collection at once but leaves m_Tubes when it lands, so tests that go on using the
// tubes copy that list first. Many checks listen for a voice line by its clip name, so the waits
// between finds must let the previous line run out.
class TubeSearchTest : public grandpatest::GrandpaSceneTest {
protected:
    std::string PathOf(const Tube& tube) { return "/Tubes/" + tube.Name(); }
    bool Praised() { return Playing("ts_dz-10") || Playing("ts_dz-11"); }
};

TEST_F(TubeSearchTest, TapsWhileGrandPaWalksOrOnAFlyingTubeAreIgnored) {
    log().ExpectNoErrors();
    Enter(Zell::Scenes::GranddadQuest);
    engine::Ref<Tube> tube;
    // There is no break, so the last tube at a Standart place is kept. Any of them would do, and
    // the assert below stops the test if the scene has none.
    for (auto& t : Search().m_Tubes)
        if (t->TypePosition() == PositionType::Standart) tube = t;
    ASSERT_TRUE(tube);
    ASSERT_FALSE(Search().IsStartMission());
    Tap(PathOf(*tube));
    EXPECT_TRUE(tube->NeedCollect()) << "GrandPa is still walking";
    ASSERT_TRUE(RunUntil([&] { return Search().IsStartMission(); }, 10));
    Tap(PathOf(*tube));
    EXPECT_FALSE(tube->NeedCollect());
    EXPECT_TRUE(Find("/Canvas/ProgressBar/" + tube->Name() + "/Ok").ActiveSelf()) << "its check mark";
    RunFor(0.3f);
    // The tube is 0.3 s into its flight. A second find would raise the reaction count to 2.
    Tap(PathOf(*tube));
    EXPECT_EQ(Search().ReactionCount(), 1) << "a flying tube is found once";
    RunFor(1.5f);
    // The scene starts with five tubes, and this one has left the list on landing.
    EXPECT_EQ(Search().m_Tubes.size(), 4u) << "landed in the box";
}

TEST_F(TubeSearchTest, GrandPaPraisesTheFirstFourthAndSeventhFind) {
    ToSearch();
    // Seven tubes: two more copies of the first.
    for (int i = 0; i < 2; ++i)
        Search().m_Tubes.push_back(engine::Instantiate(*Search().m_Tubes.front()));
    // A copy, because landed tubes drop out of m_Tubes while the loop below is still counting
    // through them.
    const std::vector<engine::Ref<Tube>> tubes = Search().m_Tubes;
    RunFor(2.2f);  // his greeting
    for (size_t find = 0; find < tubes.size(); ++find) {
        tubes[find]->Action();
        // Counting from 0, the praised finds are 0, 3 and 6.
        EXPECT_EQ(Praised(), find % 3 == 0) << "find " << find + 1;
        // Lets the praise end, otherwise it would still be playing at the next find and be taken
        // for a new one.
        RunFor(2.2f);
    }
}

TEST_F(TubeSearchTest, HelpLinesFirstThenTheLineOfTheFirstHiddenTubesPlace) {
    ToSearch();
    auto& step = Search();
    const std::vector<engine::Ref<Tube>> tubes = step.m_Tubes;
    // Indexed by the number of the PositionType, so the order of the lines must follow the order
    // of that enum.
    const char* byPlace[] = {"ts_dz-98", "ts_dz-82", "ts_dz-83"};
    const std::vector<std::string> expected{"grandpa help 1", "grandpa help 2",
                                            byPlace[static_cast<int>(tubes[0]->TypePosition())]};
    for (const std::string& line : expected) {
        // Just past the 4 s between two hints; the small surplus stays well below another interval
        // over the three rounds.
        RunFor(4.05f);
        EXPECT_TRUE(Playing(line)) << line;
        EXPECT_TRUE(Find(PathOf(*tubes[0]) + "/Outline").ActiveSelf()) << "the first tube in the scene's order";
        for (size_t i = 1; i < tubes.size(); ++i) {
            EXPECT_FALSE(Find(PathOf(*tubes[i]) + "/Outline").ActiveSelf());
            EXPECT_TRUE(tubes[i]->HelperTween.IsActive()) << "every hidden tube pulses";
        }
    }
    tubes[0]->Action();
    EXPECT_FALSE(Find(PathOf(*tubes[0]) + "/Outline").ActiveSelf());
    RunFor(4.05f);
    EXPECT_TRUE(Playing(byPlace[static_cast<int>(tubes[1]->TypePosition())])) << "the next hidden tube's place";
    EXPECT_TRUE(Find(PathOf(*tubes[1]) + "/Outline").ActiveSelf());
}

TEST_F(TubeSearchTest, TheStepEndsTwoSecondsOfRealTimeAfterTheLastLanding) {
    ToSearch();
    FindAllTubes();
    ASSERT_TRUE(RunUntil([&] { return Search().m_Tubes.empty(); }, 2));
    // Stops game time once the last tube is down, so that only a wait in real time can still end
    // the step. The step holds at 1.9 s and has moved on by 2.1 s.
    engine::Time::SetTimeScale(0);
    EXPECT_FALSE(Search().m_Lockers[0]->clickAllowed) << "the lockers lock";
    RunFor(1.9f);
    EXPECT_EQ(StepIndex(), 0);
    RunFor(0.2f);
    EXPECT_EQ(StepIndex(), 1) << "even at a time scale of 0";
    // The scale is global and would carry over into later tests. After it was set to 0 there are
    // only EXPECTs, which do not leave the test early, so this line is reached.
    engine::Time::SetTimeScale(1);
}

TEST_F(TubeSearchTest, ALockerTappedTwiceIsBackAsItWas) {
    Enter(Zell::Scenes::GranddadQuest);
    auto& door = Find("/NightstandDoor");
    auto& locker = Get<Locker>("/NightstandDoor");
    // Everything a tap changes, as five numbers: depth, collider height, mask shown, open picture
    // shown, sorting order. Comparing the whole list at the end shows that closing undoes each of
    // them.
    auto state = [&] {
        auto collider = door.GetComponent<engine::physics2d::Collider>();
        return std::vector<float>{door.GetTransform().Position().z, collider->Offset().y,
                                  Find("/NightstandDoor/Mask").ActiveSelf() ? 1.0f : 0.0f,
                                  Find("/NightstandDoor/Open").ActiveSelf() ? 1.0f : 0.0f,
                                  static_cast<float>(LayerController::GetOrderInLayer(door))};
    };
    const auto closed = state();
    EXPECT_EQ(closed, (std::vector<float>{-5, 0, 1, 0, -40}));
    // The closed door lies in front of what it hides; the open one behind
    // it, its collider moved down below a tube that may lie inside.
    ASSERT_TRUE(test::Input::TapWorld({7.2f, -2.6f}));
    StepFrames(3);
    EXPECT_TRUE(locker.IsOpen());
    EXPECT_EQ(state(), (std::vector<float>{5, -0.6f, 0, 1, 0}));
    // Lower than the first tap, because the collider of the open door has moved down by 0.6.
    ASSERT_TRUE(test::Input::TapWorld({7.2f, -3.9f}));
    StepFrames(3);
    EXPECT_FALSE(locker.IsOpen());
    EXPECT_EQ(state(), closed);
}

TEST_F(TubeSearchTest, MoreTubesThanPlacesKeepTheirOwnPlace) {
    test::SceneBuilder b("Tubes");
    auto& root = b.Root("Room");
    root.Child("Place").Position({3, 1, 0}).With<InteractiveObjectPosition>();
    root.Child("A").With<Tube>();
    // Away from the origin, so that keeping its place differs from being reset to zero.
    root.Child("B").Position({-2, -2, 0}).With<Tube>();
    root.Child("Step").With<GranddadMissionSearchTube>();
    b.Then([](engine::Scene& s) {
        auto step = test::SceneBuilder::Find(s, "/Room/Step")->GetComponent<GranddadMissionSearchTube>();
        step->m_Tubes = {test::SceneBuilder::Find(s, "/Room/A")->GetComponent<Tube>(),
                         test::SceneBuilder::Find(s, "/Room/B")->GetComponent<Tube>()};
        // One place for two tubes: A, first in the list, gets (3, 1, 0), and nothing is left for
        // B.
        step->m_TubesPositions = {test::SceneBuilder::Find(s, "/Room/Place")->GetComponent<InteractiveObjectPosition>()};
    });
    b.Register();
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    engine::SceneManager::LoadScene("Tubes");
    StepFrames(2);
    EXPECT_EQ(Find("/Room/A").GetTransform().Position(), engine::Vector3(3, 1, 0));
    EXPECT_EQ(Find("/Room/B").GetTransform().Position(), engine::Vector3(-2, -2, 0));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "no hiding place for tube 'B'"));
}

}  // namespace
