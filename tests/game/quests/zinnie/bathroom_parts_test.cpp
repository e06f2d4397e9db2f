// The bathroom's parts on the shipped scene, each driven on its own: the
// hand-out controller's phases, the teeth hand-over, the soap bubbles, the
// bubble game's turns, the washing burst and sponge, and the wipe step's switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/fsm.h"
#include "game/quests/zinnie/bath_items.h"
#include "game/quests/zinnie/bubble_game.h"
#include "game/quests/zinnie/soap_bubbles.h"
#include "game/quests/zinnie/teeth_step.h"
#include "game/quests/zinnie/washcloth_step.h"
#include "game/quests/zinnie/washing_step.h"
#include "game/quests/zinnie/wipe_step.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/small_widgets.h"
#include "tests/game/quests/zinnie/zinnie_fixture.h"

namespace {

using Phase = InteractiveItemsController::Phase;

// Puts single parts of the bathroom into the state a test needs and checks how they answer,
// without playing the quest through. The quest is entered in SetUp, because the parts are then
// fetched from the loaded scene or through static instances. They are driven by direct calls, by
// events sent through the aggregator, or by simulated touches, with stretches of simulated time in
// between that are chosen to fall just before or just after a change. The bubble game's tests
// build on the same base and collect the results the game reports.
class BathroomPartsTest : public zinnietest::BathroomTest {
protected:
    void SetUp() override {
        BathroomTest::SetUp();
        EnterQuest();
    }
    // Bubbles resting in the pool are children of the same root, so IsMoving picks out those in
    // flight. The list holds for the current frame only.
    std::vector<InteractiveBubble*> Flying() {
        std::vector<InteractiveBubble*> out;
        auto& root = Find("/Room/SoapBubbles").GetTransform();
        for (int i = 0; i < root.ChildCount(); ++i) {
            auto* b = root.GetChild(i).GetSceneObject().GetComponent<InteractiveBubble>().Get();
            if (b && b->IsMoving()) out.push_back(b);
        }
        return out;
    }
};

// ---- hand-out items ----

TEST_F(BathroomPartsTest, AnEmptyPhaseAnswersNoneOnceThenTheNextPhasesFirstItem) {
    auto& c = *InteractiveItemsController::instance;
    auto washcloth = c.m_InteractiveItemsPhaseTwo.front();
    // Four removals empty phase one. The first request then answers none and moves to phase two,
    // and the second request returns the washcloth. Asking for the count alone changes nothing.
    for (int i = 0; i < 4; ++i) c.RemoveCurrentInteractiveItem();
    EXPECT_EQ(c.CountCurrentPhaseInteractiveItem(), 0);
    EXPECT_EQ(c.CurrentPhase(), Phase::One) << "counting does not move on";
    EXPECT_FALSE(c.CurrentInteractiveItem());
    EXPECT_EQ(c.CurrentPhase(), Phase::Two);
    EXPECT_EQ(c.CurrentInteractiveItem(), washcloth);
    // With both later lists empty, one request answers none and moves from phase two to the last
    // phase, where further requests change nothing.
    c.m_InteractiveItemsPhaseTwo.clear();
    c.m_InteractiveItemsPhaseTree.clear();
    EXPECT_FALSE(c.CurrentInteractiveItem());
    EXPECT_EQ(c.CurrentPhase(), Phase::Tree);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(c.CurrentInteractiveItem()) << "the last phase stays";
}

TEST_F(BathroomPartsTest, AHintPulsesOnlyTheWantedEnabledItem) {
    auto& soap = Component<InteractiveItem>("/Room/Soap");
    auto& towel = Component<InteractiveItem>("/Room/BodyTowel");  // enabled from the start
    // Both items must be enabled here, so that being the wanted one is the only thing that sets
    // the soap apart. The event without an item comes first and must not start the towel's pulse.
    soap.SetEnabled(true);
    EventAggregator::Invoke(EventsContainer::OnHelperCall<InteractiveItem>{});
    EventAggregator::Invoke(EventsContainer::OnHelperCall<InteractiveItem>{engine::Ref<InteractiveItem>(&soap)});
    EXPECT_TRUE(soap.HelperTween.IsActive());
    EXPECT_FALSE(towel.HelperTween.IsActive());
    EventAggregator::Invoke(EventsContainer::OnHelperOff<InteractiveItem>{engine::Ref<InteractiveItem>(&soap)});
    EXPECT_FALSE(soap.HelperTween.IsActive());
}

// ---- teeth ----

TEST_F(BathroomPartsTest, TeethThingsComeInOrderAndBringHerReactions) {
    auto& teeth = Mission<ZinnieMissionTeethCleaning>("Teeth");
    std::vector<InteractiveItem*> things;
    for (const char* item : {"Soap", "Towel", "Toothbrush", "Toothpaste"})
        things.push_back(&Component<InteractiveItem>(std::string("/Room/") + item));
    auto zinnie = Characters::Zinnie::instance;
    std::vector<Enums::ZinnieState> states;
    // The listener is added before the first tap, so it records the whole run. Other states are
    // mixed in, which is why the list is filtered before it is compared.
    zinnie->StateViewer->OnStateChanged.AddListener(engine::Action<>(
        [&] { states.push_back(zinnie->StateViewer->GetState<Enums::ZinnieState>()); }));
    // The toilet visit is started first and the soap is tapped during it. That tap must be lost,
    // or the soap would already be used when the visit ends.
    Press("/Canvas/TeethChoice/Toilet");
    TapAt("/Room/Soap");
    EXPECT_EQ(Component<ZinnieMissionTeethCleaning>("/Missions/Teeth").TypeGame(), ButtonPlay::Game::WC);
    ASSERT_TRUE(RunUntil([&] { return teeth.TypeGame() == ButtonPlay::Game::None && teeth.CanUse(); }, 60));
    EXPECT_TRUE(Find("/Room/Soap").ActiveSelf()) << "the tap during the visit was ignored";
    const auto home = At("/Zinnie");
    EXPECT_NEAR(home.x, -8, 0.05f) << "back in front of the washbasin";
    EXPECT_EQ(zinnie->GetSpriteRenderer(Character::Limbs::LeftLeg)->SortingOrder() >= 20, true);

    // CanUse shows whether a tap was accepted: the towel out of turn leaves it true, while the
    // soap turns it false until she has finished with it.
    TapAt("/Room/Towel");  // not wanted yet
    EXPECT_TRUE(teeth.CanUse());
    TapAt("/Room/Soap");
    EXPECT_FALSE(teeth.CanUse());
    for (const char* item : {"Towel", "Toothbrush", "Toothpaste"}) {
        auto& c = Component<InteractiveItem>(std::string("/Room/") + item);
        // Both conditions are needed before the tap: the step must be free again and the next item
        // must have been enabled, or the tap would be ignored.
        ASSERT_TRUE(RunUntil([&] { return teeth.CanUse() && c.Enabled(); }, 20)) << item;
        TapAt(std::string("/Room/") + item);
    }
    ASSERT_TRUE(Running("Undress", 60));
    using S = Enums::ZinnieState;
    std::vector<S> reactions;
    for (auto s : states)
        if (s == S::SoapBack || s == S::TowelBack || s == S::ApplyToothPaste || s == S::ToothClean)
            reactions.push_back(s);
    EXPECT_EQ(reactions, (std::vector<S>{S::SoapBack, S::TowelBack, S::ApplyToothPaste, S::ToothClean}));
    for (auto* c : things) {
        EXPECT_NEAR(c->GetTransform().Position().x, c->DefaultPosition.x, 0.01f) << c->Name() << " is back";
        EXPECT_TRUE(c->GetSceneObject().ActiveSelf()) << c->Name();
    }
}

// ---- soap bubbles ----

TEST_F(BathroomPartsTest, BubblesRiseFromThePoolAndNeverRunItDry) {
    auto& c = *InteractiveBubbleController::instance;
    ASSERT_EQ(c.PoolCount(), 20);
    for (auto& b : c.m_Bubbles) {
        EXPECT_NEAR(b->StartScale(), 0.35f, 1e-4f) << "the template's size";
        EXPECT_FALSE(b->GetSceneObject().ActiveSelf());
    }
    c.StartSpawn();
    int most = 0;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        Step();
        most = std::max(most, c.OutCount());
        for (auto* b : Flying()) {
            ASSERT_GE(b->Direction().y, 1.0f);
            ASSERT_LE(b->Direction().y, 1.5f);
        }
    }
    // The lower bound makes sure that bubbles were released at all, since the checks in the loop
    // pass when none fly. The upper one leaves at least two of the twenty in the pool.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 18);
}

TEST_F(BathroomPartsTest, ABubbleTappedEarlyComesBackOnceAndItsOldLifetimeIsForgotten) {
    auto& c = *InteractiveBubbleController::instance;
    // Starting and stopping at once lets a bubble out and prevents further releases, so the pool
    // count read below can grow by the returning bubble without new ones taking from it.
    c.StartSpawn();
    c.StopSpawn();
    InteractiveBubble* bubble = nullptr;
    for (auto* b : Flying()) bubble = b;
    ASSERT_NE(bubble, nullptr);
    const int pool = c.PoolCount();
    RunFor(1);
    bubble->Action();
    bubble->Action();  // a second tap during the pop
    RunFor(0.6f);
    EXPECT_EQ(c.PoolCount(), pool + 1);
    // Released anew: the first flight's lifetime (5 s from its start) must not pop it.
    bubble->GetSceneObject().SetActive(true);
    // The second flight starts about 1.6 seconds after the first. Another 3.6 seconds make 5.2,
    // past the end of the old lifetime, while the new one still has 1.4 to go. The last 2 seconds
    // take it past its own 5.
    bubble->StartMove(5);
    RunFor(3.6f);
    EXPECT_TRUE(bubble->IsMoving());
    RunFor(2);
    EXPECT_FALSE(bubble->IsMoving()) << "its own lifetime ends";
}

TEST_F(BathroomPartsTest, StopSpawnAfterTwoStartsStopsOnlyTheNewestCycle) {
    auto& c = *InteractiveBubbleController::instance;
    c.StartSpawn();
    c.StartSpawn();
    c.StopSpawn();
    // Counts releases as drops in the pool from one frame to the next. Going from 18 to 17 adds
    // one; a bubble coming back raises the count and adds nothing.
    auto releases = [&] {
        int n = 0, last = c.PoolCount();
        for (int frame = 0; frame < 60 * 10; ++frame) {
            Step();
            if (c.PoolCount() < last) n += last - c.PoolCount();
            last = c.PoolCount();
        }
        return n;
    };
    EXPECT_GT(releases(), 0) << "the first cycle runs on";
}

// ---- bubble game ----

class BubbleGameTest : public BathroomPartsTest {
protected:
    void SetUp() override {
        BathroomPartsTest::SetUp();
        game = GamePlayBubble::instance.Get();
        // Takes over the completion callback, so each report of the game lands in the list and a
        // repeated one shows as a second entry.
        game->m_OnComplete = [this](bool won) { results.push_back(won); };
    }
    void Taps(int n) {
        for (int i = 0; i < n; ++i) EventAggregator::Invoke(EventsContainer::OnTapBubble{game->m_Sprites.front()});
    }
    GamePlayBubble* game = nullptr;
    std::vector<bool> results;
};

TEST_F(BubbleGameTest, TheTenthTapInTheLastMomentWinsAndNineLose) {
    game->Play();
    Taps(3);
    EXPECT_EQ(game->Taps(), 0) << "before the turn starts";
    // Two seconds of intro and six of the turn, less 0.1, leave the ten taps just inside the turn.
    // The win lowers TurnsToWin and costs no attempt.
    RunFor(2 + 6 - 0.1f);
    Taps(10);
    EXPECT_EQ(game->TurnsToWin(), 2);
    EXPECT_EQ(game->LeftAttempts(), 3);
    Taps(1);
    EXPECT_EQ(game->Taps(), 0) << "after the win";
    RunFor(1.1f);  // the next turn: no intro any more
    EXPECT_FALSE(Playing("ts_dz-52"));
    EXPECT_TRUE(game->CanUse());
    Taps(9);
    // Runs just past the six seconds of the turn. Nine taps are one short, so an attempt is lost,
    // and nothing is reported because neither the wins nor the attempts are used up.
    RunFor(6.1f);
    EXPECT_EQ(game->LeftAttempts(), 2);
    EXPECT_EQ(game->TurnsToWin(), 2);
    EXPECT_TRUE(results.empty());
}

TEST_F(BubbleGameTest, ThreeLostTurnsReportFalseOnceAndRestoreTheAttemptsButNotTheWins) {
    game->Play();
    RunFor(2.1f);
    Taps(10);
    RunFor(1.1f);
    // Each pass is a little longer than a six-second turn, so three passes without a tap use up
    // the three attempts.
    for (int turn = 0; turn < 3; ++turn) RunFor(6.2f);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(game->LeftAttempts(), 3);
    EXPECT_EQ(game->TurnsToWin(), 2) << "won turns are kept";
    RunFor(10);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(BubbleGameTest, ALostShortTurnTakesItsReminderWithIt) {
    // The turn is cut to one second before the game starts, so it is lost before its reminder is
    // due. The 14 seconds cover the intro and the three lost turns, with time left for a late
    // reminder to be heard.
    game->m_MaxTime = 1;
    game->Play();
    bool reminded = false;
    for (int frame = 0; frame < 60 * 14; ++frame) {
        Step();
        reminded = reminded || Playing("ts_dz-54");
    }
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(reminded) << "no reminder cuts into the next turn or follows the game";
}

// ---- washing ----

TEST_F(BathroomPartsTest, RubbingGivesOneBurstAtATime) {
    auto& washing = Mission<ZinnieMissionWashing>("Washing");
    washing.Washing();
    EXPECT_TRUE(washing.BurstPending());
    // The second call comes at 0.5 seconds and the check at 1.05. A burst restarted by that call
    // would still be pending then.
    RunFor(0.5f);
    washing.Washing();
    RunFor(0.55f);
    EXPECT_FALSE(washing.BurstPending()) << "a call during the burst does not extend it";
    washing.Washing();
    EXPECT_TRUE(washing.BurstPending());
}

TEST_F(BathroomPartsTest, TheSpongeFollowsTheFirstTouchOnlyWhileItIsDown) {
    auto& sponge = *Sponge::instance;
    sponge.SetMove(true);
    test::Input::Press(Screen({1, -1}));
    StepFrames(2);
    EXPECT_NEAR(sponge.GetTransform().Position().x, 1, 0.1f);
    test::Input::MoveTo(Screen({-2, 0}));
    // A single frame is allowed for the jump from 1 to -2, so a sponge that eased towards the
    // finger would miss the tolerance. After the release the pointer moves on and the sponge must
    // stay.
    StepFrames(1);
    EXPECT_NEAR(sponge.GetTransform().Position().x, -2, 0.1f) << "no smoothing";
    test::Input::Release();
    StepFrames(2);
    test::Input::MoveTo(Screen({3, 0}));
    StepFrames(2);
    EXPECT_NEAR(sponge.GetTransform().Position().x, -2, 0.1f);
}

TEST_F(BathroomPartsTest, TheTapIsIgnoredWhileTheDirtIsOn) {
    auto& washing = Mission<ZinnieMissionWashing>("Washing");
    auto& tap = Component<Crane>("/Room/WaterTap");
    // The handler is called directly with the tap. A refusal must leave clickAllowed true, so that
    // the tap can still be used once the dirt is off.
    washing.TapCrane(EventsContainer::OnTapCrane{engine::Ref<Crane>(&tap)});
    EXPECT_FALSE(tap.IsRunning());
    EXPECT_TRUE(tap.clickAllowed);
}

// ---- bedtime ----

TEST_F(BathroomPartsTest, TheSwitchDoesNothingBeforeTheFlag) {
    auto& wipe = Mission<ZinnieMissionWipe>("Wipe");
    int off = 0;
    EventAggregator::AddListener<EventsContainer::OnLightOff>(this, [&](const auto&) { ++off; });
    // The switch is tried both by a touch and by calling the step directly. The wait after it
    // gives a delayed light-off time to show.
    TapAt("/Room/Switch");
    wipe.LightOff();
    RunFor(1.5f);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(engine::Store().GetInt("ZinnieSleep", 0), 0);
    // The listener refers to a local counter, so it has to be removed before the test returns; a
    // later event would otherwise write to a variable that no longer exists.
    EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this);
}

}  // namespace
