// The coin calendar on the shipped map: the guided claim's five coins, the
// 24-hour periods counted from it, a catch-up claim of several days, a clock
// set back, and the claim's keys stored before the wallet saves.
#include "game/progress/calendar_reward.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "engine/ui/selectable.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/data_manager.h"
#include "game/progress/coins.h"
#include "game/progress/daily_reward_rules.h"
#include "game/progress/daily_reward_view.h"
#include "tests/support/shipped_game.h"

namespace {

using engine::DateTime;
using Game::Scripts::DataManager::DataManager;

// Plays the coin calendar on the shipped map under a clock the tests set, and checks what a claim
// unlocks, pays and stores. A test first writes the earlier claim and the day index to the store,
// then EnterMap goes through the main menu to the map, where the calendar picks them up.
// GetDefaultReward makes the claim, and the outcome is read from the wallet, the store, the log
// and the coins in flight. Stored values must therefore be in place before EnterMap.
class CalendarTest : public test::ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        clock().SetLocal(DateTime(2026, 3, 10, 10, 0, 0));
        // Progress already made: with the quest done the calendar is on show. The test for the
        // time before the quest deletes both keys again.
        engine::Store().SetInt("TibbyQuestCompleted", 1);
        engine::Store().SetInt("DailyRewardTutorial", 1);
    }
    // The main menu has to be reached before the switch to the map can be asked for. The three
    // extra frames give the map's objects time to start before a test reads them.
    void EnterMap() {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::Map);
        ASSERT_TRUE(ReachScene("Map", 5));
        StepFrames(3);
    }
    // Looked up afresh on each call, so no reference is kept from one scene to the next.
    static CalendarReward::CalendarReward& Calendar() {
        return *Find("/Canvas/Calendar").GetComponent<CalendarReward::CalendarReward>();
    }
    // The days whose buttons can be pressed, in button order. These are the days a claim would pay
    // for.
    static std::vector<int> Unlocked() {
        std::vector<int> days;
        for (auto& b : Calendar().m_RewardedButtons)
            if (b->Interactable()) days.push_back(b->Day());
        return days;
    }
    static bool ReadyShown() { return Calendar().m_ReadyForCollect->ActiveSelf(); }
    static int FlyingCoins() {
        int n = 0;
        // Empty pool entries count as zero, and the true or false result is added as 1 or 0.
        for (auto& item : Find("/CoinDrop").GetComponent<ItemDropAnimation>()->m_ItemsPool)
            n += item && item->ActiveSelf();
        return n;
    }
};

TEST_F(CalendarTest, TheGuidedClaimPaysFiveAndTheNextCoinIsDueAWholeDayLater) {
    log().ExpectNoErrors();
    EnterMap();
    auto& calendar = Calendar();
    // No claim is stored yet, and that is what puts the calendar into its guided mode.
    ASSERT_TRUE(calendar.Tutorial());
    EXPECT_TRUE(ReadyShown());
    calendar.OpenPanel();
    RunFor(1.1f);
    EXPECT_EQ(calendar.TutorialStep(), 1);
    EXPECT_EQ(Unlocked(), std::vector<int>{1});
    EXPECT_FALSE(calendar.m_CloseButton->Interactable());

    bool keysFirst = false;
    // Runs at the moment the wallet changes, so it sees whether both claim keys are already in the
    // store by then. Written later, they could miss the wallet's save, and the same day could be
    // paid twice after a restart.
    DataManager::OnCoinsValueChanged.Add([&keysFirst](int, int) {
        keysFirst = engine::Store().HasKey("CalendarReward") && engine::Store().HasKey("RewardsIndex");
    });
    calendar.GetDefaultReward();
    EXPECT_EQ(DataManager::Coins(), 5);
    EXPECT_TRUE(keysFirst) << "the keys are in the wallet's own save";
    EXPECT_EQ(engine::Store().GetInt("RewardsIndex"), 1);
    EXPECT_TRUE(Unlocked().empty());
    StepFrames(2);
    EXPECT_EQ(FlyingCoins(), 5);
    calendar.GetDefaultReward();
    EXPECT_EQ(DataManager::Coins(), 5) << "a second press pays nothing";
    calendar.ClosePanel();
    EXPECT_FALSE(calendar.Tutorial());
    RunFor(2);
    EXPECT_EQ(FlyingCoins(), 0);

    // Saved() holds what was really written out, unlike the live store read above.
    EXPECT_TRUE(store->Saved().count("CalendarReward"));
    const DateTime claim = calendar.m_SaveTime;
    // The clock is frozen before it is set next to the boundary. Otherwise the two frames that
    // follow would move it on from the exact second under test.
    clock().Freeze(true);
    clock().SetLocal(claim.AddDays(1).AddSeconds(-1));
    StepFrames(2);
    EXPECT_FALSE(ReadyShown()) << "23:59:59 is no whole day";
    // Exactly 24 hours after the claim counts as a whole day. One coin is due, so the wallet goes
    // from 5 to 6 and the index from 1 to 2.
    clock().SetLocal(claim.AddDays(1));
    StepFrames(2);
    EXPECT_TRUE(ReadyShown());
    EXPECT_EQ(Unlocked(), std::vector<int>{2});
    calendar.GetDefaultReward();
    EXPECT_EQ(DataManager::Coins(), 6);
    EXPECT_EQ(engine::Store().GetInt("RewardsIndex"), 2);
    EXPECT_EQ(Lines("Added Coins: 1"), 1);
}

TEST_F(CalendarTest, AfterDaysAwayOneClaimCollectsEveryDueDay) {
    // Periods run from the first claim, which counts as day 1. From 6 to 10 March is 4 periods,
    // and index 2 means one of them is already claimed, so 4 - 1 = 3 days are due: 3, 4 and 5. The
    // claim pays 3 coins and moves the index to 5.
    DailyReward::WriteClaimTime("CalendarReward", DateTime(2026, 3, 6, 10, 0, 0));
    engine::Store().SetInt("RewardsIndex", 2);
    EnterMap();
    EXPECT_FALSE(Calendar().Tutorial());
    EXPECT_TRUE(ReadyShown());
    EXPECT_EQ(Unlocked(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(Calendar().m_RewardedButtons.front()->Day(), 2) << "the first button is the last day claimed";
    Calendar().GetDefaultReward();
    EXPECT_EQ(DataManager::Coins(), 3);
    EXPECT_EQ(Lines("Added Coins: 3"), 1);
    EXPECT_EQ(engine::Store().GetInt("RewardsIndex"), 5);
    EXPECT_FALSE(ReadyShown());
    StepFrames(2);
    EXPECT_EQ(FlyingCoins(), 5) << "five coins fly whatever the amount";
}

TEST_F(CalendarTest, AClockSetBackBeforeTheLastClaimUnlocksAndPaysNothing) {
    // Two days ahead of the test clock, so the number of elapsed periods can't be positive.
    DailyReward::WriteClaimTime("CalendarReward", DateTime(2026, 3, 12, 10, 0, 0));
    engine::Store().SetInt("RewardsIndex", 3);
    EnterMap();
    EXPECT_TRUE(Unlocked().empty());
    EXPECT_FALSE(ReadyShown());
    EXPECT_LE(Calendar().GetPeriods(), 0);
    Calendar().GetDefaultReward();
    StepFrames(2);
    EXPECT_EQ(DataManager::Coins(), 0);
    EXPECT_EQ(FlyingCoins(), 0) << "a claim with nothing due only locks the days";
}

TEST_F(CalendarTest, BeforeTibbyStarsQuestTheCalendarAndTheDailyGiftStayOutOfSight) {
    // Undoes the progress made in SetUp, and must happen before the map is entered.
    engine::Store().DeleteKey("TibbyQuestCompleted");
    engine::Store().DeleteKey("DailyRewardTutorial");
    EnterMap();
    StepFrames(2);
    EXPECT_FALSE(Find("/Canvas/Calendar").ActiveSelf());
    EXPECT_FALSE(Find("/Canvas/DailyReward/Panel").ActiveSelf());
    EXPECT_FALSE(Find("/Canvas/DailyReward").GetComponent<DailyReward::DailyRewardView>()->m_TutorialFinger)
        << "no finger before her quest";
    // Merely visiting the map must not write these keys, or the guided steps would count as done
    // before the player has seen them.
    EXPECT_FALSE(engine::Store().HasKey("DailyRewardTutorial"));
    EXPECT_FALSE(engine::Store().HasKey("CalendarReward"));
}

// Save values edited by hand: a first claim in year 1 and an index at the
// int's end. One claim pays at most the calendar's own length of days, and
// nothing wraps.
struct StoredExtreme {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The moment from which periods are counted, not the time of the latest claim.
    DateTime firstClaim;
    int index;
    int coins;       // paid by one claim
    int indexAfter;  // stored after it
    int warnings;    // "is out of range"
};

class CalendarExtremesTest : public CalendarTest, public ::testing::WithParamInterface<StoredExtreme> {};

TEST_P(CalendarExtremesTest, OneClaimPaysAtMostTheCalendarsLength) {
    const StoredExtreme& c = GetParam();
    DailyReward::WriteClaimTime("CalendarReward", c.firstClaim);
    engine::Store().SetInt("RewardsIndex", c.index);
    EnterMap();
    const auto& buttons = Calendar().m_RewardedButtons;
    // Neighbouring buttons must differ by exactly one day. A day number that wrapped round near
    // the int's end would break the row.
    for (size_t i = 1; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->Day(), buttons[i - 1]->Day() + 1) << i;
    Calendar().GetDefaultReward();
    EXPECT_EQ(DataManager::Coins(), c.coins);
    EXPECT_EQ(engine::Store().GetInt("RewardsIndex"), c.indexAfter);
    Calendar().OpenPanel();
    RunFor(1.1f);
    EXPECT_EQ(Lines("is out of range"), c.warnings);
}

// From year 1 hundreds of thousands of days are due, but one claim stops at 10, so the index goes
// from 1 to 11. With the index at the int's maximum, far more days are claimed than the 4 that
// have passed: nothing is due, the index stays put and one warning is logged.
INSTANTIATE_TEST_SUITE_P(Stored, CalendarExtremesTest,
                         ::testing::Values(StoredExtreme{"YearOne", DateTime(1, 1, 1, 0, 0, 0), 1, 10, 11, 0},
                                           StoredExtreme{"IndexAtIntMax", DateTime(2026, 3, 6, 10, 0, 0),
                                                         std::numeric_limits<int>::max(), 0,
                                                         std::numeric_limits<int>::max(), 1}),
                         [](const ::testing::TestParamInfo<StoredExtreme>& info) { return info.param.name; });

}  // namespace
