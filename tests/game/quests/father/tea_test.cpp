// The cup's design chosen after the zoom, and the tea ceremony's order:
// coffee refused, items out of turn ignored, the cup filled by the teapot's
// pouring, the hints one per item.
#include <string>

#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/data_manager.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_controller.h"
#include "game/quests/father/father_cup.h"
#include "game/quests/father/tea_ceremony.h"
#include "game/widgets/wish_cloud.h"
#include "tests/game/quests/father/father_fixture.h"

namespace {

using Game::Scripts::DataManager::DataManager;
using Zell::Audio::AudioControllerBase;
using Design = Cup::CapVariants::Type;

// Covers the tea room's two missions: choosing the cup's design, then making the tea in a fixed
// order. ToCeremony() picks the first design and waits for mission index 1, so the ceremony tests
// start where tea can be chosen. From there the tea comes first, then the sugar, then the teapot,
// and m_TeaCeremonyItems shrinks as each item is used. The chosen design and the finished drink
// are left in BufferManager for the scene that follows.
class TeaRoomTest : public fathertest::FatherSceneTest {
protected:
    Cup& TheCup() { return Get<Cup>("/Cup"); }
    FatherMissionTeaCeremony& Ceremony() {
        return Get<FatherMissionTeaCeremony>("/Steps/FatherMissionTeaCeremony");
    }
    std::string Front() {
        auto s = Get<engine::SpriteRenderer>("/Cup/Front").Sprite();
        return s ? s->Name() : "";
    }
    void ToCeremony() {
        Enter(Zell::Scenes::FatherLivingRoomTeaCeremony);
        ASSERT_TRUE(RunUntil([&] { return Get<CupVariant>("/Designs/Design1").clickAllowed; }, 3));
        Tap("/Designs/Design1");
        ASSERT_TRUE(RunUntil([] { return MissionController::Instance->CurrentIndex() == 1; }, 3));
        // Gives the camera time to return from the zoom on the designs before anything else is
        // tapped.
        RunFor(1.1f);
    }
};

TEST_F(TeaRoomTest, DesignsOpenAfterTheZoomAndTheFirstChoiceIsFinal) {
    log().ExpectNoErrors();
    // The flowered design is a daily-gift skin.
    DataManager::UnlockSkin(DailyReward::Enums::Skins::Cup1);
    Enter(Zell::Scenes::FatherLivingRoomTeaCeremony);
    auto& second = Get<CupVariant>("/Designs/Design2");
    int selected = 0;
    EventAggregator::AddListener<EventsContainer::OnCupSelected>(
        this, [&](const EventsContainer::OnCupSelected&) { ++selected; });
    // A direct call skips the click check of a tap, so Activate() has to refuse by itself until
    // the zoom is over.
    second.Activate();
    EXPECT_EQ(selected, 0) << "Activate needs choosing to be open";
    ASSERT_TRUE(RunUntil([&] { return second.clickAllowed; }, 3));
    auto& camera = *engine::Camera::Main();
    EXPECT_NEAR(camera.OrthographicSize(), 6, 1e-3f);
    EXPECT_NEAR(camera.GetTransform().Position().x, -10, 1e-3f);
    EXPECT_TRUE(Find("/WishCloud/Cup").ActiveSelf());

    Tap("/Designs/Design5");
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Zell::BufferManager::GetVar<Design>("CupVariant"), Design::Fifth) << "written at once";
    // The frames stepped inside Tap() are fewer than the 0.1 s delay, so the old picture is still
    // showing although the value is already stored.
    EXPECT_EQ(Front(), "cup_front_plain") << "the look follows 0.1 s later";
    RunFor(0.1f);
    EXPECT_EQ(Front(), "cup_front_flowers");
    // After the choice every design is shut in three ways: the click gate, CanClick and the
    // collider. The direct call and the tap below check that neither gets through.
    EXPECT_FALSE(second.clickAllowed);
    EXPECT_FALSE(second.CanClick);
    EXPECT_FALSE(second.BoxCollider()->Enabled());
    second.Activate();
    Tap("/Designs/Design2");
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(TheCup().CapType(), Design::Fifth);
    ASSERT_TRUE(RunUntil([] { return MissionController::Instance->CurrentIndex() == 1; }, 2));
    RunFor(1.1f);
    EXPECT_NEAR(camera.OrthographicSize(), 5, 1e-3f) << "back to the saved view";
    EXPECT_NEAR(camera.GetTransform().Position().x, 0, 1e-3f);
    EventAggregator::RemoveListener<EventsContainer::OnCupSelected>(this);
}

TEST_F(TeaRoomTest, TheLastThreeDesignsAreSkinsLockedUntilWonAndAWonOneIsChosenByATap) {
    log().ExpectNoErrors();
    DataManager::UnlockSkin(DailyReward::Enums::Skins::Cup2);
    Enter(Zell::Scenes::FatherLivingRoomTeaCeremony);
    ASSERT_TRUE(RunUntil([&] { return Get<CupVariant>("/Designs/Design1").clickAllowed; }, 3));
    // Cup2 belongs to the sixth design, as Cup1 in the test above belongs to the fifth; the fourth
    // has a skin of its own and stays locked here.
    EXPECT_TRUE(Find("/Designs/Design4/Skin/Lock").ActiveSelf());
    EXPECT_TRUE(Find("/Designs/Design5/Skin/Lock").ActiveSelf());
    EXPECT_FALSE(Find("/Designs/Design6/Skin/Lock").ActiveSelf()) << "won";
    for (const char* locked : {"/Designs/Design4", "/Designs/Design5"}) {
        Tap(locked);
        EXPECT_EQ(MissionController::Instance->CurrentIndex(), 0) << locked << " is locked";
        // Reading with a default of -1 shows that the tap stored nothing at all, not merely that
        // it left the mission where it was.
        EXPECT_EQ(Zell::BufferManager::GetVar<int>("CupVariant", -1), -1);
    }
    Tap("/Designs/Design6");
    EXPECT_EQ(Zell::BufferManager::GetVar<Design>("CupVariant"), Design::Sixth);
    ASSERT_TRUE(RunUntil([] { return MissionController::Instance->CurrentIndex() == 1; }, 3));
}

TEST_F(TeaRoomTest, CoffeeIsRefusedAndItemsOutOfTurnAreIgnored) {
    log().ExpectNoErrors();
    ToCeremony();
    const engine::Vector3 sugarHome = Find("/Sugar").GetTransform().Position();
    Tap("/Sugar");
    Tap("/Teapot");
    // Long enough for a wrongly accepted item to have left its place, which the exact comparison
    // of positions would catch.
    RunFor(0.6f);
    EXPECT_EQ(Find("/Sugar").GetTransform().Position(), sugarHome) << "nothing before the tea";
    // Coffee is tapped twice to show that a refusal uses nothing up: the voice plays again and the
    // step still waits for a tea.
    for (int i = 0; i < 2; ++i) {
        Tap("/Coffee");
        EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("ts_dz-16"));
        EXPECT_EQ(Ceremony().CurrentState(), FatherMissionTeaCeremony::State::Tea);
        RunFor(2.1f);
    }
    Tap("/GreenTea");
    ASSERT_TRUE(
        RunUntil([&] { return Ceremony().CurrentState() == FatherMissionTeaCeremony::State::Other; }, 4));
    EXPECT_EQ(TheCup().Type(), Cup::Liquid::Type::GreenTea);
    // Choosing one tea empties the whole list, so the black tea tapped below can no longer replace
    // the green one.
    EXPECT_TRUE(Ceremony().m_Teas.empty());
    EXPECT_TRUE(Find("/WishCloud/Sugar").ActiveSelf());
    Tap("/BlackTea");
    Tap("/Teapot");
    RunFor(0.6f);
    // Two items are left, the sugar and the teapot, so the early tap on the teapot used up
    // neither.
    EXPECT_EQ(Ceremony().m_TeaCeremonyItems.size(), 2u) << "the teapot waits for the sugar";
    EXPECT_EQ(TheCup().Type(), Cup::Liquid::Type::GreenTea);
}

TEST_F(TeaRoomTest, TheCupFillsWhenTheTeapotPoursAndTheDrinkIsStored) {
    log().ExpectNoErrors();
    ToCeremony();
    Tap("/BlackTea");
    ASSERT_TRUE(
        RunUntil([&] { return Ceremony().CurrentState() == FatherMissionTeaCeremony::State::Other; }, 4));
    Tap("/Sugar");
    ASSERT_TRUE(RunUntil([&] { return Ceremony().m_TeaCeremonyItems.size() == 1; }, 4));
    auto& surface = Find("/Cup/Tea");
    Tap("/Teapot");
    // The teapot is still on its way at 0.55 s. The tea appears with the pouring that follows, so
    // the fill hangs on that moment and not on the tap.
    RunFor(0.55f);
    EXPECT_FALSE(surface.ActiveSelf()) << "not at the tap";
    ASSERT_TRUE(RunUntil([&] { return surface.ActiveSelf(); }, 2));
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("coffee"));
    RunFor(1.05f);
    // The surface rises after it appears and stands at 0.16 when the cup is full.
    EXPECT_NEAR(surface.GetTransform().LocalPosition().y, 0.16f, 1e-3f);
    EXPECT_TRUE(Find("/Cup/Steam").ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return Ceremony().m_TeaCeremonyItems.empty(); }, 3));
    // The drink is read once the last item is used, since the next scene takes its tea from this
    // value.
    EXPECT_EQ(Zell::BufferManager::GetVar<Cup::Liquid::Type>("Cup"), Cup::Liquid::Type::BlackTea);
    // Stops just short of the 2 s pause after the last item, to show that the step does not end
    // early.
    RunFor(1.9f);
    EXPECT_FALSE(Ceremony().IsEnd());
    EXPECT_TRUE(ReachScene("FatherLivingRoomPart2", 3)) << "2 s after the last item";
}

// After the tea the hint is entry 0, after the first item entry 1.
TEST_F(TeaRoomTest, EachUsedItemMovesTheHintOnByOne) {
    ToCeremony();
    // The list is set before the tea is chosen, so the wait that starts with the Other state uses
    // these two voices.
    Ceremony().m_VoiceHelp = {"ts_dz-17", "ts_dz-18"};
    Tap("/BlackTea");
    ASSERT_TRUE(
        RunUntil([&] { return Ceremony().CurrentState() == FatherMissionTeaCeremony::State::Other; }, 4));
    // The checks at 4.9 s and 5.1 s bracket the 5 s wait, counted from the moment the tea is done.
    RunFor(4.9f);
    EXPECT_FALSE(AudioControllerBase::IsSoundPlaying("ts_dz-17"));
    RunFor(0.2f);
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("ts_dz-17"));
    Tap("/Sugar");
    ASSERT_TRUE(RunUntil([&] { return Ceremony().m_TeaCeremonyItems.size() == 1; }, 4));
    // Using the sugar removes the front entry, so "ts_dz-18" moves up and plays after a fresh wait
    // of its own.
    EXPECT_EQ(Ceremony().m_VoiceHelp, std::vector<std::string>{"ts_dz-18"});
    RunFor(5.1f);
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("ts_dz-18"));
}

}  // namespace
