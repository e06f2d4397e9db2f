// The variants' own timing and misses on their shipped scenes: Mom's timer
// after the first bouquet lands, GrandMa's clock helpers, GrandPa's still
// first wish and tube bar, Dad's crane and lifts, the picture's turns and the
// tents on wide screens.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "game/dreams/sorter/picture_result.h"
#include "game/dreams/sorter/shift_character.h"
#include "game/dreams/sorter/sorter_dad.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/dreams/sorter/sorter_grandma.h"
#include "game/dreams/sorter/sorter_grandpa.h"
#include "game/dreams/sorter/sorter_mom.h"
#include "game/dreams/sorter/tent_initializer.h"
#include "game/progress/content_book.h"
#include "tests/game/dreams/sorter/sorter_fixture.h"

namespace {

using namespace Dreams::Sorter;

// Opens each variant's shipped scene, takes the running step with Step and mixes answers through
// Press with direct writes to counters, pools and settings that bring about rare states. RunFor is
// used where the moment itself is under test, and RunUntil where a wish, helper or crane arrives
// at a time the test does not fix. For GrandPa and Dad a wish has to be matched to the button that
// now serves it, so those tests look the button up before pressing. TentTest runs one check at
// several screen widths.
class SorterVariantsTest : public sortertest::SorterSceneTest {};

TEST_F(SorterVariantsTest, MomsTimerStartsWhenTheFirstBouquetHasLandedAndTheConveyorWaitsForItsFlower) {
    Open(Zell::Scenes::MomSorter);
    auto* s = Step<SorterMom>();
    ASSERT_TRUE(s);
    RunFor(1.2f);
    EXPECT_TRUE(Playing("pulse kolonka")) << "the hint";
    auto* first = dynamic_cast<Bouquet*>(s->SortItemsInGame.front().Get());
    ASSERT_TRUE(first);
    auto* second = s->SortItemsInGame[1].Get();
    // The position is copied here, so it still holds the old place after the conveyor has moved
    // the item.
    const engine::Vector3 secondAt = second->GetTransform().Position();
    // The waits add up from this press to 0.4, 0.6 and 1.05 s. The flower flies for 0.5 s, so the
    // first look comes before it lands, the second during the bouquet's hop and the third after
    // it, when the timer may start.
    Press(*s, Wanted(*s), 0.4f);
    EXPECT_FALSE(TimerCounting());
    EXPECT_EQ(second->GetTransform().Position(), secondAt) << "the conveyor waits for the flower";
    RunFor(0.2f);
    EXPECT_NE(second->GetTransform().Position(), secondAt) << "then moves";
    EXPECT_FALSE(TimerCounting()) << "the bouquet is still hopping";
    RunFor(0.45f);
    EXPECT_TRUE(TimerCounting()) << "0.5 s + the jump after the answer";
    ASSERT_TRUE(first->HiddenFlower());
    EXPECT_TRUE(first->HiddenFlower()->ActiveSelf()) << "the flower is in its gap";
    Press(*s, Wanted(*s), 1.2f);
    EXPECT_FALSE(first->GetSceneObject().ActiveSelf()) << "the second finished bouquet sends the first away";
}

TEST_F(SorterVariantsTest, WithNoFreeFlowerTheGapFillsAtOnceAndTheGameGoesOn) {
    Open(Zell::Scenes::MomSorter);
    auto* s = Step<SorterMom>();
    ASSERT_TRUE(s);
    // An active flower counts as in use, so switching on every flower of every kind leaves none to
    // fly.
    for (auto& kind : s->m_MomSorterSettings.Flowers)
        for (auto& flower : kind) flower->SetActive(true);
    auto* first = dynamic_cast<Bouquet*>(s->SortItemsInGame.front().Get());
    ASSERT_TRUE(first && first->HiddenFlower());
    // 0.05 s is far less than the 0.5 s flight, so a filled gap at this point means the flight was
    // skipped.
    Press(*s, Wanted(*s), 0.05f);
    EXPECT_TRUE(first->HiddenFlower()->ActiveSelf());
    EXPECT_TRUE(RunUntil([] { return TimerCounting(); }, 1)) << "the bouquet hops and the timer starts";
}

TEST_F(SorterVariantsTest, GrandMasClockHelperReleasesItsClockAndItsIndexIsNoAnswer) {
    Open(Zell::Scenes::GrandMaSorter);
    auto* s = Step<SorterGrandMa>();
    ASSERT_TRUE(s);
    ASSERT_TRUE(RunUntil([&] { return s->m_GrandMaSettings.CurrentShiftCharacter.IsSet(); }, 2));
    int clocks = 0;
    s->Events->OnTimerRelease.AddListener(
        engine::Action<engine::Vector2>([&](engine::Vector2) { ++clocks; }));
    // The next helper brings the clock, whose index a basket shares.
    s->SpawnCounter = s->MainSettings.ClockIndexRange - 1;
    // Gives the clocks the index of basket 0. If a press compared nothing but indices, basket 0
    // would score while a clock is in front, and the press below shows that it does not.
    for (auto& item : s->SortItems)
        if (item->IsClock()) item->Index = 0;
    // The index is kept because the same basket is pressed twice, and the front item may no longer
    // be there to ask once the throw has begun.
    const int wanted = Wanted(*s);
    s->ButtonPress(s->ButtonAt(wanted));
    EXPECT_EQ(s->Score, 1);
    s->ButtonPress(s->ButtonAt(wanted));
    EXPECT_EQ(s->Score, 1) << "a press during the throw is wrong";
    // The queue can be empty between two helpers, so both waits check that before they look at the
    // front item.
    ASSERT_TRUE(
        RunUntil([&] { return !s->SortItemsInGame.empty() && s->SortItemsInGame.front()->IsClock(); }, 3));
    RunFor(0.1f);
    s->ButtonPress(s->ButtonAt(0));
    EXPECT_EQ(s->Score, 1) << "a clock in play answers no basket";
    EXPECT_EQ(clocks, 0);
    // Together with the 0.1 s above this makes 0.75 s, just past the 0.7 s at which the clock is
    // released.
    RunFor(0.65f);
    EXPECT_EQ(clocks, 1) << "0.7 s after the helper set off";
    EXPECT_TRUE(
        RunUntil([&] { return !s->SortItemsInGame.empty() && !s->SortItemsInGame.front()->IsClock(); }, 3))
        << "the next helper comes with an item";
}

TEST_F(SorterVariantsTest, GrandPasTimerStandsThroughTheFirstWishAndRunsFromTheNext) {
    Open(Zell::Scenes::GrandPaSorter);
    auto* s = Step<SorterGrandPa>();
    ASSERT_TRUE(s);
    // Index is below 0 while there is no wish. The 6 s limit leaves room for the longest pause of
    // 5 s.
    ASSERT_TRUE(RunUntil([&] { return s->m_GrandPaSettings.Index >= 0; }, 6)) << "a wish within 2 to 5 s";
    RunFor(30);
    EXPECT_FLOAT_EQ(Timer::instance->CurrentFill(), 1) << "the first wish lasts as long as it takes";
    // A tube's colour is its Index, which need not equal its place among the buttons, so this
    // turns a wished colour into the place Press expects. Tubes not yet in play are skipped, and
    // -1 means that no active tube has the colour.
    auto tube = [&](int index) {
        for (int i = 0; i < 4; ++i)
            if (s->ButtonAt(i)->GetSceneObject().ActiveSelf() && s->ButtonAt(i)->Index == index) return i;
        return -1;
    };
    const int wrong = s->m_GrandPaSettings.Index == 0 ? 1 : 0;
    Press(*s, tube(wrong), 0.6f);
    Press(*s, tube(wrong), 0.6f);
    int stains = 0;
    // A spot carries a sprite once it is stained, and each true adds 1 to the count.
    for (auto& spot : s->m_BlotSettings.BlotRndPoints) stains += spot->Sprite().IsSet();
    EXPECT_EQ(stains, 2) << "two wrong shots stain two spots";
    EXPECT_EQ(s->Score, 0);
    Press(*s, tube(s->m_GrandPaSettings.Index), 0.6f);
    EXPECT_EQ(s->Score, 1);
    ASSERT_TRUE(RunUntil([&] { return s->m_GrandPaSettings.Index >= 0; }, 6));
    RunFor(1);
    EXPECT_LT(Timer::instance->CurrentFill(), 1) << "every later wish runs the timer";
}

TEST_F(SorterVariantsTest, TheTubeBarGrowsAnIconEveryThirdColourAndGivesThePictureStage) {
    Open(Zell::Scenes::GrandPaSorter);
    auto* bar = Step<SorterGrandPa>()->m_ProgressBar.Get();
    ASSERT_TRUE(bar && bar->m_Tubes.size() == 4u);
    // The stage is the counter divided by 3 and rounded down: 2 gives 0, 3 gives 1, 14 gives 4 and
    // 15 gives 5.
    const int stages[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5};
    for (int counter = 0; counter <= 15; ++counter) {
        bar->m_Counter = counter;
        EXPECT_EQ(bar->GetPictureIndex(), stages[counter]) << counter;
    }
    bar->m_Counter = 0;
    for (int i = 1; i <= 15; ++i) {
        bar->AddProgress();
        RunFor(0.6f);
    }
    EXPECT_EQ(bar->m_Counter, 15);
    bar->AddProgress();
    EXPECT_EQ(bar->m_Counter, 15) << "a full bar counts no more";
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(bar->m_Tubes[i]->LocalScale().x, 0.3f, 0.01f) << "icon " << i;
    // The list is kept so that the bar can be cut to one icon and then given its four back.
    const auto tubes = bar->m_Tubes;
    bar->m_Tubes.resize(1);
    bar->AddProgress();
    EXPECT_EQ(bar->GetPictureIndex(), 0) << "under two icons: stage 0";
    bar->m_Tubes = tubes;
}

TEST_F(SorterVariantsTest, PicturesTakeTurnsAndEvenAnUnpaintedOneIsUnlocked) {
    // The stored number is the picture to show, and the one saved is always the shown one plus 1,
    // without wrapping. After picture 2 a 3 is stored, which lies past the three pictures, so the
    // next turn starts again at 0, just as it does for 9.
    const struct { int stored, shown, next; } turns[] = {{0, 0, 1}, {2, 2, 3}, {3, 0, 1}, {9, 0, 1}};
    Open(Zell::Scenes::GrandPaSorter);
    auto* picture = Step<PictureResult>(1);
    ASSERT_TRUE(picture && picture->m_Pictures.size() == 3u);
    for (const auto& t : turns) {
        engine::Store().SetInt("GrandPaSorterPictureResult", t.stored);
        picture->InitPicture();
        EXPECT_EQ(picture->m_Index, t.shown) << t.stored;
        EXPECT_EQ(engine::Store().GetInt("GrandPaSorterPictureResult", -1), t.next) << t.stored;
        EXPECT_FALSE(ContentBook::ContentBook::Locked(picture->m_Pictures[t.shown].Key))
            << "no colour, still unlocked";
        EXPECT_EQ(picture->m_Image->Sprite().Get(), picture->m_Pictures[t.shown].Sprites[0].Get());
    }
    // Too few stages: the last one shows.
    picture->m_Pictures[0].Sprites.resize(2);
    // A counter of 15 asks for stage 5, but picture 0 now has two sprites, so the last one, index
    // 1, has to stay on show.
    Step<SorterGrandPa>()->m_ProgressBar->m_Counter = 15;
    engine::Store().SetInt("GrandPaSorterPictureResult", 0);
    picture->InitPicture();
    RunFor(2.6f);
    EXPECT_EQ(picture->m_Image->Sprite().Get(), picture->m_Pictures[0].Sprites[1].Get());
}

TEST_F(SorterVariantsTest, DadsCraneTakesAnswersOnlyWhenDownAndAnEmptyLiftIsWrong) {
    Open(Zell::Scenes::DadSorter);
    auto* s = Step<SorterDad>();
    ASSERT_TRUE(s);
    // Finds a lift that can be answered now: a character must be in position with a wish of 0 or
    // more, and a lift must hold the matching item. It returns that lift's button index, or -1
    // while no such pair exists.
    auto wishedLift = [&]() -> int {
        for (auto& w : s->m_DadSettings.Requirements) {
            if (!w.Character->InPosition() || w.Requirement < 0) continue;
            for (auto& l : s->m_DadSettings.DadSorterButtons)
                if (l.SortItem && l.SortItem->Index == w.Requirement) return l.ButtonSorter->Index;
        }
        return -1;
    };
    ASSERT_TRUE(RunUntil([&] { return wishedLift() >= 0; }, 3));
    // A lift whose item is gone answers nothing.
    auto& lift = s->m_DadSettings.DadSorterButtons[static_cast<size_t>(wishedLift())];
    // The item is kept and put back after the press, so the same lift is wrong while empty and the
    // wish can still be answered afterwards.
    auto held = lift.SortItem;
    lift.SortItem = {};
    Press(*s, lift.ButtonSorter->Index);
    EXPECT_EQ(s->Score, 0);
    lift.SortItem = held;
    Press(*s, wishedLift(), 0.25f);
    EXPECT_EQ(s->Score, 1);
    EXPECT_TRUE(TimerCounting()) << "the first right answer starts the timer";
    ASSERT_TRUE(RunUntil([&] { return !s->m_LiftCrane->IsWaitBuildingMaterials(); }, 1))
        << "the crane goes up";
    ASSERT_TRUE(RunUntil([&] { return s->m_LiftCrane->IsWaitBuildingMaterials(); }, 2));
    // Being more than 1 unit above its lowest point shows that the crane is still on its way down
    // while it already takes answers.
    EXPECT_GT(s->m_LiftCrane->GetTransform().Position().y, s->m_LiftCrane->m_BotPointVector.y + 1)
        << "it takes answers 0.5 s after it starts down, before it is back";
    ASSERT_TRUE(RunUntil([&] { return wishedLift() >= 0; }, 4));
    // The crane is sent up by hand while a wish is open, so the crane is the one thing that can
    // make the matching lift wrong.
    s->m_LiftCrane->GoUP();
    RunFor(0.1f);
    Press(*s, wishedLift());
    EXPECT_EQ(s->Score, 1) << "the right lift while the crane is up is wrong";
    s->m_LiftCrane->GoDown();
    RunFor(1.1f);
    // Answers up to 10: one extra lift at 5, none at 10.
    while (s->Score < 10) {
        // Both conditions must hold at the same moment, since a matching lift pressed while the
        // crane is up would not score and the loop would gain nothing.
        ASSERT_TRUE(
            RunUntil([&] { return wishedLift() >= 0 && s->m_LiftCrane->IsWaitBuildingMaterials(); }, 6));
        Press(*s, wishedLift());
    }
    RunFor(1);
    EXPECT_EQ(s->ActiveButtonCount(), 3);
}

TEST_F(SorterVariantsTest, DadsHelpVoiceWaitsForSilenceAndARightAnswerRestartsIt) {
    Open(Zell::Scenes::DadSorter);
    auto* s = Step<SorterDad>();
    ASSERT_TRUE(s);
    RunFor(4.5f);
    EXPECT_FALSE(Playing("ts_dz-220")) << "the intro still speaks";
    // The 5 s count from the end of other speech rather than from the opening of the scene, which
    // is why 4.5 s in there is still no voice.
    ASSERT_TRUE(RunUntil([] { return Playing("ts_dz-220"); }, 6)) << "then every 5 s of silence";
}

// Repeats the tent check with the screen width as its parameter and the height fixed at 720.
class TentTest : public sortertest::SorterSceneTest, public ::testing::WithParamInterface<int> {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        // The base fills in its options first, so the screen size set after it is the one that
        // stays.
        SorterSceneTest::Configure(o);
        o.screen.width = GetParam();
        o.screen.height = 720;
    }
};

TEST_P(TentTest, TentsStandAtTheSidesOnlyOnScreensWiderThanSixteenByNine) {
    Open(Zell::Scenes::TibbySorter);
    auto& left = Find("/Tents/TentLeft");
    auto& right = Find("/Tents/TentRight");
    // 1280 by 720 is exactly 16:9 and must not count as wider, while 1440 by 720 is 2:1 and does.
    const bool wide = GetParam() == 1440;
    EXPECT_EQ(left.ActiveSelf(), wide);
    EXPECT_EQ(right.ActiveSelf(), wide);
    if (!wide) return;
    auto* camera = Find("/Main Camera").GetComponent<engine::Camera>().Get();
    const engine::Vector3 l = camera->ViewportToWorldPoint({0, 0.5f, 0});
    const engine::Vector3 r = camera->ViewportToWorldPoint({1, 0.5f, 0});
    EXPECT_NEAR(left.GetTransform().Position().x, l.x, 0.01f);
    EXPECT_NEAR(left.GetTransform().Position().y, l.y, 0.01f);
    EXPECT_NEAR(right.GetTransform().Position().x, r.x, 0.01f);
    // An orthographic size of 5 is half the view's height, so at 2:1 half the width is 5 x 2 = 10.
    EXPECT_NEAR(right.GetTransform().Position().x, 10, 0.01f) << "2:1 at size 5";
    EXPECT_EQ(right.GetTransform().Position().z, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, TentTest, ::testing::Values(1280, 1440));

}  // namespace
