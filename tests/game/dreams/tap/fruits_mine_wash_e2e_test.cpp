// The fruit, mine and washing-line dreams played headless on their shipped
// scenes with a finger's taps, each from its bedroom's dream button to the
// result panel and back to the bedroom, and each scene's back key.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/store/key_value_store.h"
#include "engine/ui/text.h"
#include "game/dreams/stickers/fairy_book.h"
#include "game/dreams/stickers/sticker_row.h"
#include "game/dreams/tap/fruits.h"
#include "game/dreams/tap/mine.h"
#include "game/dreams/tap/tractor.h"
#include "game/dreams/tap/wash.h"
#include "game/frame/camera_repeat_background.h"
#include "game/progress/content_book.h"
#include "game/widgets/end_panels.h"
#include "tests/game/dreams/tap/tap_dream_fixture.h"
#include "tests/support/input.h"

namespace {

using namespace Dreams::Tap;

// Plays three rounds on shipped scenes with taps and counts on its own side the cloths, stones or
// fruits taken. That count is then compared with the game's score, the panel's number and the
// stored best, so a point lost at any of these stations shows. A round opens through the rested
// dreamer's bedroom, runs until the round timer is empty and ends in LeaveByThePanel, which needs
// the panel already up. The last test plays nothing and checks only the way back by key.
class FruitsMineWashTest : public tapbtest::TapDreamTest {
protected:
    // Hides the fixture's PanelScore, which returns text. This one reads the panel without a null
    // check and std::stoi throws on text that is no number, so call it only after ResultShown has
    // held.
    int PanelScore() { return std::stoi(ResultPanel::Instance->m_CurrentScoreText->GetText()); }
    // A failed ASSERT here returns from this helper only, not from the calling test, so the helper
    // belongs at the very end of a test.
    void LeaveByThePanel(const std::string& bedroom) {
        ASSERT_TRUE(ResultShown());
        RunFor(4);
        TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
        EXPECT_TRUE(ReachScene(bedroom, 5)) << "the panel leads back to the bedroom";
    }
};

TEST_F(FruitsMineWashTest, MomPegsOutTwoLinesFromHerBedroomAndTheBestIsKept) {
    auto& g = OpenFromRestingBedroom<TapWash>(Zell::Scenes::MomSleep, Enums::Characters::Mom, Zell::Scenes::TapWash);
    int right = 0, wrong = 0;
    for (int line = 0; line < 2; ++line) {
        const size_t count = static_cast<size_t>(g.m_ClothContainer->GetClothCount(line));
        for (size_t n = 0; n < count; ++n) {
            // Between two cloths the line may refuse taps, so the test waits up to 3 seconds until
            // a cloth has clickAllowed set.
            ASSERT_TRUE(RunUntil([&] {
                for (auto& c : g.m_ClothItems)
                    if (c->clickAllowed) return true;
                return false;
            }, 3)) << "line " << line << " cloth " << n;
            ClothItem* wished = nullptr;
            ClothItem* other = nullptr;
            // The conditional picks which of the two pointers is assigned: a cloth whose ID equals
            // the task goes to wished, the rest to other. The last match wins, and other stays
            // null when no cloth differs from the task.
            for (auto& c : g.m_ClothItems) (c->ID() == g.m_TaskID ? wished : other) = c.Get();
            // One wrong tap is made in the whole round. The score check below then expects 1 after
            // the first cloth, which proves the wrong tap neither scored nor used up the wish.
            if (other && wrong == 0) {
                TapOn(*other);  // Mom shakes her head
                ++wrong;
            }
            // Read once before tapping, so the loop's bound cannot shift while the taps change the
            // cloth.
            const int taps = wished->Tapnumber();
            for (int t = 0; t < taps; ++t) TapOn(*wished);
            ++right;
            EXPECT_EQ(g.GetScore(), right);
        }
        EXPECT_EQ(g.GetLevel(), line + 1) << "a full line is a level";
    }
    RunOutOfTime();
    ASSERT_TRUE(ResultShown());
    RunFor(4);
    EXPECT_EQ(PanelScore(), right);
    EXPECT_EQ(SavedInt("TapWash"), right) << "the best is saved";
    LeaveByThePanel("MomSleep");
}

TEST_F(FruitsMineWashTest, DadBreaksStonesForStickersThatFillTheBookBeforeTheScore) {
    auto& g = OpenFromRestingBedroom<TapMine>(Zell::Scenes::DadSleep, Enums::Characters::Dad, Zell::Scenes::TapMine);
    // Sets the sticker chance to 1 on the stones of all pooled chunks and levels, so the stickers
    // checked later do not hang on the random draw. It has to happen before the first stone
    // breaks.
    for (auto& chunk : g.m_CavePatternGenerator->m_PatternPool)
        for (auto& level : chunk->m_Levels)
            for (auto& pattern : level.m_StonePatterns)
                for (auto& stone : pattern.Stones) stone->m_ChanceDropSticker = 1;
    ASSERT_TRUE(RunUntil([&] { return !g.m_ParalaxCamera->IsMoving(); }, 15)) << "Dad reaches the first stones";
    int broken = 0;
    // Reads m_CavePattern anew at each call, because clearing a chunk moves the game on to the
    // next one. Within a call, l stays bound to the old chunk, so the loop is not disturbed when
    // the last stone makes that switch.
    auto breakChunk = [&](int level) {
        auto& l = g.m_CavePattern->m_Levels[level];
        for (auto& s : l.m_StonePatterns[l.m_SelectedIndex].Stones) {
            // Stops as soon as the stone hides. A stone that outlived six taps would still be
            // counted as broken, and the score comparison would then fail.
            for (int t = 0; t < 6 && s->GetSceneObject().ActiveSelf(); ++t) TapOn(*s);
            ++broken;
            if (g.m_Clock->GetSceneObject().ActiveSelf()) {
                // The clock flies from its stone to its resting place; TapOn aims at the position
                // of the moment, so the flight is waited out first.
                RunFor(0.6f);
                TapOn(*g.m_Clock);  // the bonus clock
            }
        }
    };
    breakChunk(0);
    EXPECT_EQ(g.GetLevel(), 1);
    ASSERT_TRUE(RunUntil([&] { return !g.m_ParalaxCamera->IsMoving(); }, 15));
    breakChunk(1);
    EXPECT_EQ(g.GetScore(), broken);
    RunFor(2.5f);  // the last stickers land in the row
    // A set, because the same sticker may lie in several cells. Cells without a sprite are empty
    // and are left out.
    std::set<std::string> stickers;
    for (auto& cell : g.m_StickersContainer->Images())
        if (cell->Sprite()) stickers.insert(cell->Sprite()->Name());
    ASSERT_GE(stickers.size(), 2u);
    RunOutOfTime();
    RunFor(1);
    EXPECT_FALSE(ResultShown()) << "the book first";
    RunFor(1.2f);
    for (auto& s : stickers) EXPECT_FALSE(ContentBook::ContentBook::Locked("TapMine" + s)) << s;
    // The book has been running for about 2.2 seconds here (1 + 1.2), so the panel must come
    // within about 6.7 seconds of the end.
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 4.5f));
    RunFor(4);
    EXPECT_EQ(PanelScore(), broken);
    EXPECT_EQ(SavedInt("TapMine"), broken);
    for (auto& s : stickers) EXPECT_EQ(SavedInt("ContentBookTapMine" + s), 1) << s;
    LeaveByThePanel("DadSleep");
}

TEST_F(FruitsMineWashTest, GrandMaPicksFruitsIntoTheTrailerUntilTheTractorDrivesOff) {
    auto& g = OpenFromRestingBedroom<TapFruits>(Zell::Scenes::GrandmaSleep, Enums::Characters::Grandma,
                                                Zell::Scenes::TapFruits);
    int picked = 0, clocks = 0;
    // A finger on every ripe fruit that is out, and on the first two clocks (each one
    // more would keep the round going for as long as the finger keeps up).
    while (!(Timer::instance->IsCounting() && Timer::instance->CurrentFill() <= 0)) {
        for (auto& f : g.m_FruitsController->m_Pool) {
            if (!f->GetSceneObject().ActiveSelf() || !f->clickAllowed) continue;
            // A flower would be lost without a point, and a fruit still growing is left for a
            // later pass of the loop.
            if (f->State() != FruitTapItem::FruitState::Fruit || f->m_Fruit->LocalScale().x < 0.99f) continue;
            // Exactly its taps: a picked fruit may grow again at once, first as a flower.
            const int score = g.GetScore(), taps = f->Tapnumber();
            for (int t = 0; t < taps; ++t) TapOn(*f);
            EXPECT_EQ(g.GetScore(), score + 1) << "a fruit of " << taps << " taps";
            ++picked;
        }
        for (auto& c : g.m_FruitsController->m_Timers)
            if (clocks < 2 && c->GetSceneObject().ActiveSelf() && c->m_FruitTapItem->clickAllowed) {
                TapOn(*c);
                ++clocks;
            }
        RunFor(0.25f);
        // Ends the test should the round go on and on, for instance if the fill never reached zero
        // while fruits kept coming.
        ASSERT_LT(picked, 200);
    }
    // The loop has already emptied the timer, so RunOutOfTime is not needed, only the two frames
    // in which the completion runs.
    StepFrames(2);
    EXPECT_GT(picked, 15);
    EXPECT_EQ(clocks, 2);
    EXPECT_EQ(g.GetScore(), picked);
    int bodies = 0;
    for (auto& b : g.m_Tractor->m_Pool) bodies += b->GetSceneObject().ActiveSelf();
    // Three kinds with m_ObjectNumber bodies apiece make a full trailer. With 10 per kind, 25
    // picks would show 25 bodies and 40 picks would show 30, while the score still counts 40.
    EXPECT_EQ(bodies, std::min(picked, 3 * g.m_Tractor->m_ObjectNumber));
    EXPECT_FALSE(ResultShown()) << "the tractor drives off first";
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 5.5f));
    RunFor(4);
    EXPECT_EQ(PanelScore(), picked);
    EXPECT_EQ(SavedInt("TapFruits"), picked);
    LeaveByThePanel("GrandmaSleep");
}

TEST_F(FruitsMineWashTest, EachSceneTakesTheBackKeyToItsRestingDreamersBedroom) {
    const struct {
        Zell::Scenes bedroom;
        Enums::Characters dreamer;
        Zell::Scenes dream;
    } cases[] = {{Zell::Scenes::MomSleep, Enums::Characters::Mom, Zell::Scenes::TapWash},
                 {Zell::Scenes::DadSleep, Enums::Characters::Dad, Zell::Scenes::TapMine},
                 {Zell::Scenes::GrandmaSleep, Enums::Characters::Grandma, Zell::Scenes::TapFruits}};
    // Started once for all cases: each later case sets out from the bedroom that the previous back
    // key reached.
    Start();
    for (const auto& c : cases) {
        // The rest time is saved before the bedroom opens, since the dreamer must already be
        // resting when its scene loads.
        Rest(c.dreamer);
        Zell::SceneLoader::SwitchToScene(c.bedroom);
        ASSERT_TRUE(ReachScene(Zell::SceneName(c.bedroom), 5));
        RunFor(3.5f);
        TapUi(*DreamButton(c.dream));
        ASSERT_TRUE(ReachScene(Zell::SceneName(c.dream), 5));
        RunFor(2);
        test::Input::Back();
        EXPECT_TRUE(ReachScene(Zell::SceneName(c.bedroom), 5)) << Zell::SceneName(c.dream);
    }
}

}  // namespace
