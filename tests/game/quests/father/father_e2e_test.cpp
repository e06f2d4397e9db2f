// Dad's four shipped scenes played headless with taps from the door to his
// bed: the values they hand on, the sleep flag and the sleep scene.
#include "engine/store/key_value_store.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/mission_controller.h"
#include "game/quests/father/father_bedtime.h"
#include "game/quests/father/father_cup.h"
#include "game/quests/father/father_hallway.h"
#include "game/quests/father/father_living_room.h"
#include "game/quests/father/tea_ceremony.h"
#include "tests/game/quests/father/father_fixture.h"

namespace {

// Plays Dad's quest in a single run, by taps alone, through four scenes and on to the sleep scene.
// Every stretch waits for its scene and for the step to reach the state that accepts the tap,
// since an early tap is ignored and the run would stall. Step pointers are fetched again after
// each scene change because they belong to the scene that was left. The slippers, cup and tea
// values are checked when written and once more at the end.
class FatherQuestTest : public fathertest::FatherSceneTest {
protected:
    // The point is the middle of the 1280 by 720 screen; any graphic hit there counts as a cover.
    bool Covered() { return !engine::ui::EventSystem::RaycastGraphics({640, 360}).empty(); }
    void WaitUncovered() {
        // A failed ASSERT returns from this helper only, so the test records the failure and still
        // goes on to its next line.
        ASSERT_TRUE(RunUntil([&] { return !Covered(); }, 3));
    }
};

TEST_F(FatherQuestTest, FromTheDoorbellToDadsBed) {
    log().ExpectNoErrors();
    Enter(Zell::Scenes::FatherHallway);

    // The hallway.
    auto* hall = &Get<FatherMissionStart>("/Steps/FatherMissionStart");
    ASSERT_TRUE(RunUntil([&] { return hall->CurrentState() == FatherMissionStart::State::OpenDoor; }, 5));
    // The camera is still sliding to the door, and Tap() fails for an object that is off the
    // screen.
    RunFor(1.2f);
    Tap("/EntranceDoor");
    ASSERT_TRUE(RunUntil([&] { return hall->CurrentState() == FatherMissionStart::State::Undress; }, 15));
    RunFor(3.2f);
    for (int piece = 0; piece < 4; ++piece) {
        // A tap made while m_CanUse is false takes nothing, so without this wait fewer than four
        // pieces would come off and the slippers' state would not be reached.
        ASSERT_TRUE(RunUntil([&] { return hall->m_CanUse; }, 3));
        Tap("/Dad");
    }
    ASSERT_TRUE(
        RunUntil([&] { return hall->CurrentState() == FatherMissionStart::State::SubmitSlippers; }, 3));
    RunFor(1.2f);
    Tap("/Slippers");
    ASSERT_TRUE(ReachScene("FatherLivingRoom", 20));
    // The default of -1 tells a value that was never written from the 1 stored for the slippers.
    EXPECT_EQ(Zell::BufferManager::GetVar<int>("FatherSlippers", -1), 1);

    // Reading.
    WaitUncovered();
    auto* reading = &Get<FatherMissionStartLivingRoom>("/Steps/FatherMissionStartLivingRoom");
    ASSERT_TRUE(
        RunUntil([&] { return reading->CurrentState() == FatherMissionStartLivingRoom::State::Book; }, 10));
    Tap("/BookGreen");
    ASSERT_TRUE(ReachScene("FatherLivingRoomTeaCeremony", 12));

    // The cup and the tea.
    WaitUncovered();
    auto* design = &Get<CupVariant>("/Designs/Design3");
    ASSERT_TRUE(RunUntil([&] { return design->clickAllowed; }, 3));
    Tap("/Designs/Design3");
    EXPECT_EQ(Zell::BufferManager::GetVar<Cup::CapVariants::Type>("CupVariant"),
              Cup::CapVariants::Type::Third);
    ASSERT_TRUE(RunUntil([] { return MissionController::Instance->CurrentIndex() == 1; }, 3));
    RunFor(1.1f);
    auto* tea = &Get<FatherMissionTeaCeremony>("/Steps/FatherMissionTeaCeremony");
    Tap("/Coffee");
    // Coffee is refused without moving the step on, so the black tea can still be chosen.
    EXPECT_EQ(tea->CurrentState(), FatherMissionTeaCeremony::State::Tea);
    Tap("/BlackTea");
    ASSERT_TRUE(RunUntil([&] { return tea->CurrentState() == FatherMissionTeaCeremony::State::Other; }, 4));
    Tap("/Sugar");
    // The sugar must be used up first, leaving one item, because the teapot does not answer before
    // its turn.
    ASSERT_TRUE(RunUntil([&] { return tea->m_TeaCeremonyItems.size() == 1; }, 4));
    Tap("/Teapot");
    ASSERT_TRUE(ReachScene("FatherLivingRoomPart2", 12));
    EXPECT_EQ(Zell::BufferManager::GetVar<Cup::Liquid::Type>("Cup"), Cup::Liquid::Type::BlackTea);

    // Drinking and the light.
    WaitUncovered();
    auto* end = &Get<FatherMissionEnd>("/Steps/FatherMissionEnd");
    ASSERT_TRUE(RunUntil([&] { return end->CurrentState() == FatherMissionEnd::State::TurnOff; }, 20));
    EXPECT_EQ(engine::Store().GetInt("DadSleep", 0), 1);
    Tap("/Switch");
    ASSERT_TRUE(ReachScene("DadSleep", 8));
    // Read again two scenes after the slippers were put on, to show that the scene changes do not
    // clear the values.
    EXPECT_EQ(Zell::BufferManager::GetVar<int>("FatherSlippers", -1), 1);
    EXPECT_EQ(Zell::BufferManager::GetVar<Cup::CapVariants::Type>("CupVariant"),
              Cup::CapVariants::Type::Third);
    EXPECT_EQ(Zell::BufferManager::GetVar<Cup::Liquid::Type>("Cup"), Cup::Liquid::Type::BlackTea);
}

}  // namespace
