// The rules every tap dream shares, on a small scene around games of the
// test's own: tap counting and the bus record, points, levels, the timer
// bonus, the round timer's one start, the end and the best score, and the
// spawn rule of the spawning games.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/text.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/timer.h"
#include "tests/game/dreams/tap/tap_fixture.h"

namespace {

using Dreams::Tap::SpawningTapGame;
using Dreams::Tap::TapGame;
using Dreams::Tap::TapItem;

// Keeps the tapsLeft value of each OnTap call in order, so a test can compare the whole countdown
// instead of just its end.
class ProbeItem : public TapItem {
public:
    void OnTap(int tapsLeft) override { taps.push_back(tapsLeft); }
    std::vector<int> taps;
};

// The balloon game's order: the base rule, then the timer's first start.
class ProbeGame : public TapGame {
public:
    // The two lines play by themselves once the game's step runs. Their end starts the round timer
    // unless a completed item has started it already.
    void Mission() override { PlayIntro("ts_dz-193", "ts_dz-194"); }
    void InitLevel() override { ++inits; }
    void OnLevelComplete() override { ++levelsDone; }
    // Runs for each completed item, so from the second item on the timer call must do nothing. The
    // base handler goes first: the point is counted before the countdown starts.
    void ItemClickHandler(TapItem& item) override {
        TapGame::ItemClickHandler(item);
        StartRoundTimerOnce();
    }
    // Sets how many points complete a level: with 2, every second point does.
    void LevelSize(int n) { TapItemsNumber(n); }
    int inits = 0;
    int levelsDone = 0;
};

// Makes no objects: each spawn is just noted with its arguments, so the tests check the timing and
// the choice of spawns without any items to tap.
class ProbeSpawner : public SpawningTapGame {
public:
    void Mission() override { StartSpawning(); }
    // Level is read at the moment of the call. A spawn that carries the timer is noted with the
    // level it came in, not the one it leads to.
    void SpawnItem(int k, bool dropTimer) override { spawns.push_back({k, dropTimer, Level}); }
    struct Spawn {
        int k;
        bool timer;
        int level;  // when it came
    };
    std::vector<Spawn> spawns;
};

ENGINE_COMPONENT(ProbeItem, "test::TapProbeItem");
ENGINE_COMPONENT(ProbeGame, "test::TapProbeGame");
ENGINE_COMPONENT(ProbeSpawner, "test::TapProbeSpawner");

class TapGameTest : public taptest::TapSceneTest {
protected:
    // A game with one item needing `taps` taps; the game's step is running.
    ProbeGame& Game(int taps = 1, bool dropTimer = false) {
        // The item stands at (1, 2), which the timer bonus test expects back as the place of the
        // release. The game starts hidden because OpenBuilt enables its step after loading.
        OpenBuilt("TapRules", [](test::SceneBuilder::Node& root) {
            root.Child("Item").Position({1, 2, 0}).With<ProbeItem>();
            root.Child("Game").Active(false).With<ProbeGame>();
        });
        auto* item = Component<ProbeItem>("/Root/Item");
        item->SetNumberOfTaps(taps);
        item->SetDropTimer(dropTimer);
        // An item takes no taps until this is set, so it must come before the first Tap.
        item->SetClick(true);
        return *Component<ProbeGame>("/Root/Game");
    }
    ProbeItem& Item() { return *Component<ProbeItem>("/Root/Item"); }
    // The item completed anew (its game allows clicks again first).
    void Complete(ProbeItem& item) {
        // Clicks are allowed first, since a completed item refuses taps. That also lets one item
        // stand in for many: twelve calls give twelve points.
        item.SetClick(true);
        for (int i = 0; i < item.Tapnumber(); ++i) item.Tap();
    }
};

// The taps an item needs and the values OnTap must get, the last one being 0. Three taps give 2,
// 1, 0.
struct TapsCase {
    int taps;
    std::vector<int> left;
};
class TapCountTest : public TapGameTest, public ::testing::WithParamInterface<TapsCase> {};

TEST_P(TapCountTest, AnItemCountsItsTapsDownAndIsCompletedOnceByTheLastOne) {
    const auto& c = GetParam();
    auto& game = Game(c.taps);
    auto& item = Item();
    int records = 0;
    // The address of the local counter is the listener's key. The handler holds references to
    // locals, so it is removed with the same key before the test returns.
    EventAggregator::AddListener<EventsContainer::OnItemClick<TapItem>>(
        &records, [&](const EventsContainer::OnItemClick<TapItem>& r) {
            EXPECT_EQ(r.Value.Get(), &item);
            ++records;
        });
    for (int i = 0; i < c.taps; ++i) {
        // Checked before each tap, the last one included, so a record sent one tap early fails
        // here and not just in the total.
        EXPECT_EQ(records, 0) << "no record before the last tap";
        item.Tap();
    }
    EXPECT_EQ(item.taps, c.left);
    EXPECT_EQ(records, 1);
    EXPECT_EQ(game.GetScore(), 1) << "one point per item, not per tap";
    EXPECT_EQ(item.TapCounter(), 0);
    // One tap too many: OnTap must not run again and no second record may go out.
    item.Tap();
    EXPECT_EQ(item.taps.size(), c.left.size()) << "a completed item takes no taps until allowed";
    EXPECT_EQ(records, 1);
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<TapItem>>(&records);
}

INSTANTIATE_TEST_SUITE_P(Taps, TapCountTest, ::testing::Values(TapsCase{1, {0}}, TapsCase{3, {2, 1, 0}}));

// With two points to a level, twelve points complete six. They are completed at levels 0, 1, 2, 3,
// 4 and 4, so the line for level 2 appears once and the one for level 4 twice.
TEST_F(TapGameTest, LevelsCompleteByCountUpToTheHighestAndEachPointShowsTheScore) {
    auto& game = Game();
    std::vector<int> shown;
    game.m_Events->OnScoreUpdate.AddListener(engine::Action<int>([&](int s) { shown.push_back(s); }));
    game.LevelSize(2);
    for (int i = 0; i < 12; ++i) Complete(Item());
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(game.levelsDone, 6);
    EXPECT_EQ(game.inits, 6) << "each completed level sets up the next";
    EXPECT_EQ(game.GetLevel(), 4) << "the level stops at MaxLevel";
    EXPECT_EQ(Lines("Tap Level Complete: 2"), 1);
    EXPECT_EQ(Lines("Tap Level Complete: 4"), 2) << "the line names the level just completed";
    // The level number must have been put into the logged line; a bare placeholder would show up
    // here.
    EXPECT_EQ(Lines("{0}"), 0);

    // The thirteenth point alone must complete the seventh level, so a size of 0 neither blocks
    // levels nor divides by zero.
    game.LevelSize(0);
    Complete(Item());
    EXPECT_EQ(game.levelsDone, 7) << "a level size of 0: every point completes a level";
}

class TapBonusTest : public TapGameTest, public ::testing::WithParamInterface<bool> {};

// Both handlers write to one list, so the order is checked too: the release comes before the
// flight. A plain item must leave the list empty, yet it scores its point all the same.
TEST_P(TapBonusTest, ATimerItemReleasesItsClockWhereItStandsAndAPlainOneDoesNot) {
    const bool timer = GetParam();
    auto& game = Game(1, timer);
    std::vector<std::string> seen;
    game.m_Events->OnTimerRelease.AddListener(engine::Action<engine::Vector2>([&](engine::Vector2 at) {
        EXPECT_EQ(at, (engine::Vector2{1, 2}));
        seen.push_back("release");
    }));
    game.m_Events->OnTimerCallParticle.AddListener(engine::Action<int, bool>([&](int i, bool b) {
        EXPECT_EQ(i, -1);
        EXPECT_TRUE(b);
        seen.push_back("flight");
    }));
    Complete(Item());
    EXPECT_EQ(seen, timer ? (std::vector<std::string>{"release", "flight"}) : std::vector<std::string>{});
    EXPECT_EQ(game.GetScore(), 1);
}

INSTANTIATE_TEST_SUITE_P(Items, TapBonusTest, ::testing::Bool());

// Both times are in seconds from the opening of the scene; startsAt is when the countdown must
// begin.
struct StartCase {
    float tapAt;  // < 0: no tap
    float startsAt;
};
class TapTimerStartTest : public TapGameTest, public ::testing::WithParamInterface<StartCase> {};

// Both branches end 6.5 s in, past the intro's end at 5.5 s. After a tap at 1 s the countdown has
// run 5.5 s and shows 24.5; a second start at the intro's end would show about 29 instead.
TEST_P(TapTimerStartTest, TheRoundTimerStartsOnceWhicheverComesFirstIntroEndOrFirstItem) {
    const auto& c = GetParam();
    auto& game = Game();
    EXPECT_FALSE(TimerCounting()) << "the round waits";
    if (c.tapAt >= 0) {
        RunFor(c.tapAt);
        Complete(Item());
        EXPECT_TRUE(TimerCounting());
        RunFor(6.5f - c.tapAt);
    } else {
        // Stops 0.2 s short of the intro's end, at 5.3 s, to see the timer still waiting, then
        // runs the remaining 1.2 s up to 6.5 s.
        RunFor(c.startsAt - 0.2f);
        EXPECT_FALSE(TimerCounting()) << "the intro still speaks";
        RunFor(6.5f - c.startsAt + 0.2f);
    }
    EXPECT_TRUE(game.TimerStarted());
    ASSERT_TRUE(TimerCounting());
    EXPECT_NEAR(Timer::instance->Seconds(), 30 - (6.5f - c.startsAt), 0.3f) << "one countdown from its first start";
}

// The intro: 1 s, a 2 s line, 0.5 s, a 2 s line.
INSTANTIATE_TEST_SUITE_P(Starts, TapTimerStartTest, ::testing::Values(StartCase{-1, 5.5f}, StartCase{1, 1}));

// The item's completion starts the 30 s at once. After 10 s 20 are left, the bonus makes 25, and
// of the next 1.5 s one goes to the rise and half a second to the countdown: 24.5.
TEST_F(TapGameTest, ARoundLastsItsTimePlusTheBonusesThenShowsThePanelAndScoresNoMore) {
    auto& game = Game();
    Complete(Item());
    ASSERT_TRUE(TimerCounting());
    RunFor(10);
    game.AddTime();
    RunFor(1.5f);
    // The fill rises over a second, then counts down again.
    EXPECT_NEAR(Timer::instance->Seconds(), 24.5f, 0.3f) << "the bonus tops the fill up by 5 s";
    // About 2.5 s are left after this, so the panel must still be away; the 3 s that follow go
    // past the end.
    RunFor(22);
    EXPECT_FALSE(ResultShown()) << "30 s and a bonus of 5 s";
    EXPECT_TRUE(game.IsInGame());
    RunFor(3);
    EXPECT_TRUE(ResultShown());
    EXPECT_FALSE(game.IsInGame());
    EXPECT_FALSE(TimerCounting());
    // Complete allows clicks again, so the item does take this tap. It is the ended game that has
    // to refuse the point.
    Complete(Item());
    EXPECT_EQ(game.GetScore(), 1) << "taps behind the panel score nothing";
}

// A stored value of 0 means that no best is written before the round, as for a first play.
struct BestCase {
    int score, stored, kept;
};
class TapBestTest : public TapGameTest, public ::testing::WithParamInterface<BestCase> {};

TEST_P(TapBestTest, TheBestIsKeptOnlyWhenBeatenAndSavedAtOnce) {
    const auto& c = GetParam();
    auto& game = Game();
    if (c.stored) engine::Store().SetInt("TapRules", c.stored);
    for (int i = 0; i < c.score; ++i) Complete(Item());
    // Ends the round directly instead of waiting for the timer, so the score is exactly the number
    // of completed items.
    game.MissionComplete();
    StepFrames(2);
    EXPECT_EQ(engine::Store().GetInt("TapRules", 0), c.kept);
    // Checked just for a new best: 16 over 15, or 3 over nothing. With 12 against 15 the store
    // must simply still hold 15.
    if (c.kept == c.score) {
        EXPECT_EQ(SavedInt("TapRules"), c.score) << "saved: a kill keeps it";
    }
    // Leaves time for the panel to come up and count to the score before its texts are read.
    RunFor(4);
    ASSERT_TRUE(ResultShown());
    EXPECT_EQ(ResultPanel::Instance->m_CurrentScoreText->GetText(), std::to_string(c.score));
    EXPECT_EQ(ResultPanel::Instance->m_BestResultText->GetText(), std::to_string(c.kept));
}

INSTANTIATE_TEST_SUITE_P(Scores, TapBestTest,
                         ::testing::Values(BestCase{12, 15, 15}, BestCase{16, 15, 16}, BestCase{3, 0, 3}));

class TapSpawnTest : public taptest::TapSceneTest {
protected:
    // The lists go into the game while the scene is being built, because spawning starts with the
    // mission and needs them by then. Both lambdas hold copies of them.
    ProbeSpawner& Spawner(std::vector<float> rates, std::vector<int> steps) {
        OpenBuilt("TapSpawn", [rates, steps](test::SceneBuilder::Node& root) {
            root.Child("Game").Active(false).With<ProbeSpawner>([rates, steps](ProbeSpawner& g) {
                g.m_SpawnRate = rates;
                g.m_TimerSpawnStep = steps;
            });
        });
        return *Component<ProbeSpawner>("/Root/Game");
    }
};

// Spawns come at 1 and 2 s on level 0. The second carries the timer and raises the level, so the
// next come at 2.5, 3, 3.5 and 4 s, each with a timer. The run stops at 4.05 s, after six spawns.
// Levels past the end of a list use its last entry.
TEST_F(TapSpawnTest, EverySthSpawnCarriesTheTimerAndRaisesTheLevelShortListsKeepTheirLast) {
    auto& game = Spawner({1, 0.5f}, {2, 1});
    // The largest int: no count of points can reach it, so the level rises through timer spawns
    // alone.
    EXPECT_EQ(game.GetTapItemsNumber(), 2147483647) << "levels never complete by count";
    RunFor(0.95f);
    EXPECT_TRUE(game.spawns.empty()) << "the first item comes one wait after the start";
    RunFor(0.1f);
    ASSERT_EQ(game.spawns.size(), 1u);
    // Level 0 waits 1 s, every 2nd is a timer; from level 1 on: 0.5 s, every one.
    RunFor(3.0f);
    // Pairs of whether the spawn carries the timer and the level it came in. The first timer spawn
    // still has level 0, as the level rises after it.
    const std::vector<std::pair<bool, int>> want = {{false, 0}, {true, 0}, {true, 1}, {true, 2}, {true, 3},
                                                    {true, 4}};
    // Stops the test on a wrong count, which would otherwise let the loop read past the end of the
    // spawns.
    ASSERT_EQ(game.spawns.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(game.spawns[i].timer, want[i].first) << i;
        EXPECT_EQ(game.spawns[i].level, want[i].second) << i;
        // The draw is random, so its range is checked and not its value. At level 0 the one
        // possible k is 0.
        EXPECT_GE(game.spawns[i].k, 0);
        EXPECT_LE(game.spawns[i].k, game.spawns[i].level) << "taps between 1 and level + 1";
    }
    EXPECT_EQ(game.GetLevel(), 4) << "no higher than MaxLevel";
}

// Ten waits of 0.5 s fit into 5.1 s. With no timer spawn nothing raises the level, so it stays 0
// throughout.
TEST_F(TapSpawnTest, AStepOfZeroNeverCarriesTheTimer) {
    auto& game = Spawner({0.5f}, {0});
    RunFor(5.1f);
    ASSERT_EQ(game.spawns.size(), 10u);
    for (const auto& s : game.spawns) {
        EXPECT_FALSE(s.timer);
        EXPECT_EQ(s.level, 0);
    }
}

// With no wait to use, the game must neither spawn in every frame nor read from the empty list,
// but log an error.
TEST_F(TapSpawnTest, NoRatesSpawnNothingAndSayWhy) {
    auto& game = Spawner({}, {});
    RunFor(3);
    EXPECT_TRUE(game.spawns.empty());
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "no spawn rates"));
}

}  // namespace
