// Rewarded-video buttons and the coin dialogue on the small shop scene: only
// the button that asked for the video unlocks, a video shown elsewhere or
// closed early unlocks nothing, a reward from the advert thread acts on the
// next frame, and a short wallet offers coins for a video.
#include "game/progress/rewarded_videos.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/workers.h"
#include "engine/core/scene_object.h"
#include "engine/data/scene_file.h"
#include "engine/scene/scene.h"
#include "engine/services/ads.h"
#include "engine/store/key_value_store.h"
#include "framework/ads/ads_manager.h"
#include "game/frame/data_manager.h"
#include "game/progress/coins.h"
#include "tests/support/engine_test.h"
#include "tests/support/fake_ads.h"
#include "tests/support/fake_store.h"
#include "tests/support/scene_builder.h"

namespace {

using engine::ads::AdType;
using Game::Scripts::DataManager::DataManager;
using test::FakeAds;

// Runs the CoinShop fixture scene against a fake advert service and a fake store to see which
// rewarded button unlocks, and when. Open() starts the scene, creates the ads manager and counts
// each button's completion callback; a test then sets whether a video is ready, presses a button
// and reports the reward or the close through FakeAds. Outcomes are read after frames have been
// stepped, because the buttons act on the main thread. The static RewardedButton::m_InstanceID
// links a video to the button that asked for it, and 0 means no asker. The coin dialogue is tested
// over the same path.
const std::string kShop = std::string(TIBBY_TEST_FIXTURES) + "/scenes/CoinShop.scene.json";

class RewardedVideoTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        o.buildList = std::vector<std::string>{"CoinShop"};
        o.store = store;
        o.platform = engine::RuntimePlatform::Android;
    }
    void TearDown() override {
        // Workers are joined before the base tears the engine down, so an advert report still on
        // its way cannot run into a runtime that is going away.
        engine::Workers::JoinAll();
        EngineTest::TearDown();
    }
    void Open() {
        // The loader has to be registered before Start(), since the build list names CoinShop and
        // the runtime needs a way to load it.
        engine::SceneRegistry::Register("CoinShop",
                                        [](engine::Scene& s) { engine::data::LoadSceneFile(kShop, s); });
        runtime().Start();
        Zell::AdsManager::CreateManager();
        StepFrames(2);
        first = Button("Video");
        second = Button("Video2");
        // The counters follow the callback and not the unlocked state, which lets a test tell one
        // unlock from two actions. They hang on this load's buttons, so after a reload the buttons
        // must be looked up again.
        first->m_OnRewardedComplete.AddListener([this] { ++firstActions; });
        second->m_OnRewardedComplete.AddListener([this] { ++secondActions; });
    }
    static engine::SceneObject& Find(const std::string& path) {
        auto* o = test::SceneBuilder::Find(engine::SceneManager::ActiveScene(), "/" + path);
        // Throws because an ASSERT cannot be used in a function that returns a value; the test
        // then fails with the missing path in its message.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    static engine::Ref<RewardedButton> Button(const std::string& name) {
        return Find("Canvas/" + name).GetComponent<RewardedButton>();
    }
    // The SDK reports the reward and the close; the buttons see them on the main thread.
    void WatchToTheEnd() {
        // The reward comes before the close. A close with no reward before it is how a test plays
        // a video that was stopped early.
        FakeAds::CompleteReward();
        FakeAds::Close(AdType::Rewarded);
        StepFrames(3);
    }

    std::shared_ptr<test::FakeStore> store = std::make_shared<test::FakeStore>();
    engine::Ref<RewardedButton> first, second;
    int firstActions = 0, secondActions = 0;
};

TEST_F(RewardedVideoTest, OnlyTheButtonThatAskedUnlocks_AndASavedUnlockLastsToTheNextVisit) {
    Open();
    FakeAds::SetReady(AdType::Rewarded, true);
    first->ButtonPress();
    WatchToTheEnd();
    EXPECT_TRUE(first->Unlocked());
    EXPECT_EQ(firstActions, 1);
    EXPECT_FALSE(Find("Canvas/Video/Ads").ActiveSelf()) << "the advert badge goes";
    EXPECT_FALSE(second->Unlocked());
    EXPECT_EQ(secondActions, 0);
    ASSERT_TRUE(store->Saved().count("Vid0Key1Save")) << "saved with the next frame's save";
    EXPECT_EQ(RewardedButton::m_InstanceID, 0) << "forgotten once handled";

    // No video is reported between the two presses, so the count going from 1 to 2 comes from the
    // press alone.
    first->ButtonPress();
    EXPECT_EQ(firstActions, 2) << "unlocked: acts at once";

    // The reload builds new buttons. The first finds its saved unlock; the second never earned
    // one, so its badge is back.
    engine::SceneManager::LoadScene("CoinShop");
    StepFrames(3);
    EXPECT_TRUE(Button("Video")->Unlocked());
    EXPECT_FALSE(Find("Canvas/Video/Ads").ActiveSelf());
    EXPECT_FALSE(Button("Video2")->Unlocked()) << "without a saved unlock it is locked again";
    EXPECT_TRUE(Find("Canvas/Video2/Ads").ActiveSelf());
}

TEST_F(RewardedVideoTest, AVideoShownElsewhereOrClosedEarlyUnlocksNothing) {
    Open();
    FakeAds::SetReady(AdType::Rewarded, false);
    // With no video ready the press must leave no asker behind, or the full video shown below for
    // another part of the game would unlock this button.
    second->ButtonPress();
    StepFrames(2);
    EXPECT_EQ(RewardedButton::m_InstanceID, 0) << "no video was asked for";
    FakeAds::SetReady(AdType::Rewarded, true);
    ASSERT_TRUE(Zell::AdsManager::ShowRewardedVideoAd()) << "a video of some other part of the game";
    WatchToTheEnd();
    EXPECT_FALSE(second->Unlocked());
    EXPECT_EQ(secondActions, 0);

    FakeAds::SetReady(AdType::Rewarded, true);
    first->ButtonPress();
    // Only the close is reported. The complete video that follows is the real check: a leftover id
    // would unlock the first button there and raise firstActions to 1.
    FakeAds::Close(AdType::Rewarded);
    StepFrames(3);
    EXPECT_FALSE(first->Unlocked()) << "closed before its end";
    FakeAds::SetReady(AdType::Rewarded, true);
    ASSERT_TRUE(Zell::AdsManager::ShowRewardedVideoAd());
    WatchToTheEnd();
    EXPECT_FALSE(first->Unlocked()) << "the early close forgot the asker";
    EXPECT_EQ(firstActions, 0);
}

TEST_F(RewardedVideoTest, ARewardFromTheAdvertThreadActsOnTheNextFrame_Thread) {
    Open();
    FakeAds::SetReady(AdType::Rewarded, true);
    FakeAds::DeliverOn(engine::ads::Delivery::Worker);
    first->ButtonPress();
    FakeAds::CompleteReward();
    // Once the worker is joined the reward has been delivered, so a count of 0 shows that the
    // button waits for a frame, not that the report is late.
    engine::Workers::JoinAll();
    EXPECT_EQ(firstActions, 0) << "nothing happens on the advert's thread";
    StepFrames(2);
    EXPECT_EQ(firstActions, 1);
    EXPECT_TRUE(first->Unlocked());
}

TEST_F(RewardedVideoTest, AShortWalletOpensTheCoinDialogueWhenAVideoIsReady) {
    Open();
    auto buy = Find("Canvas/Buy").GetComponent<ConsumeCoinButton>();
    auto dialogue = RewardedCoinsDialogueTibby::Instance;
    ASSERT_TRUE(dialogue);
    int closes = 0;
    RewardedCoinsDialogueTibby::OnClose.Add([&closes] { ++closes; });
    FakeAds::SetReady(AdType::Rewarded, false);
    buy->ConsumeCoin();
    StepFrames(2);
    EXPECT_FALSE(dialogue->isVisible()) << "no video: nothing happens";

    FakeAds::SetReady(AdType::Rewarded, true);
    buy->ConsumeCoin();
    RunFor(0.5f);
    EXPECT_TRUE(dialogue->isVisible());
    EXPECT_FALSE(buy->Unlocked());
    // The dialogue's Watch button is itself a RewardedButton, so the coins arrive by the same
    // reward and close as any other unlock.
    Find("Canvas/CoinDialogue/Pannel/Watch").GetComponent<RewardedButton>()->ButtonPress();
    WatchToTheEnd();
    RunFor(0.5f);
    EXPECT_EQ(DataManager::Coins(), 5);
    EXPECT_FALSE(dialogue->isVisible());
    EXPECT_EQ(closes, 1);
}

TEST_F(RewardedVideoTest, KeysAreTwelveDigitsOrAsciiLetters) {
    std::vector<std::string> keys;
    for (int i = 0; i < 50; ++i) keys.push_back(KeyGenerator::GenerateRandomKey(12));
    for (const auto& k : keys) {
        ASSERT_EQ(k.size(), 12u);
        // The cast matters: passing a negative char to isalnum is undefined behaviour.
        for (char c : k) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << k;
    }
    // Two random keys of twelve characters could be equal in theory, but the chance is too small
    // to make the test unsteady.
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(KeyGenerator::GenerateRandomKey(0), "");
}

}  // namespace
