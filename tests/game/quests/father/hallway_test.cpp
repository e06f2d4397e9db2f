// The hallway: the bell, the door, the pieces Dad takes off one at a time,
// the boots' costume, the slippers and the way into the living room.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/characters.h"
#include "game/quests/father/father_hallway.h"
#include "game/tutorials/hints.h"
#include "game/widgets/wish_cloud.h"
#include "tests/game/quests/father/father_fixture.h"

namespace {

using State = FatherMissionStart::State;
using Zell::Audio::AudioControllerBase;

// Takes the hallway step from the doorbell to Dad's exit by tapping the door, his clothes and the
// slippers. The step's state goes from None to OpenDoor, Undress and SubmitSlippers, then back to
// None as he leaves. ToTheDoor() and ToUndressing() bring a test to the state it needs and then
// let the camera finish its slide, since a tap needs its target on the screen. Progress is read
// from m_FatherClothes, which loses a piece when a tap is accepted, and from m_CanUse, which tells
// whether the next tap will be.
class HallwayTest : public fathertest::FatherSceneTest {
protected:
    FatherMissionStart& Step() { return Get<FatherMissionStart>("/Steps/FatherMissionStart"); }
    void ToTheDoor() {
        Enter(Zell::Scenes::FatherHallway);
        ASSERT_TRUE(RunUntil([&] { return Step().CurrentState() == State::OpenDoor; }, 5));
        StepFrames(70);  // the camera's slide to the door
    }
    void ToUndressing() {
        ToTheDoor();
        Tap("/EntranceDoor");
        ASSERT_TRUE(RunUntil([&] { return Step().CurrentState() == State::Undress; }, 15));
        StepFrames(200);  // the camera's slide back
    }
    int Pieces() { return static_cast<int>(Step().m_FatherClothes.size()); }
    // Gives the index of the skin whose controller Dad's animator is using, or "quest" when it
    // matches none of them, as with the clothes he arrives in.
    std::string Costume() {
        auto dad = Characters::Dad::Instance;
        for (size_t i = 0; i < dad->Skins.size(); ++i)
            if (dad->Animator->Controller() == dad->Skins[i]) return std::to_string(i);
        return "quest";
    }
};

TEST_F(HallwayTest, TheBellRingsAfterTheGreetingAndTheDoorLetsDadIn) {
    log().ExpectNoErrors();
    Enter(Zell::Scenes::FatherHallway);
    auto& door = Get<Door>("/EntranceDoor");
    EXPECT_FALSE(door.clickAllowed) << "no door before the bell";
    // A door the scene let open early is not the step's business.
    const float outside = Find("/Dad").GetTransform().Position().x;
    // Calling Action() goes round the closed click gate. The step is still at None, so the door
    // must neither move it on nor bring Dad in.
    door.Action();
    RunFor(0.5f);
    EXPECT_EQ(Step().CurrentState(), State::None);
    EXPECT_EQ(Find("/Dad").GetTransform().Position().x, outside);
    // Puts the door back as it was, so that the tap below opens it instead of finding it already
    // open.
    door.ChangeState();

    ASSERT_TRUE(RunUntil([&] { return Step().CurrentState() == State::OpenDoor; }, 5));
    EXPECT_TRUE(Get<engine::anim::Animator>("/Bell").GetBool("Ring"));
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("doorbell_6"));
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("ts_dz-7"));
    RunFor(1.2f);
    EXPECT_GT(engine::Camera::Main()->GetTransform().Position().x, 4.0f) << "at the door end of the hallway";

    Tap("/EntranceDoor");
    EXPECT_TRUE(door.IsOpen());
    EXPECT_FALSE(door.clickAllowed);
    EXPECT_FALSE(AudioControllerBase::IsSoundPlaying("doorbell_6"));
    EXPECT_FALSE(Get<engine::anim::Animator>("/Bell").GetBool("Ring"));
    // Opening the door removes the first hint from the list, which leaves the undressing hint at
    // the front.
    EXPECT_EQ(Step().m_VoiceHelp, std::vector<std::string>{"ts_dz-17"}) << "the door's hint is used up";
    ASSERT_TRUE(RunUntil([&] { return Step().CurrentState() == State::Undress; }, 15));
    EXPECT_NEAR(Find("/Dad").GetTransform().Position().x, Find("/Marks/Start").GetTransform().Position().x,
                0.05f);
    EXPECT_FALSE(door.IsOpen()) << "closed behind him";
    EXPECT_TRUE(WishCloud::instance->IsActive());
    EXPECT_TRUE(Find("/WishCloud/Clothes").ActiveSelf());
    RunFor(1.1f);
    EXPECT_NEAR(Find("/Bell").GetTransform().LocalEulerAngles().z, 0, 0.01f) << "the bell settled";
}

TEST_F(HallwayTest, RapidTapsOnDadTakeOnePieceAtATime) {
    ToUndressing();
    // The transform is held by reference because the path does not last: once the hat flies it has
    // no parent and is found as "/Hat" instead of "/Dad/Hat".
    auto& hat = Find("/Dad/Hat").GetTransform();
    Tap("/Dad");
    EXPECT_EQ(Pieces(), 3) << "the hat is asked for";
    EXPECT_FALSE(Step().m_CanUse);
    // Both taps fall while m_CanUse is false, so the count stays at 3 and no further piece is
    // queued for later.
    Tap("/Dad");
    Tap("/Dad");
    EXPECT_EQ(Pieces(), 3) << "refused while the hat waits for its give animation";
    ASSERT_TRUE(RunUntil([&] { return Step().m_CanUse; }, 2));
    EXPECT_TRUE(hat.Parent() == nullptr) << "the hat flies";
    Tap("/Dad");
    EXPECT_EQ(Pieces(), 2) << "the next tap is accepted while the hat flies";
    RunFor(2.5f);
    // The hat has left the list, so tapping it must not take another piece in its place.
    Tap("/Hat");
    EXPECT_EQ(Pieces(), 2) << "a piece already off does nothing";
}

TEST_F(HallwayTest, TheBootsChangeTheCostumeBeforeTheyFly) {
    ToUndressing();
    EXPECT_EQ(Costume(), "quest");
    auto& boots = Find("/Dad/Boots").GetTransform();
    const engine::Vector3 onDad = boots.Position();
    Tap("/Dad/Boots");
    EXPECT_EQ(Costume(), "3");
    EXPECT_EQ(Pieces(), 3);
    // Only the few frames of the tap have passed, so boots still within one unit of their place
    // show that the costume changes at the start of the flight and not on landing.
    EXPECT_LT(engine::Vector3::Distance(boots.Position(), onDad), 1.0f) << "the costume changed as they left";
    // The costume is a different animator controller, so the walking speed has to survive the
    // swap.
    EXPECT_FLOAT_EQ(Characters::Dad::Instance->Animator->GetFloat("WalkSpeed"), 1.5f)
        << "the walk keeps its pace";
}

TEST_F(HallwayTest, AllPiecesOffThenTheSlippersSendDadOut) {
    log().ExpectNoErrors();
    ToUndressing();
    Tap("/Slippers");
    EXPECT_EQ(Step().CurrentState(), State::Undress) << "slippers before the pieces are ignored";
    std::vector<engine::SpriteRenderer*> pictures;
    // The renderers are collected before any tap, because a piece that leaves Dad can no longer be
    // found under "/Dad".
    for (const char* piece : {"/Dad/Umbrella", "/Dad/Hat", "/Dad/Boots", "/Dad/Briefcase"})
        pictures.push_back(&Get<engine::SpriteRenderer>(std::string(piece) + "/Picture"));
    for (const char* piece : {"/Dad/Umbrella", "/Dad/Hat", "/Dad/Boots", "/Dad/Briefcase"}) {
        ASSERT_TRUE(RunUntil([&] { return Step().m_CanUse; }, 3));
        // The component is fetched before the tap for the same reason, then looked up in the list
        // to prove that this very piece was removed.
        auto tapped = Find(piece).GetComponent<FatherClothes>();
        Tap(piece);
        EXPECT_EQ(std::count(Step().m_FatherClothes.begin(), Step().m_FatherClothes.end(), tapped), 0)
            << piece << " itself is taken, not the first piece";
    }
    ASSERT_TRUE(RunUntil([&] { return Step().CurrentState() == State::SubmitSlippers; }, 3));
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("ts_dz-12"));
    EXPECT_TRUE(Find("/WishCloud/Slippers").ActiveSelf());
    RunFor(2.5f);
    // Stacked one above another as they arrived, behind the wardrobe's door.
    std::set<int> orders;
    for (auto* p : pictures) orders.insert(p->SortingOrder());
    // A set drops duplicates, so two pieces sharing a sorting order would leave fewer than four
    // values and fail the comparison.
    EXPECT_EQ(orders, (std::set<int>{-89, -88, -87, -86}));
    EXPECT_NEAR(Find("/Wardrobe/SlidingDoor").GetTransform().Position().x,
                Find("/Wardrobe/RightCompartment").GetTransform().Position().x, 0.01f);

    Tap("/Slippers");
    // The state is cleared by the tap itself, while the costume and the stored value are checked
    // 2.2 s later, after the slippers have reached him.
    EXPECT_EQ(Step().CurrentState(), State::None);
    RunFor(2.2f);
    EXPECT_EQ(Costume(), "1");
    EXPECT_EQ(Zell::BufferManager::GetVar<int>("FatherSlippers", -1), 1);
    EXPECT_FALSE(Find("/Slippers").ActiveSelf());
    EXPECT_TRUE(Get<Door>("/ExitDoor").IsOpen());
    EXPECT_TRUE(ReachScene("FatherLivingRoom", 15));
}

// One list of hint voices with what it should lead to: doorHint for "ts_dz-8" at the door,
// laterHint for "ts_dz-17" during the undressing.
struct HintCase {
    std::vector<std::string> hints;
    bool doorHint;
    bool laterHint;
};

class HallwayHintTest : public HallwayTest, public ::testing::WithParamInterface<HintCase> {};

// The first entry is the door's hint (with a finger while another entry
// follows); the next is the undressing hint. A short list plays nothing later.
TEST_P(HallwayHintTest, HintVoicesFollowTheList) {
    log().ExpectNoErrors();
    const HintCase& c = GetParam();
    ToTheDoor();
    // The list is replaced once the step is at the door but before its hint is due, so the hint is
    // taken from the test's list and not the scene's.
    Step().m_VoiceHelp = c.hints;
    // With an empty list nothing will come, so the wait may run its full 5 s; the second half of
    // the condition accepts that timeout for this case only.
    ASSERT_TRUE(RunUntil(
                    [] {
                        return FingerHelper::m_Tutorial != nullptr ||
                               AudioControllerBase::IsSoundPlaying("ts_dz-8");
                    },
                    5) ||
                !c.doorHint);
    EXPECT_EQ(AudioControllerBase::IsSoundPlaying("ts_dz-8"), c.doorHint);
    StepFrames(2);
    // Two entries bring the finger, while one entry or none does not.
    EXPECT_EQ(FingerHelper::m_Tutorial != nullptr, c.hints.size() > 1);

    Tap("/EntranceDoor");
    EXPECT_EQ(FingerHelper::m_Tutorial, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Step().CurrentState() == State::Undress; }, 15));
    RunFor(2.0f + 5.1f);  // "ts_dz-9", then the hint's wait
    // The door's opening uses up the first entry: a list of two still has "ts_dz-17" to play, a
    // list of one has nothing left.
    EXPECT_EQ(AudioControllerBase::IsSoundPlaying("ts_dz-17"), c.laterHint);
    EXPECT_EQ(FingerHelper::m_Tutorial, nullptr) << "no finger once the door is open";
}

INSTANTIATE_TEST_SUITE_P(Lists, HallwayHintTest,
                         ::testing::Values(HintCase{{"ts_dz-8", "ts_dz-17"}, true, true},
                                           HintCase{{"ts_dz-8"}, true, false}, HintCase{{}, false, false}));

}  // namespace
