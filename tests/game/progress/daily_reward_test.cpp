// The daily gift on the shipped map: ordinary claims and the 07:00 dial, the
// row once the counter passes a week, unreadable stamps, a day without a
// pattern, the preview's skip window and the icon carousel.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/data_manager.h"
#include "game/progress/daily_reward_controller.h"
#include "game/progress/daily_reward_rules.h"
#include "tests/support/shipped_game.h"

namespace {

using engine::DateTime;
using Game::Scripts::DataManager::DataManager;
using namespace DailyReward;

// Plays the daily gift inside the real map scene, on a clock and a store that the tests control.
// Each test first writes the saved state it needs, then enters the map, where the gift picks up
// its counter and stamps. From there the tests press buttons through their click handlers, run
// time forward, and read the outcome from the model, the elements, the log and the store. The
// starting moment is noon on 10 March 2026, so a claim stamped the morning before has already
// passed its 07:00 limit.
class DailyRewardTest : public test::ShippedGameTest {
protected:
    // Analytics reports leave the game only on a phone.
    void Configure(engine::RuntimeOptions& o) override {
        // The base setup goes first, so the platform chosen on the next line is the one that
        // stays.
        ShippedGameTest::Configure(o);
        o.platform = engine::RuntimePlatform::Android;
    }
    void SetUp() override {
        ShippedGameTest::SetUp();
        clock().SetLocal(DateTime(2026, 3, 10, 12, 0, 0));
        engine::Store().SetInt("TibbyQuestCompleted", 1);
        // A calendar stamp one hour old counts the calendar's own guide as done, which leaves the
        // daily gift as the thing under test.
        engine::Store().SetString("CalendarReward", DateTime(2026, 3, 10, 11, 0, 0).ToRoundTrip());
    }
    // A guided claim made, then `counter` claims in all, the last at `lastClaim`.
    void Claimed(int counter, DateTime lastClaim) {
        // The stored counter is also the day offered next: with 3 stored, day 3 is the ready one,
        // and claiming it stores 4.
        engine::Store().SetInt("DailyRewardTutorial", 1);
        engine::Store().SetInt("DailyRewardLastClaimDayInt", counter);
        engine::Store().SetString("DailyRewardLastClaimDateTime", lastClaim.ToRoundTrip());
    }
    // Call this after the saved values are written. It returns void because gtest's ASSERT macros
    // can only be used in void functions.
    void EnterMap() {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::Map);
        ASSERT_TRUE(ReachScene("Map", 5));
        StepFrames(3);
    }
    static DailyRewardModel& Model() { return *Find("/Canvas/DailyReward").GetComponent<DailyRewardModel>(); }
    static DailyRewardElements& Elements() {
        return *Find("/Canvas/DailyReward").GetComponent<DailyRewardElements>();
    }
    static std::vector<int> Days() {
        std::vector<int> days;
        for (auto& b : Elements().m_RewardButtons) days.push_back(b->Day());
        return days;
    }
    // Gives the first button that can be claimed, or null when there is none, so a false result in
    // the tests means nothing is waiting.
    static RewardButton* Ready() {
        for (auto& b : Elements().m_RewardButtons)
            if (b->ReadyForClaim()) return b.Get();
        return nullptr;
    }
    // Invokes the click directly, so nothing lying over the button can swallow it. The 1.1 s lets
    // the panel finish opening before a test looks at it.
    void OpenPanel() {
        Elements().m_ShowPanelButton->OnClick().Invoke();
        RunFor(1.1f);
    }
};

// The claim of 9 March 10:00 runs out on 10 March at 07:00, five hours before the test's noon, so
// day 3 is ready on entry. Claiming it at noon moves the limit to 11 March 07:00.
TEST_F(DailyRewardTest, AnOrdinaryClaimShowsTheDialUntilSevenTheNextMorningThenTheNextDayIsReady) {
    Claimed(3, DateTime(2026, 3, 9, 10, 0, 0));
    EnterMap();
    EXPECT_EQ(Days(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << "the guided-only button is gone";
    EXPECT_TRUE(Find("/Canvas/DailyReward/Panel/EveryDay").ActiveSelf());
    ASSERT_TRUE(Ready());
    EXPECT_EQ(Ready()->Day(), 3);
    int opened = 0;
    Zell::AnalyticsManager::AddOnLogEvent(Zell::AnalyticsManager::EventHandler(
        [&opened](const std::string& name, const Zell::AnalyticsFields&) {
            // The comparison adds 1 for the panel's own event and 0 for others.
            opened += name == "show_daily_reward";
        }));
    OpenPanel();
    EXPECT_EQ(opened, 1);
    // Both balances are read before the claim, because the checks below are about the difference
    // day 3 makes: 5 coins and 1 ticket.
    const int coins = DataManager::Coins(), tickets = DataManager::Tickets();
    Ready()->Button_OnClick();
    EXPECT_EQ(DataManager::Coins(), coins + 5);
    EXPECT_EQ(DataManager::Tickets(), tickets + 1);
    EXPECT_EQ(engine::Store().GetInt("DailyRewardLastClaimDayInt"), 4);
    // No frame has run since the click, so the claim has to take effect within the click itself.
    EXPECT_FALSE(Ready());
    EXPECT_FALSE(Elements().m_HidePanelButton->Interactable()) << "locked while the preview shows";
    EXPECT_EQ(Lines("DailyReward Expiration Date set to: "), 2);
    // Four seconds outlast a whole preview, which begins to hide by itself 2.5 s after it is shown
    // and then shrinks.
    RunFor(4);
    EXPECT_TRUE(Elements().m_HidePanelButton->Interactable()) << "back once the preview has gone";
    EXPECT_TRUE(Elements().m_Timer->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(Elements().m_Box->GetSceneObject().ActiveSelf());

    Elements().m_HidePanelButton->OnClick().Invoke();
    RunFor(1.1f);
    OpenPanel();
    EXPECT_EQ(opened, 2) << "one report per opening";

    // Half a second from here still ends about 1.5 s short of 07:00, so the dial must be running
    // and nothing may be ready.
    clock().SetLocal(DateTime(2026, 3, 11, 6, 59, 58));
    RunFor(0.5f);
    EXPECT_FALSE(Ready());
    EXPECT_TRUE(Elements().m_Timer->IsActive());
    // Exactly 07:00 already counts as reached; the claim does not need a later moment.
    clock().SetLocal(DateTime(2026, 3, 11, 7, 0, 0));
    StepFrames(2);
    ASSERT_TRUE(Ready());
    EXPECT_EQ(Ready()->Day(), 4);
    RunFor(1.1f);
    EXPECT_TRUE(Elements().m_Box->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(Elements().m_Timer->GetSceneObject().ActiveSelf());
}

// Up to counter 7 the row is 1 to 7. Beyond that it starts at the last multiple of 7 not above the
// counter, so 8 gives 7 to 13 and 14 gives 14 to 20. The days before the counter show as claimed:
// 7 - 1 = 6, 8 - 7 = 1, 14 - 14 = 0.
TEST_F(DailyRewardTest, TheRowFollowsTheCounterPastTheFirstWeek) {
    struct Case {
        int counter;
        std::vector<int> days;
        int claimed;
    };
    const std::vector<Case> cases = {
        {1, {1, 2, 3, 4, 5, 6, 7}, 0},         {7, {1, 2, 3, 4, 5, 6, 7}, 6},
        {8, {7, 8, 9, 10, 11, 12, 13}, 1},     {14, {14, 15, 16, 17, 18, 19, 20}, 0},
        {21, {21, 22, 23, 24, 25, 26, 27}, 0},
    };
    EnterMap();
    auto& model = Model();
    // No guided claim was stored, so the guide is switched off by hand and the row is set up once
    // for ordinary days.
    model.m_IsTutorial = false;
    model.SetDaysForRewards();
    for (const auto& c : cases) {
        // Writing the model's field directly tries every counter in one visit, without reloading
        // the map or moving the clock.
        model.m_LastDay = c.counter;
        model.SetDaysForRewards();
        model.EnableClaim();
        EXPECT_EQ(Days(), c.days) << c.counter;
        int claimed = 0;
        for (auto& b : Elements().m_RewardButtons) claimed += b->m_StateContainer.ClaimedGO->ActiveSelf();
        EXPECT_EQ(claimed, c.claimed) << c.counter;
        ASSERT_TRUE(Ready()) << c.counter;
        EXPECT_EQ(Ready()->Day(), c.counter);
    }
}

TEST_F(DailyRewardTest, UnreadableStampsCountAsAbsentAndTheMapStillBecomesUsable) {
    // Stores a good state first; the lines below then spoil single values, so the counter stays
    // readable while the stamps do not.
    Claimed(2, DateTime(2026, 3, 9, 10, 0, 0));
    // Shaped like a date, but no calendar has a 31 February and no clock shows 25:61.
    engine::Store().SetString("DailyRewardLastClaimDateTime", "31.02.2026 25:61");
    engine::Store().SetString("Dayly_Reward_ExpirationDateTime", "not a date");
    // JSON cut off before its value. Together with the two stamps it makes the three log lines
    // expected below.
    engine::Store().SetString("SkinHashSet", "{\"Skins\":");
    EnterMap();
    EXPECT_EQ(Lines("is unreadable"), 3);
    EXPECT_TRUE(Find("/Canvas/Calendar").ActiveSelf()) << "the gift raised its tutorial-complete event";
    EXPECT_TRUE(Elements().m_Timer->GetSceneObject().ActiveSelf()) << "counted from now: the next 07:00";
    EXPECT_EQ(Model().m_ExpirationDateTime, DateTime(2026, 3, 11, 7, 0, 0));
    DateTime stored;
    // Reading the stamp back shows that the unreadable text in the store was replaced by the newly
    // computed limit, not merely ignored in memory.
    ASSERT_TRUE(ReadClaimTime("Dayly_Reward_ExpirationDateTime", stored));
    EXPECT_EQ(stored, DateTime(2026, 3, 11, 7, 0, 0));
    EXPECT_EQ(engine::Store().GetString("SkinHashSet").front(), '{');
}

TEST_F(DailyRewardTest, ADayWithoutAPatternShowsNothingAndItsEmptyPreviewEndsAtOnce) {
    Claimed(2, DateTime(2026, 3, 9, 10, 0, 0));
    EnterMap();
    auto empty = std::make_shared<RewardsData>();
    RewardButton& button = *Ready();
    // Swaps in data with no patterns at all, so the lookup made by SetDay finds nothing and leaves
    // the index at -1.
    button.m_RewardsData = engine::Ref<RewardsData>(empty);
    button.SetDay(2);
    EXPECT_EQ(button.RewardIndex(), -1);
    EXPECT_TRUE(button.CurrentRewards.empty());
    EXPECT_EQ(Lines("no reward pattern for day 2"), 1);
    for (auto& item : button.m_RewardItems) EXPECT_FALSE(item->GetSceneObject().ActiveSelf());
    button.SetReadyForClaim(true);
    EXPECT_FALSE(button.m_RewardsView->Playing()) << "no icon: no carousel";

    OpenPanel();
    const int coins = DataManager::Coins();
    // The claim still goes through with an empty reward list: it pays nothing, yet it must still
    // release the close button.
    button.Button_OnClick();
    EXPECT_EQ(DataManager::Coins(), coins);
    // Far shorter than the 2.5 s an ordinary preview stays up, so only a preview that ends at once
    // passes.
    RunFor(0.7f);
    EXPECT_TRUE(Elements().m_HidePanelButton->Interactable()) << "the preview had nothing and ended";
}

// The full size falls by a quarter for each further reward, 2 - 0.25 x count: one reward grows to
// 1.75, four to 1.0.
TEST_F(DailyRewardTest, ThePreviewGrowsByItsCountAndTakesASkipOnlyInItsWindow) {
    EnterMap();
    auto& preview = *Elements().m_RewardsPreview;
    auto& skip = *preview.m_SkipButton;
    struct Case {
        int rewards;
        float scale;
    };
    for (const Case& c : std::vector<Case>{{1, 1.75f}, {2, 1.5f}, {3, 1.25f}, {4, 1.0f}}) {
        std::vector<Rewards::Reward> list(static_cast<size_t>(c.rewards));
        for (int i = 0; i < c.rewards; ++i) list[static_cast<size_t>(i)].Number = i + 1;
        preview.SetRewards(list);
        ASSERT_EQ(preview.m_PreviewRewards.size(), static_cast<size_t>(c.rewards))
            << "a coins preview per entry";
        preview.ShowRewards();
        RunFor(0.6f);
        EXPECT_NEAR(preview.m_Coins->GetTransform().LocalScale().x, c.scale, 1e-3f) << c.rewards;
        // Brings the time since showing to 1.6 s, just inside the window for skipping.
        RunFor(1);
        EXPECT_TRUE(skip.RaycastTarget()) << "from 1.5 s on";
        // Hiding must close the skip window at once, before any frame runs; the shrinking then
        // takes up to 0.6 s.
        preview.HideReward();
        EXPECT_FALSE(skip.RaycastTarget());
        RunFor(0.6f);
        EXPECT_FALSE(preview.m_Coins->GetSceneObject().ActiveSelf());
    }
    int ends = 0;
    // Added after the loop, so the four showings above are not counted.
    preview.OnRewardsShowComplete.Add([&ends] { ++ends; });
    preview.SetRewards(std::vector<Rewards::Reward>(1));
    preview.ShowRewards();
    RunFor(1.4f);
    EXPECT_FALSE(skip.RaycastTarget()) << "not before 1.5 s";
    // Now at 2.6 s: the preview began to hide by itself at 2.5 s and is still shrinking when the
    // next HideReward arrives. That overlap must not raise the end event twice.
    RunFor(1.2f);
    EXPECT_FALSE(skip.RaycastTarget()) << "hiding began at 2.5 s";
    preview.HideReward();
    RunFor(1);
    EXPECT_EQ(ends, 1) << "a skip while it shrinks ends it once";
}

TEST_F(DailyRewardTest, AReadyDaysCarouselStopsWhenNotReadyAndRestartsFromItsStartingPlaces) {
    EnterMap();
    RewardButton& day0 = *Elements().m_RewardButtons.front();
    auto& view = *day0.m_RewardsView;
    day0.SetReadyForClaim(true);
    ASSERT_TRUE(view.Playing());
    std::vector<engine::RectTransform*> shown;
    // Keeps the visible icons in list order; the first starts in the centre and the second waits
    // on the right.
    for (auto& r : view.m_Rewards)
        if (r->GetSceneObject().ActiveSelf()) shown.push_back(r.Get());
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0]->AnchoredPosition(), view.m_Center->AnchoredPosition());
    EXPECT_EQ(shown[1]->AnchoredPosition(), view.m_RightSide->AnchoredPosition());
    RunFor(2.5f);
    EXPECT_NE(shown[0]->AnchoredPosition(), view.m_Center->AnchoredPosition()) << "swiped away";
    day0.SetReadyForClaim(false);
    EXPECT_FALSE(view.Playing());
    // No frame runs between this and the checks, so the places are compared exactly, before the
    // carousel can move them again.
    day0.SetReadyForClaim(true);
    EXPECT_EQ(shown[0]->AnchoredPosition(), view.m_Center->AnchoredPosition());
    EXPECT_EQ(shown[1]->AnchoredPosition(), view.m_RightSide->AnchoredPosition());
}

TEST_F(DailyRewardTest, ADialArmedPastItsTimeCompletesAtOnceAndIsEmptyBeyondADay) {
    EnterMap();
    auto& timer = *Elements().m_Timer;
    timer.GetSceneObject().SetActive(true);
    int completes = 0;
    timer.OnTimerComplete.Add([&completes] { ++completes; });
    // The dial covers one day. With two days left its amount drops below zero while the picture's
    // fill stays at 0.
    timer.SetParams(DateTime::Now(), DateTime::Now().AddDays(2));
    StepFrames(2);
    EXPECT_LT(timer.Amount(), 0);
    EXPECT_EQ(timer.m_FillImage->FillAmount(), 0);
    // The end lies a second in the past, so the next frame completes the dial. It then goes
    // inactive, which keeps the later frames from raising the event again.
    timer.SetParams(DateTime::Now(), DateTime::Now().AddSeconds(-1));
    StepFrames(1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(timer.IsActive());
    StepFrames(2);
    EXPECT_EQ(completes, 1);
}

TEST_F(DailyRewardTest, ThePanelKeepsItsPlaceWhenItsAnchorsChangeAndTheBoxJumpsOnlyWhileItIsClosed) {
    Claimed(2, DateTime(2026, 3, 9, 10, 0, 0));
    EnterMap();
    auto& view = *Find("/Canvas/DailyReward").GetComponent<DailyRewardView>();
    auto& panel = *Elements().m_Panel;
    auto& box = *Elements().m_Box->m_Animator;
    EXPECT_TRUE(box.GetBool("Jump")) << "a claim waits and the panel is closed";
    // Changing anchors alone would move a panel, so its world position is compared before and
    // after each change.
    for (auto anchors :
         std::vector<std::vector<float>>{{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0}, {0, 0, 1, 1}}) {
        const engine::Vector3 before = panel.Position();
        view.SetPanelAnchors(anchors[0], anchors[1], anchors[2], anchors[3]);
        EXPECT_NEAR((panel.Position() - before).Magnitude(), 0, 1e-3f);
    }
    // The anchored positions checked below are relative to the anchors, so these are put back to
    // bottom centre first. Open is -23 and closed is -167, a travel of 144.
    view.SetPanelAnchors(0.5f, 0, 0.5f, 0);
    OpenPanel();
    EXPECT_FALSE(box.GetBool("Jump"));
    EXPECT_EQ(panel.AnchoredPosition(), engine::Vector2(0, -23));
    Elements().m_HidePanelButton->OnClick().Invoke();
    RunFor(1.1f);
    EXPECT_TRUE(box.GetBool("Jump"));
    EXPECT_EQ(panel.AnchoredPosition(), engine::Vector2(0, -167));
    EXPECT_EQ(panel.AnchorMin(), engine::Vector2(0.5f, 0));
}

// Save values edited by hand: a counter at the int's end and a stamp on the
// calendar's last day. Neither may wrap, throw or leave the row half built.
TEST_F(DailyRewardTest, ACounterAtTheIntsEndIsHeldAtTheLargestUsableDay) {
    Claimed(std::numeric_limits<int>::max(), DateTime(2026, 3, 9, 10, 0, 0));
    EnterMap();
    EXPECT_EQ(Lines("DailyRewardLastClaimDayInt 2147483647 is out of range"), 1);
    const std::vector<int> days = Days();
    ASSERT_EQ(days.size(), 7u);
    // A counter that wrapped would show up here as a break in the run of consecutive days.
    for (size_t i = 1; i < days.size(); ++i) EXPECT_EQ(days[i], days[i - 1] + 1) << i;
    ASSERT_TRUE(Ready());
    // Read before the claim, because the claim moves the counter on and leaves no button ready.
    const int day = Ready()->Day();
    EXPECT_EQ(day, Model().m_LastDay);
    // The held day leaves room for the whole row and for the day + 1 that the claim stores.
    EXPECT_LT(days.back(), std::numeric_limits<int>::max());
    OpenPanel();
    Ready()->Button_OnClick();
    EXPECT_EQ(engine::Store().GetInt("DailyRewardLastClaimDayInt"), day + 1);
    EXPECT_EQ(Lines("is out of range"), 1);
}

TEST_F(DailyRewardTest, AStampWithoutARepresentableNextMorningIsClaimableNow) {
    // The next 07:00 after this stamp would fall on 1 January of the year 10000, past the last
    // date a DateTime can hold.
    Claimed(3, DateTime(9999, 12, 31, 23, 0, 0));
    EnterMap();
    EXPECT_EQ(Lines("cannot be represented"), 1);
    EXPECT_EQ(Days(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(Ready());
    EXPECT_EQ(Ready()->Day(), 3);
    OpenPanel();
    Ready()->Button_OnClick();
    EXPECT_EQ(engine::Store().GetInt("DailyRewardLastClaimDayInt"), 4);
    EXPECT_EQ(Model().m_ExpirationDateTime, DateTime(2026, 3, 11, 7, 0, 0)) << "counted from the new claim";
}

// A kill in the claim's frame keeps the whole gift or none of it.
TEST_F(DailyRewardTest, AClaimAndAllItsRewardsReachTheDiskInOneSave) {
    Claimed(7, DateTime(2026, 3, 9, 10, 0, 0));
    EnterMap();
    OpenPanel();
    RewardButton* button = Ready();
    ASSERT_TRUE(button);
    DailyReward::Enums::Skins skin = DailyReward::Enums::Skins::None;
    // The skin is taken from the button's own rewards before the claim, so the test does not
    // depend on which skin day 7 gives.
    for (const auto& r : button->CurrentRewards)
        if (r.RewardType == DailyReward::Enums::RewardType::Skin) skin = r.Skin;
    ASSERT_NE(skin, DailyReward::Enums::Skins::None) << "day 7 offers a skin";
    const int commits = store->Commits();
    button->Button_OnClick();
    // Crashes straight after the click with no frame in between, so the saved values must come
    // from the click's single commit and not from a later save.
    store->Crash();
    EXPECT_EQ(store->Commits(), commits + 1);
    const auto& saved = store->Saved();
    EXPECT_EQ(saved.at("SkinLockState" + engine::EnumInfo<DailyReward::Enums::Skins>::Name(skin)).i, 1);
    EXPECT_EQ(saved.at("DailyRewardLastClaimDayInt").i, 8);
    EXPECT_EQ(saved.at("Coins").i, DataManager::Coins());
}

}  // namespace
