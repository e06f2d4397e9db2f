// The laundry's steps in the shipped scene: the shirt ring's first pick, the
// lockers and the chair of the thread search, and the room iron while the
// ironing close-up is open.
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "game/frame/data_manager.h"
#include "game/quests/kitchen/tab.h"
#include "game/widgets/draw_erase_mask.h"
#include "game/widgets/small_widgets.h"
#include "tests/game/quests/laundry/laundry_fixture.h"

namespace {

// The helpers build on one another: ToTheIroning plays the search and the pick before it goes on.
// An ASSERT that fails inside one of them leaves only that helper, and the test body carries on
// after the call.
class LaundryStepsTest : public laundrytest::LaundrySceneTest {
protected:
    // The thread tapped behind its door; true once it has landed in Mom's hand.
    void PickTheThread() {
        // The thread lies behind a door, so the locker has to be opened before the tap can reach
        // it.
        OpenThreadLocker();
        Tap("/Thread");
    }
    void ToTheIroning() {
        ToTheSearch();
        PickTheThread();
        auto& cloth = Find(std::string(SEW) + "/Cloth0").GetTransform();
        // The limit is 1.499 and not 1.5 because the cloth grows to its size over time and may end
        // a rounding error short of it.
        ASSERT_TRUE(RunUntil([&] { return cloth.LocalScale().x >= 1.499f; }, 5));
        SewRound(0, 1);
        ASSERT_TRUE(RunUntil([&] { return Find(WASH).ActiveSelf(); }, 12));
        // The wished programme and dial are drawn at random, so both loops run on the panel's
        // state and not on a count of taps. The state moves on when the wished value is reached.
        auto& panel = Panel();
        while (panel.State() == WashMinigame::MiniGameState::WashType) panel.SwitchWashTypeToRight();
        // The dial is turned through the static event, which carries the transform of the
        // close-up's own arrow.
        while (panel.State() == WashMinigame::MiniGameState::ClothType) ClothesTypeSwitcher::OnSwitchClicked.Invoke(
            engine::Ref<engine::Transform>(&Find(std::string(WASH) + "/Dial/Arrow").GetTransform()));
        panel.PowerOn();
        ASSERT_TRUE(RunUntil([] { return StepIndex() == 3; }, 14));
        auto& iron = Get<InteractableObject>("/Iron");
        // The step index reaches 3 before the iron takes taps, so both waits are needed.
        ASSERT_TRUE(RunUntil([&] { return iron.clickAllowed; }, 8));
    }
};

TEST_F(LaundryStepsTest, OnlyTheFirstWonShirtCountsAndTheStepEndsBeforeTheCameraIsBack) {
    log().ExpectNoErrors();
    // With this skin unlocked the ring holds two shirts that can be won, 0 and 2, while shirt 1
    // keeps its lock.
    Game::Scripts::DataManager::DataManager::UnlockSkin(DailyReward::Enums::Skins::MotherTShirt);
    ToTheRing();
    const float left = engine::Camera::Main()->GetTransform().Position().x;
    EXPECT_LT(left, -4) << "panned to the left edge";
    EXPECT_TRUE(Find("/Clothes/Shirt1/Lock").ActiveSelf());
    EXPECT_FALSE(Find("/Clothes/Shirt2/Lock").ActiveSelf());
    Tap("/Clothes/Shirt1");
    EXPECT_EQ(StepIndex(), 0) << "the overalls are still locked";
    Tap("/Clothes/Shirt0");
    // Tapped straight after the first win and before any wait, since this is the pick that has to
    // be ignored.
    Tap("/Clothes/Shirt2");
    // The wait stops as soon as the index changes, so the next line still catches the camera on
    // its way from below -4 to 0.
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 1; }, 5));
    EXPECT_LT(engine::Camera::Main()->GetTransform().Position().x, -1) << "the camera is still on its way back";
    EXPECT_EQ(Shirt().ShirtIndex(), 0);
    EXPECT_TRUE(Find("/Shirt/Shirt0").ActiveSelf());
    EXPECT_FALSE(Find("/Shirt/Shirt2").ActiveSelf());
    EXPECT_FALSE(Find("/Clothes").ActiveSelf());
    RunFor(2);
    EXPECT_NEAR(engine::Camera::Main()->GetTransform().Position().x, 0, 0.01f);
}

TEST_F(LaundryStepsTest, TheDoorsOpenWhileMomWalksAndCloseAtThePickWhileTheThreadsPlaceHoldsNoProp) {
    // The seed makes a failure repeatable; the loop over the places works wherever the thread was
    // put.
    engine::Random::Seed(3);
    ToTheRing();
    Tap("/Clothes/Shirt0");
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 1; }, 5));
    RunFor(1);  // the camera half way back, Mom on her way
    Tap("/LockerLeft/CloseDoor");
    Tap("/LockerRight/CloseDoor");
    EXPECT_TRUE(Get<Tab>("/LockerLeft").TabIsOpen()) << "while Mom is still walking";
    EXPECT_TRUE(Get<Tab>("/LockerRight").TabIsOpen());

    const engine::Vector3 thread = Find("/Thread").GetTransform().Position();
    for (const char* place : {"/Places/Place0", "/Places/Place1", "/Places/Place2", "/Places/Place3"}) {
        const engine::Vector3 at = Find(place).GetTransform().Position();
        // With the thread at one of the four places, the other three must hold exactly one prop
        // each, so one of the four props lies at none of them.
        int props = 0;
        for (const char* prop : {"/Props/Towel", "/Props/Soap", "/Props/Basket", "/Props/Sponge"})
            props += (Find(prop).GetTransform().Position() - at).Magnitude() < 0.01f;
        EXPECT_EQ(props, (thread - at).Magnitude() < 0.01f ? 0 : 1) << place;
    }

    auto& item = Get<PickableItem>("/Thread");
    // The doors could be opened during the walk, but the thread takes no tap until clickAllowed is
    // set.
    ASSERT_TRUE(RunUntil([&] { return item.clickAllowed; }, 8));
    Tap("/Thread");
    RunFor(0.75f);
    EXPECT_FALSE(Get<Tab>("/LockerLeft").TabIsOpen());
    EXPECT_FALSE(Get<Tab>("/LockerRight").TabIsOpen());
    EXPECT_TRUE(Search().MomIsSeat()) << "she sits down at the pick";
}

class LaundryChairTest : public LaundryStepsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LaundryChairTest, TheSewingStartsSoonerWhenMomSatDownFirst) {
    const bool chairFirst = GetParam();
    ToTheSearch();
    if (chairFirst) {
        Tap("/Chair");
        ASSERT_TRUE(Search().MomIsSeat());
        RunFor(3);
        Tap("/Chair");
    }
    PickTheThread();
    // That is 0.7 + 1.2 = 1.9 s with the chair first and 0.7 + 1.9 = 2.6 s without. The backdrop
    // is checked 0.1 s before and 0.1 s after that moment.
    const float wait = 0.7f + (chairFirst ? 1.2f : 1.9f);
    auto& backdrop = Find(std::string(SEW) + "/Backdrop");
    RunFor(wait - 0.1f);
    EXPECT_FALSE(backdrop.ActiveSelf());
    RunFor(0.2f);
    EXPECT_TRUE(backdrop.ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(ChairFirstOrNot, LaundryChairTest, ::testing::Bool());

TEST_F(LaundryStepsTest, ATapOnTheRoomIronThroughTheOpenPanelKeepsTheIroningDone) {
    engine::Random::Seed(11);
    ToTheIroning();
    Tap("/Iron");
    ASSERT_TRUE(Find(IRONING).ActiveSelf());
    auto& crumpled = Get<engine::SpriteRenderer>(std::string(IRONING) + "/Cloth0");
    Wipe(crumpled, 6, 3);
    auto& mask = *DrawAndErase::ControllerMask::instance;
    ASSERT_FALSE(mask.cameraMasks.empty());
    const float erased = mask.cameraMasks[0]->PaintedShare();
    // Enough must be wiped for the last comparison to mean something: masks started afresh would
    // fall back below this share.
    ASSERT_GT(erased, 0.05f);
    EXPECT_FALSE(Get<InteractableObject>("/Iron").clickAllowed);
    const engine::Vector3 iron = Find("/Iron").GetTransform().Position();
    // The tap goes to the iron's place in the room, while the open close-up has its clickAllowed
    // off.
    test::Input::TapWorld({iron.x, iron.y});
    StepFrames(3);
    // At least as much, not exactly as much, because the tap itself may wipe a little more.
    EXPECT_GE(mask.cameraMasks[0]->PaintedShare(), erased) << "the masks were not started again";
}

}  // namespace
