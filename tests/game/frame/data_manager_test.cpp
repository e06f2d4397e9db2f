/*
 * Checks the saved progress of the game: coins and tickets, unlocked skins, and the time stamps
 * that decide whether a family member is asleep. The tests put values into the store, have
 * DataManager load them, act through its static calls and then compare its answers with what the
 * store has saved. Crashing the store stands for the game being killed, so what is found
 * afterwards was truly committed. DataManager's state is static, and LoadDataManager reads it
 * afresh from the store. Sleep is worked out from stamp and clock when asked, so the tests on it
 * freeze the clock and move it by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/formats/culture.h"
#include "engine/time/clock.h"
#include "game/frame/data_manager.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

using DailyReward::Enums::Skins;
using engine::DateTime;
using engine::DateTimeKind;
using engine::LogType;
using engine::TimeSpan;
using Enums::CharacterMission;
using Enums::Characters;
using Game::Scripts::DataManager::DataManager;

class DataManagerTest : public zelltest::RuntimeTest {
protected:
    // With the clock frozen, time passes only when a test advances it. The checks on the last
    // second of a rest depend on that.
    void StartFrozen() {
        Start();
        clock().Freeze(true);
    }
    static CharacterMission Dad() { return DataManager::GetCharacterState(Characters::Dad); }
};

TEST_F(DataManagerTest, FirstStartIsEmptyAwakeAndLogged) {
    Start();
    EXPECT_EQ(DataManager::Coins(), 0);
    EXPECT_EQ(DataManager::Tickets(), 0);
    // The later counts of 28 and 29 locked skins are this 30 less the ones unlocked there.
    EXPECT_EQ(DataManager::GetLockedSkins().size(), 30u);
    for (Characters c : {Characters::TibbyStar, Characters::Zinnie, Characters::Mom, Characters::Dad,
                         Characters::Grandma, Characters::Grandpa})
        EXPECT_EQ(DataManager::GetCharacterState(c), CharacterMission::Default);
    EXPECT_TRUE(log().Contains(LogType::Log, "<color=green>DataManager was loaded. \n Coins: </color>0"));
    // None has no entry among the characters, and asking for it throws instead of answering
    // Default.
    EXPECT_THROW(DataManager::GetCharacterState(Characters::None), engine::KeyNotFoundException);
}

TEST_F(DataManagerTest, WalletChangesAreSavedAtOnceAndAnnounced) {
    // Written and saved before Start, since the totals are read from the store on loading.
    store->SetInt("Coins", 5);
    store->SetInt("AttractionTickets", 1);
    store->Save();
    Start();
    std::vector<std::pair<int, int>> coinEvents;
    std::vector<int> ticketEvents;
    DataManager::OnCoinsValueChanged.Add([&](int before, int after) { coinEvents.emplace_back(before, after); });
    DataManager::OnTicketsValueChanged.Add([&](int now) { ticketEvents.push_back(now); });

    // Having exactly the price is enough: 5 of 5 can be spent, 6 can't.
    EXPECT_TRUE(DataManager::CanConsume(5));
    EXPECT_FALSE(DataManager::CanConsume(6));
    // Spending is adding a negative amount: 5 - 3 = 2. The coin event carries the old and the new
    // total, the ticket event the new one alone.
    DataManager::AddCoins(-3);
    DataManager::AddTickets(2);
    store->Crash();  // nothing waits for a frame

    EXPECT_EQ(DataManager::Coins(), 2);
    EXPECT_EQ(store->Saved().at("Coins").i, 2);
    EXPECT_EQ(coinEvents, (std::vector<std::pair<int, int>>{{5, 2}}));
    EXPECT_TRUE(log().Contains(LogType::Log, "Coins new value: 2"));
    EXPECT_EQ(DataManager::Tickets(), 3);
    EXPECT_EQ(store->Saved().at("AttractionTickets").i, 3);
    EXPECT_EQ(ticketEvents, std::vector<int>{3});
    EXPECT_TRUE(log().Contains(LogType::Log, "Tickets new value: 3"));
}

TEST_F(DataManagerTest, UnlockedSkinsSurviveAKill) {
    Start();
    DataManager::UnlockSkin(Skins::Lantern0);
    DataManager::UnlockSkin(Skins::Cup1);
    EXPECT_EQ(DataManager::LastUnlockedSkin(), Skins::Cup1);
    auto locked = DataManager::GetLockedSkins();
    EXPECT_EQ(locked.size(), 28u);
    // The locked skins come in enum order, whatever order the others were unlocked in.
    EXPECT_TRUE(std::is_sorted(locked.begin(), locked.end()));
    EXPECT_EQ(std::count(locked.begin(), locked.end(), Skins::Cup1), 0);

    // A frame passes before the crash here, whereas the wallet test crashes without one.
    Step();
    store->Crash();
    DataManager::LoadDataManager();  // the next run reads the store again
    EXPECT_TRUE(DataManager::IsUnlocked(Skins::Lantern0));
    EXPECT_TRUE(DataManager::IsUnlocked(Skins::Cup1));
    EXPECT_FALSE(DataManager::IsUnlocked(Skins::Cup0));
    // Each skin has its own key, made of a fixed prefix and its name, and 1 means unlocked.
    EXPECT_EQ(store->Saved().at("SkinLockStateCup1").i, 1);
}

TEST_F(DataManagerTest, UnknownSkinsUnlockNothing) {
    Start();
    DataManager::UnlockSkin(Skins::Pen0);
    const size_t writes = store->Writes().size();
    // None and a number that names no skin are treated alike. Both reset the last unlocked skin
    // from Pen0 to None, but neither reaches the store, so the number of writes stays the same.
    for (Skins s : {Skins::None, static_cast<Skins>(24)}) {
        DataManager::UnlockSkin(s);
        EXPECT_EQ(DataManager::LastUnlockedSkin(), Skins::None);
        EXPECT_FALSE(DataManager::IsUnlocked(s));
    }
    EXPECT_EQ(store->Writes().size(), writes);
    EXPECT_EQ(DataManager::GetLockedSkins().size(), 29u);
}

TEST_F(DataManagerTest, StampsAreInvariantUtcTextInWholeSeconds) {
    StartFrozen();
    clock().SetZone(TimeSpan(3, 0, 0));
    // Local time is 13:20:30.450 in this zone. The stamp is converted back to 10:20:30 UTC, and
    // the 450 ms are cut off.
    clock().SetUtc(DateTime(2024, 3, 1, 10, 20, 30, 450, DateTimeKind::Utc));
    DataManager::SaveDateTime("Dad", DateTime::Now());
    EXPECT_EQ(store->Saved().at("Dad").s, "2024-03-01T10:20:30.0000000Z");
    EXPECT_EQ(DataManager::GetDateTime("Dad"), DateTime(2024, 3, 1, 10, 20, 30, DateTimeKind::Utc));

    // The smallest date has no room for the three hours that the conversion would take off, so it
    // must come back unchanged. It is also the answer for a name without a stamp.
    DataManager::SaveDateTime("Dad", DateTime::MinValue());
    EXPECT_EQ(DataManager::GetDateTime("Dad"), DateTime::MinValue());
    EXPECT_EQ(DataManager::GetDateTime("Nobody"), DateTime::MinValue());
}

// Dad rests 3 minutes; the clock may change zone or daylight saving meanwhile.
TEST_F(DataManagerTest, RestEndsAfterItsSpanWhateverTheZoneDoes) {
    // Three minutes on is 01:01:30 UTC, after the clocks went back. Local time then reads 02:01:30
    // against 02:58:30 at the stamp, so a rest measured in local time would come out as minus 57
    // minutes.
    const DateTime stampUtc(2024, 10, 27, 0, 58, 30, DateTimeKind::Utc);
    // Clocks of this zone go back from +2 to +1 at 01:00 UTC, a minute and a half after the stamp.
    const std::vector<engine::ZoneTransition> fallBack{
        {DateTime(2024, 10, 27, 1, 0, 0, DateTimeKind::Utc).Ticks(), TimeSpan(1, 0, 0)}};
    struct Case {
        const char* name;
        std::function<void(engine::FakeClock&)> afterStamp;
    };
    const std::vector<Case> cases{
        {"same zone", [](engine::FakeClock&) {}},
        {"moved east", [](engine::FakeClock& c) { c.SetZone(TimeSpan(9, 0, 0)); }},
        {"moved west", [](engine::FakeClock& c) { c.SetZone(TimeSpan(-5, 0, 0)); }},
        {"daylight saving ends", [](engine::FakeClock&) {}},
    };
    StartFrozen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This case needs its transition in place before the stamp is written, so it is set here
        // and its afterStamp does nothing.
        if (std::string(c.name) == "daylight saving ends")
            clock().SetZone(TimeSpan(2, 0, 0), fallBack);
        else
            clock().SetZone(TimeSpan(2, 0, 0));
        clock().SetUtc(stampUtc);
        DataManager::SaveDateTime("Dad", DateTime::UtcNow());
        c.afterStamp(clock());
        clock().Advance(TimeSpan(0, 2, 59));
        EXPECT_EQ(Dad(), CharacterMission::Sleep);
        // Completes the three minutes exactly, and that moment already counts as awake.
        clock().Advance(TimeSpan(0, 0, 1));
        EXPECT_EQ(Dad(), CharacterMission::Default);
    }
}

TEST_F(DataManagerTest, AFutureStampSleepsUntilStampPlusSpan) {
    StartFrozen();
    // A stamp ahead of the clock is not discarded: 10 minutes ahead plus 3 of rest end after 13
    // minutes.
    DataManager::SaveDateTime("Dad", DateTime::UtcNow().AddMinutes(10));
    clock().Advance(TimeSpan(0, 12, 59));
    EXPECT_EQ(Dad(), CharacterMission::Sleep);
    clock().Advance(TimeSpan(0, 0, 1));
    EXPECT_EQ(Dad(), CharacterMission::Default);
}

TEST_F(DataManagerTest, LegacyCultureStampsAreReadAndGarbledOnesAreAwake) {
    StartFrozen();
    clock().SetZone(TimeSpan(3, 0, 0));
    const DateTime localMinuteAgo = DateTime::Now().AddMinutes(-1);
    struct Case {
        const char* name;
        std::string text;
        CharacterMission expected;
    };
    // The old texts hold local time in the form of some culture, with no zone. A minute ago leaves
    // two of Dad's three minutes. The smallest date can't be moved three hours back to UTC and has
    // to read as awake, not fail.
    const std::vector<Case> cases{
        {"en-US", localMinuteAgo.ToString(engine::Culture::Get("en-US")), CharacterMission::Sleep},
        {"ru-RU written, en-US reading", localMinuteAgo.ToString(engine::Culture::Get("ru-RU")),
         CharacterMission::Sleep},
        {"legacy MinValue east of UTC", DateTime::MinValue().ToString(engine::Culture::Get("en-US")),
         CharacterMission::Default},
        {"garbled", "31/31/31 25:61", CharacterMission::Default},
        {"empty", "", CharacterMission::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes past SaveDateTime, which would write the present format.
        store->SetString("Dad", c.text);
        EXPECT_EQ(Dad(), c.expected);
    }

    // The garbled cases above may have warned already. From here the same bad text is read twice
    // and must warn once.
    log().Clear();
    store->SetString("Dad", "not a date");
    Dad();
    Dad();
    EXPECT_EQ(log().Count(LogType::Warning), 1);
    EXPECT_EQ(log().Count(LogType::Exception), 0);
}

TEST_F(DataManagerTest, WholeFamilyGoesToBedAndWakes) {
    StartFrozen();
    DataManager::ChangeStateAllCharacters(true);
    // No frame has run, so the six stamps must have been saved by the call itself.
    store->Crash();
    for (const char* name : {"TibbyStar", "Zinnie", "Mom", "Dad", "Grandma", "Grandpa"})
        EXPECT_TRUE(store->Saved().count(name)) << name;
    EXPECT_EQ(DataManager::GetCharacterState(Characters::Zinnie), CharacterMission::Sleep);
    // The rests differ in length: Zinnie's is over after two minutes, while Grandpa's still runs.
    clock().Advance(TimeSpan(0, 2, 0));
    EXPECT_EQ(DataManager::GetCharacterState(Characters::Zinnie), CharacterMission::Default);
    EXPECT_EQ(DataManager::GetCharacterState(Characters::Grandpa), CharacterMission::Sleep);

    DataManager::ChangeStateAllCharacters(false);
    EXPECT_EQ(DataManager::GetCharacterState(Characters::Grandpa), CharacterMission::Default);
}

// Totals are children's savings: they stop at the int range's ends instead of
// wrapping, and a negative total a save holds stays as it is.
TEST_F(DataManagerTest, TotalsStopAtTheRangesEndsInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        int stored, added, expected;
    };
    // Reaching an end stops there: max - 2 + 50 gives max. A debt is not raised to zero: -5 + 3
    // gives -2. Adding 0, or adding 1 to a full total, changes nothing but is still announced,
    // with the old total equal to the new.
    const Case cases[] = {
        {kMax - 2, 50, kMax}, {kMax, 1, kMax},     {kMax, -1, kMax - 1},
        {-5, 3, -2},          {kMin + 1, -5, kMin}, {-7, 0, -7},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.added));
        store->SetInt("Coins", c.stored);
        store->SetInt("AttractionTickets", c.stored);
        DataManager::LoadDataManager();
        std::vector<std::pair<int, int>> events;
        DataManager::OnCoinsValueChanged.Add([&](int before, int after) { events.emplace_back(before, after); });
        DataManager::AddCoins(c.added);
        DataManager::AddTickets(c.added);
        // The handler refers to `events`, which ends with this round, so it must be gone before
        // the next round adds coins.
        DataManager::OnCoinsValueChanged.Clear();
        EXPECT_EQ(DataManager::Coins(), c.expected);
        EXPECT_EQ(store->Saved().at("Coins").i, c.expected);
        EXPECT_EQ(DataManager::Tickets(), c.expected);
        EXPECT_EQ(store->Saved().at("AttractionTickets").i, c.expected);
        EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{c.stored, c.expected}}));
    }
}

TEST_F(DataManagerTest, ASaveOnceScopeSavesItsWholeRewardOnceWhenItEnds) {
    Start();
    const int commits = store->Commits();
    {
        DataManager::SaveOnce outer;
        DataManager::AddCoins(5);
        {
            // Closing the inner scope saves nothing, because the outer one is still open. The
            // commit count is compared after this point for that reason.
            DataManager::SaveOnce inner;
            DataManager::AddTickets(2);
        }
        DataManager::UnlockSkin(Skins::Cup0);
        EXPECT_EQ(store->Commits(), commits) << "nothing is saved while the scope is open";
    }
    store->Crash();
    // Coins, tickets and skin go out in one commit when the outer scope ends, so a kill can't
    // leave part of the reward saved.
    EXPECT_EQ(store->Commits(), commits + 1);
    EXPECT_EQ(store->Saved().at("Coins").i, 5);
    EXPECT_EQ(store->Saved().at("AttractionTickets").i, 2);
    EXPECT_EQ(store->Saved().at("SkinLockStateCup0").i, 1);
}

}  // namespace
