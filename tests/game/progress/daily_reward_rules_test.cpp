// The daily gift rules: the 07:00 opening, the day each button shows, the
// pattern a day gets and the skin schedule kept in the save data.
#include "game/progress/daily_reward_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/formats/culture.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "game/frame/data_manager.h"
#include "tests/support/engine_test.h"

namespace {

using engine::DateTime;
using Game::Scripts::DataManager::DataManager;
using Skins = DailyReward::Enums::Skins;

// Checks the gift rules as plain calls with chosen dates, counters and patterns, so no scene or
// waiting is needed. Claim times and the skin schedule pass through the key-value store, which
// lets a test write a damaged record and read it back through the same rules. Lines counts log
// lines holding a text, and so shows that a bad record was reported once and not passed over in
// silence.
class DailyRulesTest : public test::EngineTest {
protected:
    int Lines(const std::string& text) {
        int n = 0;
        for (auto& l : log().Lines()) n += l.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(DailyRulesTest, TheNextClaimOpensAtSevenOnTheClaimDayOrTheNext) {
    struct Case {
        DateTime claim;
        DateTime next;
    };
    // Seven o'clock itself still belongs to the same day, and so does 07:00:00.900, as fractions
    // of a second do not count. One second later the next opening is tomorrow's, which at the end
    // of December also changes the year.
    const std::vector<Case> cases = {
        {DateTime(2026, 3, 10, 5, 0, 0), DateTime(2026, 3, 10, 7, 0, 0)},
        {DateTime(2026, 3, 10, 6, 59, 59), DateTime(2026, 3, 10, 7, 0, 0)},
        {DateTime(2026, 3, 10, 7, 0, 0, 900), DateTime(2026, 3, 10, 7, 0, 0)},
        {DateTime(2026, 3, 10, 7, 0, 1), DateTime(2026, 3, 11, 7, 0, 0)},
        {DateTime(2026, 3, 10, 23, 30, 0), DateTime(2026, 3, 11, 7, 0, 0)},
        {DateTime(2026, 12, 31, 12, 0, 0), DateTime(2027, 1, 1, 7, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(DailyReward::NextClaimTime(c.claim), c.next) << c.claim.ToString();
    EXPECT_EQ(Lines("DailyReward Expiration Date set to: "), static_cast<int>(cases.size()));
}

TEST_F(DailyRulesTest, ClaimTimesSurviveARegionChangeAndAnUnreadableOneIsNoClaim) {
    const DateTime claim = DateTime(2026, 3, 10, 8, 15, 30, engine::DateTimeKind::Local);
    // The culture is shared state, so the one in force is noted here and put back at the end.
    const auto& before = engine::Culture::Current();
    DailyReward::WriteClaimTime("DailyRewardLastClaimDateTime", claim);
    engine::Culture::SetCurrent(engine::Culture::Get("ru-RU"));
    DateTime read;
    ASSERT_TRUE(DailyReward::ReadClaimTime("DailyRewardLastClaimDateTime", read));
    EXPECT_EQ(read, claim);

    // The older form, in the culture of the device.
    engine::Store().SetString("DailyRewardFirstClaimDateTime", claim.ToString());
    ASSERT_TRUE(DailyReward::ReadClaimTime("DailyRewardFirstClaimDateTime", read));
    EXPECT_EQ(read, claim);
    engine::Culture::SetCurrent(engine::Culture::Get("en-US"));
    // The same text, written in the Russian form, no longer parses under en-US. The result is
    // false and one log line, not a wrong date.
    EXPECT_FALSE(DailyReward::ReadClaimTime("DailyRewardFirstClaimDateTime", read));
    EXPECT_EQ(Lines("DailyRewardFirstClaimDateTime is unreadable"), 1);
    EXPECT_FALSE(DailyReward::ReadClaimTime("Dayly_Reward_ExpirationDateTime", read)) << "absent";
    engine::Culture::SetCurrent(before);
}

TEST_F(DailyRulesTest, ButtonsShowTheWeekOfTheClaimCounter) {
    struct Case {
        int c;
        bool guided;
        int n;
        int first;
    };
    // The guided row has 8 buttons for days 0 to 7. After that a row has 7: counter 7 still shows
    // days 1 to 7, counter 8 shows 7 to 13, and counter 14 shows 14 to 20.
    for (const Case& k : std::vector<Case>{{0, true, 8, 0},
                                           {1, false, 7, 1},
                                           {7, false, 7, 1},
                                           {8, false, 7, 7},
                                           {13, false, 7, 7},
                                           {14, false, 7, 14},
                                           {21, false, 7, 21}}) {
        for (int i = 0; i < k.n; ++i)
            EXPECT_EQ(DailyReward::DayOfButton(i, k.n, k.c, k.guided), k.first + i)
                << "C " << k.c << " button " << i;
    }
    EXPECT_EQ(DailyReward::DayOfButton(2, 0, 5, false), 2) << "an empty row never divides by 0";
}

TEST_F(DailyRulesTest, APatternIsFoundForTheTutorialFromTheEndAndOnce) {
    RewardsData data;
    auto pattern = [](int day, bool once, bool tutorial) {
        DailyReward::Rewards r;
        r.Day = day;
        r.Once = once;
        r.Tutorial = tutorial;
        return r;
    };
    // Indexes 0 and 1 repeat every 1 and 7 days, 2 is the tutorial's, and 3 is for day 0 once. Day
    // 14 fits both repeating patterns, and the later index 1 is taken.
    data.m_Rewards = {pattern(1, false, false), pattern(7, false, false), pattern(0, false, true),
                      pattern(0, true, false)};
    EXPECT_EQ(data.GetIndex(1), 2) << "the guided pattern";
    EXPECT_EQ(data.GetIndex(3), 0);
    EXPECT_EQ(data.GetIndex(14), 1) << "a later match wins";
    EXPECT_EQ(data.GetIndex(0), 3);
    data.m_Rewards = {pattern(0, false, false), pattern(5, true, false)};
    EXPECT_EQ(data.GetIndex(0), 0) << "a repeating day 0 matches day 0";
    // A repeating day 0 does not match day 3, and the one-time pattern is for day 5, so -1 reports
    // that nothing fits.
    EXPECT_EQ(data.GetIndex(3), -1);
    EXPECT_EQ(data.GetIndex(5), 1);
}

TEST_F(DailyRulesTest, TheSkinScheduleIsDrawnOnceAndABrokenOneIsDrawnAgain) {
    // Won before Init, so the draw must leave this skin out.
    DataManager::UnlockSkin(Skins::Cup0);
    auto& first = *engine::SceneObject::Create("Skins")->AddComponent<DailyReward::SkinHandler>();
    first.Init();
    const auto drawn = first.m_SkinData.Skins;
    ASSERT_EQ(drawn.size(), 29u) << "30 skins, one already won";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), Skins::Cup0), 0);
    // With 29 skins the last valid index is 28. An index outside the list gives None.
    EXPECT_FALSE(first.HasSkin(29));
    EXPECT_EQ(first.GetSkin(-1), Skins::None);

    auto& again = *engine::SceneObject::Create("Again")->AddComponent<DailyReward::SkinHandler>();
    again.Init();
    EXPECT_EQ(again.m_SkinData.Skins, drawn) << "read back, never drawn anew";

    // JSON cut off in the middle of the list: Init must replace it with a full draw and log it
    // once.
    engine::Store().SetString("SkinHashSet", "{\"Skins\":[3,");
    again.Init();
    EXPECT_EQ(again.m_SkinData.Skins.size(), 29u);
    EXPECT_EQ(Lines("SkinHashSet is unreadable"), 1);
    // A fresh handler has nothing in memory, so an equal list can come only from the store.
    auto& third = *engine::SceneObject::Create("Third")->AddComponent<DailyReward::SkinHandler>();
    third.Init();
    EXPECT_EQ(third.m_SkinData.Skins, again.m_SkinData.Skins) << "the new draw was stored";
}

}  // namespace
