// Coins on the shipped scenes, earned and spent as a player would: the daily
// gift fills the wallet, a bedroom's paid dream takes its price once and
// remembers it, and a short wallet opens the coin dialogue whose test advert
// pays out.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/services/ads.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "engine/ui/selectable.h"
#include "framework/scenes/scene_loader.h"
#include "game/frame/data_manager.h"
#include "game/progress/coins.h"
#include "game/progress/daily_reward_buttons.h"
#include "game/progress/daily_reward_view.h"
#include "game/progress/rewarded_videos.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

using engine::DateTime;
using Game::Scripts::DataManager::DataManager;
using Zell::SceneManagement::SceneLoaderBase;

// Follows one wallet through the shipped scenes by tapping the real buttons. It starts at 10
// coins, gets 5 from the daily gift, pays 15 for a dream, is refused at 0 in another bedroom,
// gains 30 from the test advert and pays 15 again, which leaves 15. Go and AfterTap wait on the
// scene loader's loading flag, so a step begins only when the scene before it has settled. SetUp
// has to fill the store before the runtime starts.
class CoinsE2ETest : public test::ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        clock().SetLocal(DateTime(2026, 3, 10, 12, 0, 0));
        engine::Store().SetInt("TibbyQuestCompleted", 1);
        // The calendar was claimed an hour ago. Its next coin is due after 24 hours, so it can't
        // disturb the sums in the wallet.
        engine::Store().SetString("CalendarReward", DateTime(2026, 3, 10, 11, 0, 0).ToRoundTrip());
        // Three gifts claimed, the last yesterday: today's is ready.
        engine::Store().SetInt("DailyRewardTutorial", 1);
        // Claimed day and claim time belong together: with day 3 taken on 9 March, one more gift
        // is ready on 10 March.
        engine::Store().SetInt("DailyRewardLastClaimDayInt", 3);
        engine::Store().SetString("DailyRewardLastClaimDateTime", DateTime(2026, 3, 9, 10, 0, 0).ToRoundTrip());
        engine::Store().SetInt("Coins", 10);
    }
    // Waits for loading to begin before waiting for the scene, so a switch that never starts is
    // noticed within a second. The last 1.5 s let the new scene settle before anything is tapped.
    void Go(Zell::Scenes scene) {
        Zell::SceneLoader::SwitchToScene(scene);
        ASSERT_TRUE(RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 1));
        ASSERT_TRUE(ReachScene(Zell::SceneName(scene), 10));
        RunFor(1.5f);
    }
    // Into a bedroom and on until its dream buttons are up.
    void Bedroom(Zell::Scenes scene) {
        Go(scene);
        RunFor(3);
    }
    // Returns the name of the scene a tap leads to, or an empty string when no load starts within
    // 2 s. The test uses the empty result to show that a tap was refused.
    std::string AfterTap(const std::string& path) {
        TapUi(Find(path));
        if (!RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 2)) return "";
        RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 10);
        return Active();
    }
    static bool Interactable(const std::string& path) {
        return Find(path).GetComponent<engine::ui::Selectable>()->IsInteractable();
    }
};

TEST_F(CoinsE2ETest, TheDailyGiftPaysForADreamOnceAndTheTestAdvertRefillsAnEmptyWallet) {
    log().ExpectNoErrors();
    // A 3 s advert fits well inside the 5 s the test later waits for its coins.
    engine::ads::TestScreen::SetSeconds(3);
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Go(Zell::Scenes::Map);
    TapUi(Find("/Canvas/DailyReward/Panel/OpenButton"));
    RunFor(1.2f);
    auto& elements = *Find("/Canvas/DailyReward").GetComponent<DailyReward::DailyRewardElements>();
    DailyReward::RewardButton* ready = nullptr;
    // Looks for the button by its state instead of by a fixed day, so the test doesn't depend on
    // how the gifts are laid out. The ASSERT below guards the pointer before it is used.
    for (auto& b : elements.m_RewardButtons)
        if (b->ReadyForClaim()) ready = b.Get();
    ASSERT_TRUE(ready);
    TapUi(ready->GetSceneObject());
    EXPECT_EQ(DataManager::Coins(), 15);
    RunFor(5);

    DataManager::SaveDateTime("TibbyStar", engine::DateTime::UtcNow());
    DataManager::SaveDateTime("Zinnie", engine::DateTime::UtcNow());
    Bedroom(Zell::Scenes::TibbySleep);
    // The same path is used in both bedrooms, yet an unlock in one doesn't carry over: the second
    // bedroom asks for its own payment.
    const std::string paid = "/Canvas/Dreams/Dream4/Button";
    EXPECT_TRUE(Find(paid + "/Price").ActiveSelf());
    TapUi(Find(paid));
    EXPECT_EQ(DataManager::Coins(), 0);
    // The price and the unlock are both written out while the coin is still flying. Closing the
    // game at this point would lose neither.
    EXPECT_EQ(store->Saved().at("Coins").i, 0) << "paid and saved at once";
    EXPECT_EQ(store->Saved().at(Find(paid).GetComponent<ConsumeCoinButton>()->m_Key).i, 1);
    // The exit and the other dreams are blocked during the flight, so the player can't leave or
    // pick a second dream before the paid one opens.
    EXPECT_FALSE(Interactable("/Canvas/Back")) << "no way out while the coin flies";
    EXPECT_FALSE(Interactable("/Canvas/Dreams/Dream0/Button"));
    ASSERT_TRUE(RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 1.2f));
    ASSERT_TRUE(ReachScene("JumperPuddle", 10));
    // Checked again after the scene change, because the payment must not be repeated when the coin
    // lands.
    EXPECT_EQ(DataManager::Coins(), 0) << "paid once";

    Bedroom(Zell::Scenes::TibbySleep);
    EXPECT_FALSE(Find(paid + "/Price").ActiveSelf()) << "the badge is gone on the next visit";
    EXPECT_EQ(AfterTap(paid), "JumperPuddle") << "free from now on";
    EXPECT_EQ(DataManager::Coins(), 0);

    Bedroom(Zell::Scenes::ZinnieSleep);
    // The wallet is empty and the price is 15. The tap loads nothing and brings up the coin
    // dialogue instead.
    EXPECT_EQ(AfterTap(paid), "") << "fifteen coins short";
    auto dialogue = RewardedCoinsDialogueTibby::Instance;
    ASSERT_TRUE(dialogue);
    EXPECT_TRUE(dialogue->isVisible());
    RunFor(0.5f);
    TapUi(Find("/CoinsDialogue/Panel/Watch"));
    EXPECT_TRUE(engine::ads::TestScreen::IsVisible());
    EXPECT_EQ(DataManager::Coins(), 0) << "nothing before the advert ends";
    // Waits for the amount itself and not for a fixed time, since the coins come only once the
    // advert has ended.
    ASSERT_TRUE(RunUntil([] { return DataManager::Coins() == 30; }, 5));
    RunFor(0.5f);
    EXPECT_FALSE(dialogue->isVisible()) << "closed with the coins";
    // Unlocked by its video, the button would pay again at once without one.
    EXPECT_FALSE(Find("/CoinsDialogue/Panel/Watch").ActiveSelf()) << "one video per visit";
    // The dream that was refused a moment ago can now be paid for without leaving the bedroom: 30
    // - 15 = 15.
    EXPECT_EQ(AfterTap(paid), "JumperPuddle");
    EXPECT_EQ(DataManager::Coins(), 15);
}

}  // namespace
