// Mom's flower dream on its shipped scene: the bouquet levels every five
// catches, when the round's timer starts, and the result after her bow,
// late catches included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/store/key_value_store.h"
#include "game/dreams/family/flower_catching.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/fsm.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/timer.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::Mother::CatchingFlowers;
using Dreams::Mother::Flower;

class FlowerCatchingTest : public familytest::FamilyDreamTest {
protected:
    void Open() {
        Enter(Zell::Scenes::MomCatchingFlowers);
        step = MissionController::Instance->m_Sequence.at(0).As<CatchingFlowers>();
        ASSERT_TRUE(step);
    }
    // A flower in the air that no one has caught, waiting for the next throw when none is.
    engine::Ref<Flower> Flying() {
        engine::Ref<Flower> found;
        RunUntil(
            [&] {
                for (auto& pool : step->Pools())
                    for (auto& f : pool)
                        if (f && f->Active() && f->clickAllowed && !f->clicked &&
                            f->GetSceneObject().ActiveInHierarchy()) {
                            found = f;
                            return true;
                        }
                return false;
            },
            3);
        return found;
    }
    // What a tap on the flower raises.
    static void Catch(Flower& f) {
        f.clicked = true;
        EventsContainer::OnItemClick<ActionItemBase> record;
        record.Value = engine::Ref<ActionItemBase>(&f);
        EventAggregator::Invoke(record);
    }
    void CatchOne() {
        auto f = Flying();
        ASSERT_TRUE(f) << "a flower is thrown every second";
        Catch(*f);
        RunFor(0.8f);  // the bar's fill, then the new level
    }
    bool Shown(const std::string& path) { return Find(path).ActiveSelf(); }
    static bool Bowing() {
        auto& mom = Characters::Mother::instance;
        return mom && mom->StateViewer->GetState<Enums::MomState>() == Enums::MomState::Bow;
    }

    engine::Ref<CatchingFlowers> step;
};

TEST_F(FlowerCatchingTest, EveryFifthCatchHandsOverTheBouquetAndTheLastLevelKeepsTheBarAway) {
    Open();
    auto first = Flying();
    ASSERT_TRUE(first);
    Catch(*first);
    // The very first catch shows in the hand after half a second.
    EXPECT_FALSE(first->GetSceneObject().ActiveSelf());
    RunFor(0.6f);
    EXPECT_TRUE(first->GetSceneObject().ActiveSelf());
    EXPECT_EQ(first->GetTransform().Parent(), Characters::Mother::instance->GetLimb(Character::Limbs::LeftHand).Get());
    for (int catches = 2; catches <= 15; ++catches) {
        SCOPED_TRACE(catches);
        CatchOne();
        const int level = catches / 5;
        if (catches % 5) {
            EXPECT_EQ(static_cast<int>(step->CatchedFlowers().size()), catches % 5);
            continue;
        }
        EXPECT_TRUE(step->CatchedFlowers().empty()) << "the bouquet is handed over";
        for (int l = 1; l <= 3; ++l)
            EXPECT_EQ(Shown("/Bouquets/Level" + std::to_string(l)), l == level) << "level " << l;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Shown("/Canvas/ProgressBar/Icon" + std::to_string(i)), i == (level < 3 ? level : 2)) << i;
    }
    EXPECT_EQ(step->Score(), 15);
    // The last level: the bar stays full, later catches still count.
    EXPECT_FLOAT_EQ(ProgressBar::instance->Progress(), 1);
    CatchOne();
    EXPECT_EQ(step->Score(), 16);
    EXPECT_EQ(step->CatchedFlowers().size(), 1u);
}

TEST_F(FlowerCatchingTest, WithoutACatchTheVoicesStartTheTimerAndAStoredBestStays) {
    engine::Store().SetInt("MomCatchingFlowers", 7);
    Open();
    RunFor(3);
    EXPECT_FALSE(step->TimerStarted()) << "the intro still plays";
    ASSERT_TRUE(RunUntil([&] { return step->TimerStarted(); }, 8));
    EXPECT_TRUE(Timer::instance->IsCounting());
    ASSERT_TRUE(RunUntil([] { return Bowing(); }, 31));
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 3)) << "the panel follows her bow";
    EXPECT_TRUE(Shown("/ResultPanel/Bouquets/Result0"));
    EXPECT_EQ(engine::Store().GetInt("MomCatchingFlowers"), 7);
    EXPECT_EQ(step->Score(), 0);
}

TEST_F(FlowerCatchingTest, ACatchInTheIntroStartsTheTimerAndTheVoicesEndStartsNoSecond) {
    Open();
    CatchOne();
    ASSERT_TRUE(step->TimerStarted());
    RunFor(7);  // past the intro
    // One countdown since the catch, not a fresh one at the voices' end.
    EXPECT_LT(Timer::instance->Seconds(), 30 - 7.0f);
    EXPECT_GT(Timer::instance->Seconds(), 30 - 9.0f);
}

TEST_F(FlowerCatchingTest, ACatchWhileMomBowsCountsAndTheResultStillShows) {
    engine::Store().SetInt("MomCatchingFlowers", 3);
    Open();
    for (int i = 0; i < 3; ++i) CatchOne();
    ASSERT_TRUE(RunUntil([] { return Bowing(); }, 31));
    // Flowers thrown before time-up are still in the air.
    auto late = Flying();
    ASSERT_TRUE(late);
    Catch(*late);
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 3));
    StepFrames(1);
    EXPECT_EQ(step->Score(), 4);
    EXPECT_EQ(SavedInt("MomCatchingFlowers"), 4) << "a higher best is saved at once";
    EXPECT_FALSE(step->CurrentFlower()->GetSceneObject().ActiveSelf()) << "the last thrown flower is gone at time-up";
}

}  // namespace
