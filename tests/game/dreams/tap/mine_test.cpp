// The mine dream on its shipped scene: cracks and breaks, the walk to the
// next chunk, the clock, the dust and the sticker book at the end.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/dreams/stickers/fairy_book.h"
#include "game/dreams/stickers/fairy_sticker.h"
#include "game/dreams/stickers/sticker_row.h"
#include "game/dreams/tap/mine.h"
#include "game/frame/camera_repeat_background.h"
#include "game/frame/character.h"
#include "game/progress/content_book.h"
#include "tests/game/dreams/tap/tap_dream_fixture.h"

namespace {

using namespace Dreams::Tap;

// Breaks chosen stones in the mine and checks what each tap sets off: the picture, the dust, the
// clock, the point and, with the last stone, the walk to the next chunk. Most tests first wait for
// Dad to arrive, then take the stones of the current chunk through Stones and tap them with TapOn
// or Break. The game keeps a current and a future chunk and swaps them as soon as the current one
// is cleared, so pointers to both are taken beforehand. The end of the round is tested with
// stickers laid straight into the row.
class MineTest : public tapbtest::TapDreamTest {
protected:
    TapMine& Mine() {
        auto* g = &OpenGame<TapMine>(Zell::Scenes::TapMine);
        return *g;
    }
    // Copies the pointers of the pattern selected for this level. Callers can go on looping over
    // the copy after the last stone has made the game change chunks.
    static std::vector<Stone*> Stones(CavePattern& chunk, int level) {
        std::vector<Stone*> out;
        auto& l = chunk.m_Levels[level];
        for (auto& s : l.m_StonePatterns[l.m_SelectedIndex].Stones) out.push_back(s.Get());
        return out;
    }
    // Taps a stone until it breaks.
    void Break(Stone& s) {
        // The cap of eight taps keeps a stone that never breaks from hanging the test; the check
        // after the loop reports it.
        for (int i = 0; i < 8 && s.GetSceneObject().ActiveSelf(); ++i) TapOn(s);
        ASSERT_FALSE(s.GetSceneObject().ActiveSelf());
    }
    static std::string SpriteOf(Stone& s) { return s.m_SpriteRenderer->Sprite() ? s.m_SpriteRenderer->Sprite()->Name() : ""; }
};

TEST_F(MineTest, AStoneShowsACrackPerTapAndBreaksOnlyOnItsCompletingTap) {
    auto& g = Mine();
    RunFor(11);  // Dad arrives at the first chunk
    // With as many pictures as taps, each tap shows the next one. With 2 pictures for 4 taps the
    // last picture, index 1, stays until the break. With one tap there is nothing to show, as the
    // first tap breaks the stone.
    const struct {
        int sprites, taps;
        std::vector<int> shown;  // the picture after each tap but the last
    } cases[] = {{4, 4, {1, 2, 3}}, {2, 4, {1, 1, 1}}, {1, 1, {}}};
    auto stones = Stones(*g.m_CavePattern, 0);
    ASSERT_GE(stones.size(), 3u);
    int scored = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Stone& s = *stones[i];
        // Borrows the four pictures of a level 4 stone, so that every case can cut its list from
        // the front of the same set.
        const auto& hardest = g.m_CavePattern->m_Levels[4].m_StonePatterns[0].Stones[0]->m_SpriteDestruction;
        ASSERT_EQ(hardest.size(), 4u);
        const std::vector<engine::Ref<engine::Sprite>> pictures(hardest.begin(), hardest.begin() + c.sprites);
        s.m_SpriteDestruction = pictures;
        s.SetNumberOfTaps(c.taps);
        s.SetDefaultSprite();
        // Runs one tap short of the full number: for 4 taps it makes 3, and the completing tap
        // follows on its own below.
        for (int tap = 0; tap + 1 < c.taps; ++tap) {
            TapOn(s);
            EXPECT_TRUE(s.GetSceneObject().ActiveSelf()) << c.sprites << " pictures, tap " << tap + 1;
            EXPECT_EQ(s.m_SpriteRenderer->Sprite(), pictures[c.shown[tap]]) << c.sprites << " pictures, tap " << tap + 1;
        }
        EXPECT_EQ(g.GetScore(), scored);
        TapOn(s);
        EXPECT_FALSE(s.GetSceneObject().ActiveSelf()) << c.sprites << " pictures: broken";
        EXPECT_EQ(g.GetScore(), ++scored);
    }
}

TEST_F(MineTest, AClearedChunkSendsDadOneChunkOnToHarderStones) {
    auto& g = Mine();
    auto& dad = *g.m_Character;
    const float start = g.m_CharacterStartX;
    ASSERT_TRUE(RunUntil([&] { return !g.m_ParalaxCamera->IsMoving(); }, 15)) << "the backdrop stops on arrival";
    // Chunks lie 21.6 apart, the first at 21.6 and the next at 43.2, and Dad walks the same
    // distance from his own starting point, not from zero.
    EXPECT_NEAR(dad.GetTransform().Position().x, start + 21.6f, 0.3f);
    // Both pointers are taken now, because clearing the first chunk makes m_CavePattern point to
    // the second.
    auto* first = g.m_CavePattern.Get();
    auto* next = g.m_FutureCavePattern.Get();
    EXPECT_NEAR(first->GetTransform().Position().x, 21.6f, 1e-3f);
    EXPECT_NEAR(next->GetTransform().Position().x, 43.2f, 1e-3f);
    for (auto* s : Stones(*first, 0)) Break(*s);
    EXPECT_TRUE(log().Contains("Tap Level Complete: 0"));
    EXPECT_EQ(g.GetLevel(), 1);
    EXPECT_EQ(g.m_CavePattern.Get(), next) << "the placed next chunk is filled";
    EXPECT_TRUE(g.m_ParalaxCamera->IsMoving());
    const auto harder = Stones(*next, 1);
    // The number of stones to clear must already be that of the new level, or the next chunk would
    // end too early or never.
    EXPECT_EQ(g.GetTapItemsNumber(), static_cast<int>(harder.size()));
    for (auto* s : harder) {
        EXPECT_TRUE(s->GetSceneObject().ActiveInHierarchy());
        EXPECT_EQ(s->Tapnumber(), 2);
    }
    ASSERT_TRUE(RunUntil([&] { return !g.m_ParalaxCamera->IsMoving(); }, 15));
    EXPECT_NEAR(dad.GetTransform().Position().x, start + 43.2f, 0.3f);
}

TEST_F(MineTest, ATimerStoneSendsTheClockToItsChunkAndATapOnItGivesTheBonusOnce) {
    auto& g = Mine();
    RunFor(11);
    int bonuses = 0;
    g.m_Events->OnTimerRelease.AddListener(engine::Action<engine::Vector2>([&](engine::Vector2) { ++bonuses; }));
    Stone* timer = nullptr;
    // Keeps the last stone that drops a timer, should the pattern hold more than one.
    for (auto* s : Stones(*g.m_CavePattern, 0))
        if (s->DropTimer()) timer = s;
    ASSERT_TRUE(timer);
    const engine::Vector3 at = timer->GetTransform().Position();
    Break(*timer);
    auto& clock = *g.m_Clock;
    ASSERT_TRUE(clock.GetSceneObject().ActiveSelf());
    // TapOn steps two frames after the tap, in which the clock may already have set off, hence the
    // wide tolerance. At its resting place, 0.6 seconds later, the check is exact to a thousandth.
    EXPECT_NEAR(clock.GetTransform().Position().x, at.x, 0.3f) << "out of the stone";
    EXPECT_TRUE(Playing("budilnik"));
    RunFor(0.6f);
    const engine::Vector3 spot = g.m_CavePattern->TimerPosition();
    EXPECT_NEAR(clock.GetTransform().Position().x, spot.x, 1e-3f);
    EXPECT_NEAR(clock.GetTransform().Position().y, spot.y, 1e-3f);
    EXPECT_EQ(bonuses, 0);
    TapOn(clock);
    EXPECT_EQ(bonuses, 1);
    EXPECT_FALSE(clock.GetSceneObject().ActiveSelf());
    EXPECT_EQ(g.GetScore(), 1) << "the stone's point only";
}

TEST_F(MineTest, EveryTapPuffsDustInItsStonesColourUntilNoPuffIsFree) {
    auto& g = Mine();
    RunFor(11);
    auto stones = Stones(*g.m_CavePattern, 0);
    // Frees all puffs first, so that the next tap is bound to take the one at index 0.
    for (auto& p : g.m_Particles) p->Stop();
    stones[0]->SetNumberOfTaps(3);
    TapOn(*stones[0]);
    auto& puff = *g.m_Particles[0];
    EXPECT_TRUE(puff.IsPlaying());
    // The colour index is the number of taps less one: 3 taps give index 2.
    EXPECT_EQ(puff.StartColor(), g.m_Colors[2]) << "colour by hardness";
    EXPECT_NEAR(puff.GetTransform().Position().x, stones[0]->GetTransform().Position().x, 1e-3f);
    TapOn(*stones[0]);
    TapOn(*stones[1]);
    for (auto& p : g.m_Particles) EXPECT_TRUE(p->IsPlaying());
    // Three taps have used up the puffs. This fourth one still breaks its stone, so the score is
    // 2: stones 1 and 2 broke at one tap each, while stone 0 has had two of its three.
    TapOn(*stones[2]);  // no puff left: skipped
    EXPECT_EQ(g.GetScore(), 2);
    log().ExpectNoErrors();
}

TEST_F(MineTest, AnEndWithTwoStickersFillsTheBookUnlocksTheirItemsAndShowsTheScoreSixSecondsLater) {
    auto& g = Mine();
    auto& row = *g.m_StickersContainer;
    std::vector<std::string> names;
    for (int i : {0, 2}) {
        auto picture = FairyStickersPool::Instance->m_Stickers[i];
        names.push_back(picture->Name());
        // Puts the stickers into the row without breaking stones, so the test knows exactly which
        // items must be unlocked.
        row.AddImage(picture);
    }
    RunOutOfTime();
    EXPECT_FALSE(g.IsInGame());
    RunFor(2.1f);
    for (auto& n : names) {
        EXPECT_FALSE(ContentBook::ContentBook::Locked("TapMine" + n)) << n;
        EXPECT_EQ(engine::Store().GetInt("ContentBookTapMine" + n, 0), 1);
    }
    // Makes 5.8 seconds since the end with the 2.1 above, and the panel is still hidden. At 6.2 it
    // must be shown, which brackets the six seconds.
    RunFor(3.7f);
    EXPECT_FALSE(ResultShown());
    RunFor(0.4f);
    EXPECT_TRUE(ResultShown());
    for (auto& n : names) EXPECT_TRUE(store->Saved().count("ContentBookTapMine" + n)) << "saved";
}

TEST_F(MineTest, AChunkWithoutLevelsShowsNoStonesAndSaysSo) {
    auto& g = Mine();
    auto& chunk = *g.m_FutureCavePattern;
    // With no levels left there is no index that fits, so asking for level 1 must end in a log
    // line and a count of zero instead of reading past the list.
    chunk.m_Levels.clear();
    chunk.ActivateStonePattern(1);
    EXPECT_EQ(chunk.GetStonesCount(1), 0);
    EXPECT_TRUE(log().Contains("has no stone levels"));
}

}  // namespace
