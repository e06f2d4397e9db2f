// Dad drinks his tea on his animation's events, walks to the door, and the
// light goes off once however often the switch is tapped.
#include <string>

#include "engine/anim/animator.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/light_switch.h"
#include "game/quests/father/father_bedtime.h"
#include "game/quests/father/father_cup.h"
#include "game/tutorials/hints.h"
#include "game/widgets/room_props.h"
#include "tests/game/quests/father/father_fixture.h"

namespace {

using Zell::Audio::AudioControllerBase;
using State = FatherMissionEnd::State;

// Opens Dad's last living-room scene and follows it from the tea to the light switch. Drinking()
// holds the cup and its item in fields, while End() is the next step, whose object becomes active
// once the drinking is over. The cup's design and tea come in through BufferManager before
// Enter(), the sleep flag goes out through the store, and the light is announced through
// EventAggregator. RunUntil waits for a state with an upper limit; RunFor is used where the delay
// itself matters.
class BedtimeTest : public fathertest::FatherSceneTest {
protected:
    void TearDown() override {
        // The switch test's listener captures a local counter, so it must not outlive that test.
        // It is removed here because a failed ASSERT leaves the test body early and would skip a
        // removal written at its end.
        EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this);
        fathertest::FatherSceneTest::TearDown();
    }
    FatherMissionEnd& End() { return Get<FatherMissionEnd>("/Steps/FatherMissionEnd"); }
    // The cup is in Dad's hand from the first frame: reached through the step.
    FatherMissionTakeTea& Drinking() { return Get<FatherMissionTakeTea>("/Steps/FatherMissionTakeTea"); }
    Cup& TheCup() { return *Drinking().m_Cup; }
    CupItem& Item() { return *Drinking().m_CupItem; }
    std::string Sprite(const std::string& path) { return Name(Get<engine::SpriteRenderer>(path)); }
    // A renderer without a sprite gives an empty name, so a comparison fails with a message
    // instead of following a null sprite.
    static std::string Name(engine::SpriteRenderer& r) { return r.Sprite() ? r.Sprite()->Name() : ""; }
};

TEST_F(BedtimeTest, OpenedAloneTheCupHoldsGreenTeaInItsOwnLook) {
    log().ExpectNoErrors();
    Enter(Zell::Scenes::FatherLivingRoomPart2);
    EXPECT_EQ(TheCup().Type(), Cup::Liquid::Type::GreenTea);
    // The expected colour is read from the cup's own list, where entry 0 is the green tea, so a
    // change of shade does not break the test.
    const engine::Color green = TheCup().m_Liquids[0].m_Color;
    EXPECT_NEAR(TheCup().m_TeaSprite->Color().g, green.g, 1e-4f);
    EXPECT_EQ(Name(*TheCup().m_FrontSprite), "cup_front_plain");
    EXPECT_EQ(Characters::Dad::Instance->Animator->Controller(), Characters::Dad::Instance->Skins[0]);
}

TEST_F(BedtimeTest, DadDrinksOnHisAnimationsEventsAndPutsTheCupBack) {
    log().ExpectNoErrors();
    // Both values must be in place before Enter(), as the tea room would have left them; the test
    // above shows the look the cup takes without them.
    Zell::BufferManager::SetVar<Cup::CapVariants::Type>("CupVariant", Cup::CapVariants::Type::Second);
    Zell::BufferManager::SetVar<Cup::Liquid::Type>("Cup", Cup::Liquid::Type::BlackTea);
    Enter(Zell::Scenes::FatherLivingRoomPart2);
    auto& item = Item();
    auto dad = Characters::Dad::Instance;
    EXPECT_EQ(item.GetTransform().Parent(), dad->GetLimb(Character::Limbs::RightHand).Get()) << "in his hand";
    EXPECT_TRUE(dad->Animator->GetBool("Sit"));
    EXPECT_EQ(dad->Direction(), -1) << "turned to the room";
    RunFor(0.15f);
    EXPECT_EQ(Name(*TheCup().m_FrontSprite), "cup_front_dots");
    ASSERT_TRUE(RunUntil([&] { return TheCup().m_IsRotated; }, 4)) << "tilted at \"RotateCup\"";
    EXPECT_FALSE(TheCup().m_FrontSprite->GetSceneObject().ActiveSelf());
    EXPECT_EQ(Name(*TheCup().m_BackSprite), "cup_tilted_dots");
    // A null parent means the cup has left his hand. The checks below run without another frame,
    // so the same moment must have straightened the cup, cleared "TakeCup" and put the item back
    // in its place.
    ASSERT_TRUE(RunUntil([&] { return item.GetTransform().Parent() == nullptr; }, 4))
        << "put down at \"EndDrink\"";
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("ts_dz-19"));
    EXPECT_FALSE(TheCup().m_IsRotated);
    EXPECT_FALSE(dad->Animator->GetBool("TakeCup"));
    EXPECT_NEAR(engine::Vector3::Distance(item.GetTransform().Position(), item.DefaultPosition), 0, 1e-3f);
    // The tea surface has sunk to -0.3; in the tea room a freshly filled cup has it at 0.16.
    EXPECT_NEAR(TheCup().m_TeaSprite->GetTransform().LocalPosition().y, -0.3f, 1e-3f) << "drunk";
    ASSERT_TRUE(RunUntil([&] { return End().GetSceneObject().ActiveSelf(); }, 4));
    EXPECT_FALSE(dad->Animator->GetBool("Sit")) << "he gets up for bed";
}

TEST_F(BedtimeTest, TheSwitchAnswersOnlyAtTheExitAndOnlyOnce) {
    log().ExpectNoErrors();
    Enter(Zell::Scenes::FatherLivingRoomPart2);
    int lightOff = 0;
    EventAggregator::AddListener<EventsContainer::OnLightOff>(
        this, [&](const EventsContainer::OnLightOff&) { ++lightOff; });
    ASSERT_TRUE(RunUntil([&] { return End().GetSceneObject().ActiveSelf(); }, 10));
    // The step is active but Dad is still walking, so both the tap and the direct call must be
    // refused. The 1.2 s wait is longer than the 1.1 s an accepted switch is given below, so a
    // wrongly accepted one would show up in the count.
    Tap("/Switch");
    End().LightOff();
    RunFor(1.2f);
    EXPECT_EQ(lightOff, 0) << "not before he reaches the exit";
    EXPECT_EQ(engine::Store().GetInt("DadSleep", 0), 0);

    ASSERT_TRUE(RunUntil([&] { return End().CurrentState() == State::TurnOff; }, 10));
    // The sleep flag is written when he reaches the exit, before the light goes off.
    EXPECT_EQ(engine::Store().GetInt("DadSleep", 0), 1);
    EXPECT_TRUE(Get<Switch>("/Switch").clickAllowed);
    // A wired call twice over, as a switch that is not `once` would make.
    End().LightOff();
    End().LightOff();
    EXPECT_FALSE(Get<Switch>("/Switch").clickAllowed);
    Tap("/Switch");
    RunFor(1.1f);
    EXPECT_EQ(lightOff, 1);
    EXPECT_TRUE(End().IsEnd());
    EXPECT_TRUE(ReachScene("DadSleep", 5));
    // Had a repeated call asked for the scene change again, the log would tell of a transition
    // still running.
    EXPECT_EQ(Lines("There is still a transition"), 0);
}

TEST_F(BedtimeTest, TheSwitchHintRepeatsUntilTheLightIsOff) {
    Enter(Zell::Scenes::FatherLivingRoomPart2);
    ASSERT_TRUE(RunUntil([&] { return End().CurrentState() == State::TurnOff; }, 20));
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("ts_dz-20"));
    for (int round = 0; round < 2; ++round) {
        // The two waits bracket a 5 s period: the checks fall at 4.8 and 5.1 s, then at 9.9 and
        // 10.2 s. The silence at 9.9 s also shows that the first hint had ended, so the second is
        // a new one.
        RunFor(4.8f);
        EXPECT_FALSE(AudioControllerBase::IsSoundPlaying("ts_dz-21")) << round;
        RunFor(0.3f);
        EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("ts_dz-21")) << round;
        EXPECT_NE(FingerHelper::m_Tutorial, nullptr);
    }
    Tap("/Switch");
    EXPECT_EQ(FingerHelper::m_Tutorial, nullptr);
    EXPECT_EQ(Sprite("/Switch/Picture"), "light_switch_off");
}

}  // namespace
