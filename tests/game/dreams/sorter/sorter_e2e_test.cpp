// The shipped sorter dreams played headless with taps: Zinnie's conveyor from
// her bedroom's dream button, GrandPa's paints to his picture and the panel,
// and every sorter reached from its bedroom scoring a tapped right answer.
#include <gtest/gtest.h>

#include <string>

#include "engine/store/key_value_store.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/dreams/sorter/picture_result.h"
#include "game/dreams/sorter/shift_character.h"
#include "game/dreams/sorter/sorter_dad.h"
#include "game/dreams/sorter/sorter_grandma.h"
#include "game/dreams/sorter/sorter_grandpa.h"
#include "game/dreams/sorter/sorter_mom.h"
#include "game/dreams/sorter/sorter_tibby.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/progress/content_book.h"
#include "tests/game/dreams/sorter/sorter_fixture.h"
#include "tests/support/input.h"

namespace {

using namespace Dreams::Sorter;

// Plays the shipped sorter dreams with real taps, letting each test ask the live step which answer
// is right at that moment. TapButton turns a button index into a touch, and the tests then compare
// the score with their own count of right taps. Zinnie's and GrandPa's dreams run through to the
// result panel and back to the bedroom; the other four are checked for one wrong tap, one right
// tap, the timer and the back key. Wants change as the game goes on, so they are read again before
// each round of taps.
class SorterDreamTest : public sortertest::SorterSceneTest {
protected:
    // A finger on the button: through its canvas, or through the camera for a tappable sprite.
    void TapButton(Sorter& s, int index) {
        auto* b = s.ButtonAt(index);
        ASSERT_TRUE(b);
        // A button with m_ButtonUI set is tapped through the canvas; one without it is a sprite,
        // tapped at its world position.
        if (b->m_ButtonUI) {
            TapUi(b->GetSceneObject());
            return;
        }
        const engine::Vector3 at = b->GetTransform().Position();
        ASSERT_TRUE(test::Input::TapWorld({at.x, at.y}));
        StepFrames(2);
    }
    int PanelScore() { return std::stoi(ResultPanel::Instance->m_CurrentScoreText->GetText()); }
};

TEST_F(SorterDreamTest, ZinnieSortsFromHerDreamButtonToThePanelAndBackToHerBedroom) {
    Start(Zell::Scenes::ZinnieSleep);
    TapUi(Find("/Canvas/Dreams/Dream2/Button"));
    ASSERT_TRUE(ReachScene("ZinnieSorter", 5));
    StepFrames(3);
    auto* s = Step<SorterZinnie>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(Find("/Zinnie").ActiveSelf()) << "the dreaming twin";
    EXPECT_FALSE(Find("/TibbyStar").ActiveSelf());
    RunFor(2.5f);
    EXPECT_TRUE(Playing("pulse kolonka")) << "the hint finger before the first answer";

    TapButton(*s, WrongFor(*s));
    RunFor(0.3f);
    EXPECT_EQ(s->Score, 0) << "the wrong tap";
    // Twenty quick right taps (two extra buttons, clocks on the way), then the time runs out.
    int right = 0;
    // A tap is made and counted only when something is wanted and its button can be pressed;
    // otherwise the loop just waits. Twenty taps with 0.5 s after each take at least 10 s of the
    // fake clock.
    while (right < 20) {
        const int wanted = Wanted(*s);
        if (wanted >= 0 && s->ButtonAt(wanted)->Interactable()) {
            TapButton(*s, wanted);
            ++right;
        }
        RunFor(0.5f);
    }
    EXPECT_EQ(s->ActiveButtonCount(), 4);
    EXPECT_GT(Timer::instance->Seconds(), 50) << "the clocks' seconds arrived";
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }, 120)) << "score " << s->Score;
    RunFor(4);
    // The panel is held against the test's own count, not against s->Score, so a tap that failed
    // to score would show up here.
    EXPECT_EQ(PanelScore(), right) << "a point for every right tap";
    EXPECT_EQ(engine::Store().GetInt("ZinnieSorter", -1), right);
    EXPECT_TRUE(store->Saved().count("ZinnieSorter")) << "the best is saved";
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("ZinnieSleep", 5));
}

TEST_F(SorterDreamTest, GrandPaPaintsHisWishesAndThePictureIsShownUnlockedAndTheNextOneStored) {
    Open(Zell::Scenes::GrandPaSorter, Zell::Scenes::GranddadSleep);
    auto* s = Step<SorterGrandPa>();
    ASSERT_TRUE(s);
    int right = 0;
    float t = 0;
    // The 30 s bound ends the loop if wishes stop coming. A negative wish means nothing is asked
    // for, and then the inner search is skipped.
    while (s->Score < 4 && t < 30) {
        const int wish = s->m_GrandPaSettings.Index;
        for (int i = 0; wish >= 0 && i < 4; ++i)
            if (s->ButtonAt(i)->GetSceneObject().ActiveSelf() && s->ButtonAt(i)->Index == wish) {
                // The timer check bites only before the first right tap; once right is above 0 the
                // condition holds by itself.
                EXPECT_TRUE(right > 0 || !TimerCounting()) << "the first wish does not run the timer";
                TapButton(*s, i);
                ++right;
                break;
            }
        RunFor(0.5f);
        t += 0.5f;
    }
    ASSERT_EQ(s->Score, 4)
        << "blots " << s->m_BlotSettings.Blots.size() << " wish " << s->m_GrandPaSettings.Index << " state "
        << static_cast<int>(Characters::GrandPa::instance->StateViewer->GetState<Enums::GrandPaState>());
    EXPECT_EQ(s->m_ProgressBar->m_Counter, 4);
    // The rest of the game passes without paint.
    ASSERT_TRUE(RunUntil([&] { return Step<PictureResult>(1)->GetSceneObject().ActiveSelf(); }, 200));
    // GameScore is static, so the score is still readable after the game has passed from the
    // sorter step to the picture step.
    EXPECT_EQ(SorterGrandPa::GameScore, 4);
    // This game shows picture 0, as the sprite check below confirms, so the stored index moves on
    // to 1.
    EXPECT_EQ(engine::Store().GetInt("GrandPaSorterPictureResult", -1), 1)
        << "the next game shows the next picture";
    EXPECT_TRUE(store->Saved().count("GrandPaSorterPictureResult"));
    EXPECT_FALSE(ContentBook::ContentBook::Locked("GrandPaSorteritem_1"));
    RunFor(3);
    auto& picture = *Step<PictureResult>(1);
    ASSERT_TRUE(picture.m_Image->GetSceneObject().ActiveSelf());
    // Integer division picks the stage: a score of 4 gives 4 / 3 = 1, the second sprite of the
    // first picture.
    EXPECT_EQ(picture.m_Image->Sprite().Get(), picture.m_Pictures[0].Sprites[1].Get()) << "stage 4 / 3 = 1";
    TapUi(Find("/Canvas/Picture/Done"));
    ASSERT_TRUE(RunUntil([&] { return PanelShown(); }, 3));
    RunFor(4);
    EXPECT_EQ(PanelScore(), 4);
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("GranddadSleep", 5));
}

// Each sorter from its bedroom: a tap on the right button scores, a tap on a wrong one does
// not, and the back key returns to the bedroom.
TEST_F(SorterDreamTest, EverySorterOpensFromItsBedroomAndATappedRightAnswerScores) {
    const struct {
        Zell::Scenes bedroom, dream;
    } cases[] = {{Zell::Scenes::TibbySleep, Zell::Scenes::TibbySorter},
                 {Zell::Scenes::MomSleep, Zell::Scenes::MomSorter},
                 {Zell::Scenes::GrandmaSleep, Zell::Scenes::GrandMaSorter},
                 {Zell::Scenes::DadSleep, Zell::Scenes::DadSorter}};
    // A fixed seed makes the random choices the same in every run.
    engine::Random::Seed(3);
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    for (const auto& c : cases) {
        const std::string dream = Zell::SceneName(c.dream);
        Zell::SceneLoader::SwitchToScene(c.bedroom);
        ASSERT_TRUE(ReachScene(Zell::SceneName(c.bedroom), 5));
        RunFor(2);
        Zell::SceneLoader::SwitchToScene(c.dream);
        ASSERT_TRUE(ReachScene(dream, 5)) << dream;
        RunFor(2.5f);
        // Fetched anew for each dream, since the step belongs to the scene just loaded.
        auto* s = Step<Sorter>();
        ASSERT_TRUE(s) << dream;
        // What is wanted now: the front item, GrandMa's helper's item, or Dad's helper's wish.
        auto wanted = [&]() -> int {
            if (auto* dad = dynamic_cast<SorterDad*>(s)) {
                for (auto& w : dad->m_DadSettings.Requirements) {
                    // A helper counts only once it has arrived and has a wish. The search then
                    // gives the button of the lift that carries the wished item, and -1 if no lift
                    // does.
                    if (!w.Character || !w.Character->InPosition() || w.Requirement < 0) continue;
                    auto& lifts = dad->m_DadSettings.DadSorterButtons;
                    for (size_t i = 0; i < lifts.size(); ++i)
                        if (lifts[i].SortItem && lifts[i].SortItem->Index == w.Requirement)
                            return lifts[i].ButtonSorter->Index;
                }
                return -1;
            }
            return Wanted(*s);
        };
        ASSERT_TRUE(RunUntil([&] { return wanted() >= 0; }, 5)) << dream;
        const int right = wanted();
        // Any button other than the right one will do: button 1 when the answer is 0, otherwise
        // button 0. The answer was read before this tap and is used again after it, so a wrong tap
        // must not change what is wanted.
        TapButton(*s, right == 0 ? 1 : 0);
        RunFor(0.3f);
        EXPECT_EQ(s->Score, 0) << dream;
        TapButton(*s, right);
        RunFor(0.3f);
        EXPECT_EQ(s->Score, 1) << dream;
        // The right answer is what sets the timer going, so it is looked for after the score and
        // given up to 2 s.
        EXPECT_TRUE(RunUntil([] { return TimerCounting(); }, 2)) << dream << ": the game's timer runs";
        test::Input::Back();
        EXPECT_TRUE(ReachScene(Zell::SceneName(c.bedroom), 5))
            << dream << ": the back key leads to the bedroom";
    }
}

}  // namespace
