// Reading in the living room, and the lamp and window that remember their
// look from one living-room scene to the next.
#include "engine/anim/animator.h"
#include "engine/time/time.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/characters.h"
#include "game/quests/father/father_living_room.h"
#include "game/widgets/room_props.h"
#include "tests/game/quests/father/father_fixture.h"

namespace {

using State = FatherMissionStartLivingRoom::State;

// Tests the reading step, from Dad's walk to the armchair to the scene change, and the lamp and
// window, whose look passes between scenes through BufferManager. ToArmchair() ends at the Book
// state, the one in which something to read is accepted; choosing an item puts the step back to
// None, which shuts out a second choice. What he is doing is read from the animator's flags and
// from what hangs on his hand.
class LivingRoomTest : public fathertest::FatherSceneTest {
protected:
    FatherMissionStartLivingRoom& Step() {
        return Get<FatherMissionStartLivingRoom>("/Steps/FatherMissionStartLivingRoom");
    }
    void ToArmchair() {
        Enter(Zell::Scenes::FatherLivingRoom);
        ASSERT_TRUE(RunUntil([&] { return Step().CurrentState() == State::Book; }, 10));
    }
    engine::anim::Animator& DadAnimator() { return *Characters::Dad::Instance->Animator; }
    std::string Shown(const std::string& path) {
        auto sprite = Get<engine::SpriteRenderer>(path).Sprite();
        return sprite ? sprite->Name() : "";
    }
};

TEST_F(LivingRoomTest, DadWearsHisSlippersAndTakesOnlyOneThingToReadOnceSeated) {
    log().ExpectNoErrors();
    // Set before Enter(), as the hallway leaves it, so that Dad opens the scene in skin 1, the
    // costume with the slippers.
    Zell::BufferManager::SetVar<int>("FatherSlippers", 1);
    Enter(Zell::Scenes::FatherLivingRoom);
    EXPECT_EQ(Characters::Dad::Instance->Animator->Controller(), Characters::Dad::Instance->Skins[1]);
    Tap("/BookRed");
    EXPECT_TRUE(Find("/BookRed").ActiveSelf()) << "ignored before he sits";
    ASSERT_TRUE(RunUntil([&] { return Step().CurrentState() == State::Book; }, 10));
    EXPECT_TRUE(DadAnimator().GetBool("Sit"));

    auto& newspaper = Find("/Newspaper").GetTransform();
    Tap("/Newspaper");
    EXPECT_EQ(Step().CurrentState(), State::None);
    // The state changes at the tap, but the newspaper needs this time to reach his hand.
    RunFor(0.9f);
    auto hand = Characters::Dad::Instance->GetLimb(Character::Limbs::LeftHand);
    EXPECT_EQ(newspaper.Parent(), hand.Get());
    EXPECT_TRUE(DadAnimator().GetBool("ReadNewspaper"));
    Tap("/BookRed");
    EXPECT_FALSE(DadAnimator().GetBool("ReadBook")) << "a second item while he reads is ignored";
    EXPECT_EQ(Find("/BookRed").GetTransform().Parent(), nullptr);
}

TEST_F(LivingRoomTest, ABookColoursTheBookInHisHand) {
    ToArmchair();
    // The expected colour comes from the item itself, so the test holds whatever shade the scene
    // gives the book.
    const engine::Color green = Get<ReadItem>("/BookGreen").ColorItem();
    Tap("/BookGreen");
    RunFor(0.9f);
    EXPECT_TRUE(DadAnimator().GetBool("ReadBook"));
    const engine::Color drawn = Get<SVGColor>("/Dad").Color();
    EXPECT_NEAR(drawn.g, green.g, 1e-4f);
    EXPECT_NEAR(drawn.r, green.r, 1e-4f);
}

TEST_F(LivingRoomTest, ReadingEndsAfterSevenSecondsOfRealTime) {
    ToArmchair();
    Tap("/BookRed");
    // With game time stopped, only a wait on real time can end. The checks at 6.8 s and 7.1 s
    // bracket the seven seconds.
    engine::Time::SetTimeScale(0);
    RunFor(6.8f);
    EXPECT_FALSE(Step().IsEnd());
    RunFor(0.3f);
    EXPECT_TRUE(Step().IsEnd()) << "the paused game does not hold the reading";
    engine::Time::SetTimeScale(1);
    EXPECT_TRUE(ReachScene("FatherLivingRoomTeaCeremony", 5));
}

// Both start in their first look without a value; a tap flips the look and
// the next living room shows it too.
TEST_F(LivingRoomTest, LampAndWindowKeepTheirLookAcrossTheLivingRooms) {
    Enter(Zell::Scenes::FatherLivingRoom);
    EXPECT_EQ(Shown("/Lamp/Picture"), "floor_lamp_on");
    EXPECT_EQ(Shown("/Window/Picture"), "window_curtains_open");
    Tap("/Lamp");
    Tap("/Window");
    EXPECT_EQ(Shown("/Lamp/Picture"), "floor_lamp_off");
    EXPECT_EQ(Shown("/Window/Picture"), "window_curtains_closed");
    // The default is true, the opposite of what is expected, so a look that was never stored fails
    // here too.
    EXPECT_FALSE(Zell::BufferManager::GetVar<bool>("FatherLamp", true));
    EXPECT_FALSE(Zell::BufferManager::GetVar<bool>("FatherWindow", true));
    // Goes straight to the last living room, past the tea scene, so the look can only come from
    // the stored values.
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::FatherLivingRoomPart2);
    ASSERT_TRUE(ReachScene("FatherLivingRoomPart2", 5));
    EXPECT_EQ(Shown("/Lamp/Picture"), "floor_lamp_off");
    EXPECT_EQ(Shown("/Window/Picture"), "window_curtains_closed");
}

}  // namespace
