// The sorter rules on the shipped twins' conveyor: the input lock, wrong
// presses, the red flash, the conveyor's sound, clocks, extra buttons, the
// best score and the dreaming twin.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/transform.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/dreams/sorter/sorter_tibby.h"
#include "game/frame/sleep_scene.h"
#include "tests/game/dreams/sorter/sorter_fixture.h"

namespace {

using Dreams::Sorter::SorterTibby;
using Dreams::Sorter::SortItem;

// Plays the twins' conveyor in its shipped scene and checks queue, score, sounds, events and the
// saved best at set moments after each press. Most tests open the scene through Zinnie and answer
// with Press, which calls ButtonPress and then runs the clock past the input lock. Where the lock
// or the state right after an answer matters, they call ButtonPress directly or choose their own
// wait. Wanted and WrongFor read the front item, so they have to be asked again once a right
// answer has moved the queue.
class SorterRulesTest : public sortertest::SorterSceneTest {
protected:
    SorterTibby& Zinnie() {
        Open(Zell::Scenes::ZinnieSorter);
        auto* s = Step<SorterTibby>();
        // A fatal ASSERT returns void from its function, so a helper that returns a reference has
        // to use EXPECT.
        EXPECT_TRUE(s);
        return *s;
    }
    // Right answers until the score reaches `score`.
    void AnswerTo(SorterTibby& s, int score) {
        while (s.Score < score && Wanted(s) >= 0) Press(s, Wanted(s));
    }
};

// Zero is refused on both sides. A score of 0 must not count as reaching a range, and a range of 0
// has to be caught before a remainder is taken, since integer remainder by zero is undefined in
// C++.
TEST(SorterMultiple, ZeroIsNeverARange) {
    const struct {
        int value, range;
        bool multiple;
    } cases[] = {{5, 5, true}, {10, 5, true}, {7, 5, false}, {0, 5, false}, {5, 0, false}, {0, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Dreams::Sorter::IsMultipleOf(c.value, c.range), c.multiple) << c.value << " of " << c.range;
}

TEST_F(SorterRulesTest, APressWithinTheLockIsIgnoredAndAWrongOneMovesNothingButFlashes) {
    auto& s = Zinnie();
    ASSERT_EQ(s.SortItemsInGame.size(), 4u) << "the first fill";
    EXPECT_FALSE(Playing("Conveyor_movement")) << "the first fill is silent";
    const int right = Wanted(s);
    s.ButtonPress(Button(s, right));
    // 0.05 s is still inside the input lock. The 0.1 s further down brings the total to 0.15 s,
    // the same wait Press uses by default.
    RunFor(0.05f);
    EXPECT_TRUE(Playing("Conveyor_movement")) << "every later fill moves with its sound";
    const int wrong = WrongFor(s);
    // This is a copy, taken before both wrong presses, so the later comparison covers the ignored
    // one as well as the one that counts.
    const auto queue = s.SortItemsInGame;
    s.ButtonPress(Button(s, wrong));
    EXPECT_EQ(s.Score, 1);
    EXPECT_FALSE(Button(s, wrong)->Flashing()) << "ignored inside the lock, even when wrong";
    EXPECT_FALSE(Playing("Knopka mistake"));

    RunFor(0.1f);
    auto* button = Button(s, WrongFor(s));
    ASSERT_FALSE(button->m_Images.empty());
    // The resting colour has to be read before the press, because the flash starts from it and
    // must return to it.
    const engine::Color rest = button->m_Images.front()->Color();
    s.ButtonPress(button);
    EXPECT_TRUE(Playing("Knopka mistake"));
    EXPECT_EQ(s.Score, 1) << "a wrong press scores nothing";
    EXPECT_EQ(s.SortItemsInGame, queue) << "and moves nothing";
    // 0.25 s is the middle of the 0.5 s flash, where the red is fullest. The next wait ends at
    // 0.55 s, just after the flash is over.
    RunFor(0.25f);
    const engine::Color red = button->m_Images.front()->Color();
    EXPECT_NEAR(red.r, 1, 0.05f);
    EXPECT_NEAR(red.g, 0, 0.05f);
    RunFor(0.3f);
    EXPECT_NEAR(button->m_Images.front()->Color().g, rest.g, 0.01f) << "and back after 0.5 s";
    EXPECT_FALSE(button->Flashing());
}

TEST_F(SorterRulesTest, TheFifthItemIsAClockReleasedWhenItReachesTheFront) {
    auto& s = Zinnie();
    // The second value tags the event, 0 for the release and 1 for the particle call, so the order
    // of the entries shows which came first.
    std::vector<std::pair<engine::Vector2, int>> seen;
    s.Events->OnTimerRelease.AddListener(engine::Action<engine::Vector2>([&](engine::Vector2 at) {
        seen.push_back({at, 0});
    }));
    s.Events->OnTimerCallParticle.AddListener(engine::Action<int, bool>([&](int i, bool b) {
        EXPECT_EQ(i, -1);
        EXPECT_TRUE(b);
        seen.push_back({{}, 1});
    }));
    ASSERT_FALSE(s.SortItemsInGame.back()->IsClock()) << "four slots: the fifth comes at the first refill";
    engine::Vector3 clock{};
    for (int answer = 1; answer <= 4; ++answer) {
        EXPECT_TRUE(seen.empty()) << "before answer " << answer;
        if (answer == 1) {
            Press(s, Wanted(s), 1.1f);
            EXPECT_TRUE(s.SortItemsInGame.back()->IsClock()) << "it enters at the back";
            continue;
        }
        // The clock enters at the back in slot 3 and moves up one slot per answer, so before the
        // fourth answer it stands in slot 1. The position kept from that last pass is where the
        // release is expected.
        clock = s.SortItemsInGame[1]->GetTransform().Position();
        Press(s, Wanted(s), answer == 4 ? 0 : 1.1f);
    }
    ASSERT_EQ(seen.size(), 2u) << "four right answers bring the clock to the front";
    EXPECT_EQ(seen[0].second, 0);
    EXPECT_NEAR(seen[0].first.x, clock.x, 0.01f) << "released where it stands";
    EXPECT_NEAR(seen[0].first.y, clock.y, 0.01f);
    EXPECT_EQ(seen[1].second, 1) << "then its flight";
    EXPECT_EQ(s.SortItemsInGame.size(), 4u) << "and the conveyor refills";
    // The clock leaves the queue along with the answered item, so the fourth answer brings in two.
    // Items 1 to 4 are gone, 5 was the clock, and 6 to 9 fill the four slots.
    for (const auto& item : s.SortItemsInGame) EXPECT_FALSE(item->IsClock());
}

TEST_F(SorterRulesTest, ButtonsJoinAtFiveAndTenWhileTheTimerStands) {
    auto& s = Zinnie();
    EXPECT_FALSE(TimerCounting()) << "no timer before the first right answer";
    Press(s, Wanted(s));
    EXPECT_TRUE(TimerCounting());
    const struct { int score, buttons; } table[] = {{4, 2}, {5, 3}, {10, 4}, {15, 4}};
    for (const auto& row : table) {
        AnswerTo(s, row.score);
        // Only the rows at 5 and 10 get the timer check: 4 is no multiple of 5, and 15 brings no
        // fifth button.
        if (row.score % 5 == 0 && row.buttons > 2 && row.score < 15) {
            EXPECT_FALSE(TimerCounting()) << "the timer stands while a button joins, at " << row.score;
            // The last Press already ran 0.15 s, so the timer is looked at about 1.15 s and 1.55 s
            // after the answer, on either side of the 1.3 s pause.
            RunFor(1.0f);
            EXPECT_FALSE(TimerCounting()) << row.score;
            RunFor(0.4f);
            EXPECT_TRUE(TimerCounting()) << "and runs again after about 1.3 s, at " << row.score;
        }
        RunFor(1.5f);
        EXPECT_EQ(s.ActiveButtonCount(), row.buttons) << "at " << row.score;
    }
}

TEST_F(SorterRulesTest, RangesOfZeroAddNeitherButtonsNorClocks) {
    auto& s = Zinnie();
    s.MainSettings.NumberToUpgrade = 0;
    s.MainSettings.ClockIndexRange = 0;
    int clocks = 0;
    s.Events->OnTimerRelease.AddListener(engine::Action<engine::Vector2>([&](engine::Vector2) { ++clocks; }));
    // 11 answers go past both 5 and 10, where buttons would join, and past the fifth item, which
    // would be a clock.
    AnswerTo(s, 11);
    EXPECT_EQ(s.ActiveButtonCount(), 2);
    EXPECT_EQ(clocks, 0);
}

TEST_F(SorterRulesTest, TheBestIsReplacedOnlyByAHigherScoreAndThePanelGetsTheOldOne) {
    const struct { int stored, score, kept; } cases[] = {{15, 12, 15}, {15, 16, 16}};
    auto& s = Zinnie();
    for (const auto& c : cases) {
        engine::Store().SetInt("ZinnieSorter", c.stored);
        // Saving the seeded best first puts 15 into Saved(), so the 16 found there in the second
        // case must have been written after this point.
        store->Save();
        s.Score = c.score;
        s.Complete();
        RunFor(4);
        EXPECT_EQ(engine::Store().GetInt("ZinnieSorter", 0), c.kept) << c.score;
        EXPECT_EQ(store->Saved().at("ZinnieSorter").i, c.kept) << "saved at once: " << c.score;
        ASSERT_TRUE(PanelShown());
        EXPECT_EQ(ResultPanel::Instance->m_CurrentScoreText->GetText(), std::to_string(c.score));
        // The panel got the old best: a record says so.
        EXPECT_EQ(ResultPanel::Instance->m_NewRecordText->GetSceneObject().ActiveSelf(), c.score > c.stored)
            << c.score;
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(Button(s, i)->GetSceneObject().ActiveSelf());
    }
}

TEST_F(SorterRulesTest, TheDreamingTwinShowsAndOnlyTheTitleCharacterIsTibby) {
    const struct {
        Enums::Characters dreamer;
        const char* shown;
        const char* hidden;
    } cases[] = {{Enums::Characters::TibbyStar, "/TibbyStar", "/Zinnie"},
                 {Enums::Characters::Zinnie, "/Zinnie", "/TibbyStar"},
                 {Enums::Characters::Mom, "/Zinnie", "/TibbyStar"}};
    Open(Zell::Scenes::TibbySorter);
    auto* s = Step<SorterTibby>();
    ASSERT_TRUE(s);
    for (const auto& c : cases) {
        SleepController::m_CharacterDreams = c.dreamer;
        // Both twins are hidden first, so nothing left from the scene or the case before can pass
        // for the work of InitCharacter. Mom is neither twin and gets Zinnie.
        Find(c.shown).SetActive(false);
        Find(c.hidden).SetActive(false);
        s->m_CharacterSelection.InitCharacter();
        EXPECT_TRUE(Find(c.shown).ActiveSelf()) << c.shown;
        EXPECT_FALSE(Find(c.hidden).ActiveSelf()) << c.hidden;
    }
}

TEST_F(SorterRulesTest, QuickRightAnswersEachBringABoxAndOnlyOneSpawnWaits) {
    auto& s = Zinnie();
    auto waiting = [&] {
        int n = 0;
        for (auto& b : s.m_BoxSettings.BoxesInGame) n += b->Waiting();
        return n;
    };
    EXPECT_EQ(waiting(), 1);
    // 0.12 s is enough to get past the input lock but leaves the first item still flying, so the
    // second answer puts two in the air at once.
    Press(s, Wanted(s), 0.12f);
    Press(s, Wanted(s), 0);
    EXPECT_EQ(waiting(), 2) << "one box per item in the air";
    EXPECT_EQ(s.m_SortItems.size(), 2u);
    RunFor(0.6f);
    EXPECT_TRUE(s.m_SortItems.empty()) << "both landed";
    EXPECT_EQ(waiting(), 0) << "each landing sent one box off";
    // Two landings each free a place, yet a single box may appear after this wait. A second one
    // would mean that both landings had queued a spawn.
    RunFor(0.6f);
    EXPECT_EQ(waiting(), 1) << "one delayed spawn";
}

TEST_F(SorterRulesTest, MissesSkipTheirActionAndTheGameGoesOn) {
    auto& s = Zinnie();
    // An empty queue ignores presses.
    s.SortItemsInGame.clear();
    Press(s, 0);
    EXPECT_EQ(s.Score, 0);
    // A pool without free items leaves the slots empty until the next fill.
    for (auto& item : s.SortItems) item->GetSceneObject().SetActive(true);
    s.InitConveyor();
    EXPECT_TRUE(s.SortItemsInGame.empty());
    // An item is free when its scene object is inactive. Switching them all on emptied the pool
    // for the fill above, and switching them off hands all of it back.
    for (auto& item : s.SortItems) item->GetSceneObject().SetActive(false);
    s.SpawnCounter = 0;  // no clock at the front of this fresh fill
    s.InitConveyor();
    EXPECT_EQ(s.SortItemsInGame.size(), 4u) << "the next fill takes what came free";
    // Every box in use: the next right answer brings one.
    for (auto& box : s.m_BoxSettings.BoxesInGame) box->Active = true;
    // With every box marked active this spawn finds none to take, and the right answer that
    // follows must still score.
    s.SpawnBox();
    Press(s, Wanted(s), 0.1f);
    EXPECT_EQ(s.Score, 1);
}

}  // namespace
