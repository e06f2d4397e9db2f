// Coin label, coin buttons and skin items on a small shop scene: paying,
// saved unlocks, a short wallet, the count-up ticks and the skin locks.
#include "game/progress/coins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/scene_file.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/text.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/data_manager.h"
#include "game/progress/skin_item.h"
#include "tests/support/engine_test.h"
#include "tests/support/fake_store.h"
#include "tests/support/input.h"
#include "tests/support/scene_builder.h"

namespace {

using Game::Scripts::DataManager::DataManager;
using Skins = DailyReward::Enums::Skins;

// Exercises the coin label, the pay button, the skin items and the flying coins on one small scene
// with a fake store behind it. Coins and saved unlocks are prepared first, then Open loads the
// scene and looks up the button and the label. A payment lowers the wallet at once, while the
// label's count, its tick sounds and the button's action follow over the next frames. The tests
// therefore check the wallet directly and step the clock for the rest.
const std::string kShop = std::string(TIBBY_TEST_FIXTURES) + "/scenes/CoinShop.scene.json";

class CoinShopTest : public test::EngineTest {
protected:
    // The build list holds just the shop scene, and the runtime gets the test's own store so that
    // saved values can be inspected.
    void Configure(engine::RuntimeOptions& o) override {
        o.buildList = std::vector<std::string>{"CoinShop"};
        o.store = store;
    }
    // Has to come after a test's stored unlocks are set, because the button shows them as soon as
    // the scene is up. The extra listener counts how often the button's action runs.
    void Open() {
        engine::SceneRegistry::Register("CoinShop",
                                        [](engine::Scene& s) { engine::data::LoadSceneFile(kShop, s); });
        runtime().Start();
        StepFrames(2);
        button = Find("Canvas/Buy").GetComponent<ConsumeCoinButton>();
        label = Find("Canvas/Coins/Value").GetComponent<engine::ui::Text>();
        button->m_OnClick.AddListener([this] { ++actions; });
    }
    // Throws on a wrong path, so the test stops with the path in its message instead of going on
    // with a null pointer.
    static engine::SceneObject& Find(const std::string& path) {
        auto* o = test::SceneBuilder::Find(engine::SceneManager::ActiveScene(), "/" + path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Steps frames and counts the "Coin" copies that start meanwhile (a copy plays 0.3 s).
    int CountTicks(float seconds) {
        // Only a rise in the number of sounding copies counts as new ticks: going from 2 to 4 adds
        // 2, falling back to 3 adds none. The last number is kept in a member, so a copy still
        // sounding at the end of one call isn't counted again by the next.
        const float end = engine::Time::Elapsed() + seconds;
        int ticks = 0;
        while (engine::Time::Elapsed() < end) {
            Step();
            int now = 0;
            for (auto& s : Zell::AudioController::GetGroup(Zell::StreamGroup::FX).GetAllPlaying())
                now += s && s->Clip() && s->Clip()->Name() == "Coin";
            if (now > playing) ticks += now - playing;
            playing = now;
        }
        return ticks;
    }

    std::shared_ptr<test::FakeStore> store = std::make_shared<test::FakeStore>();
    engine::Ref<ConsumeCoinButton> button;
    engine::Ref<engine::ui::Text> label;
    int actions = 0;
    int playing = 0;
};

TEST_F(CoinShopTest, PayingTakesOneCoinSavesTheUnlockAndActsWhenTheCoinHasArrived) {
    log().ExpectNoErrors();
    DataManager::AddCoins(10);
    Open();
    EXPECT_EQ(label->GetText(), "10");
    button->ConsumeCoin();
    EXPECT_EQ(DataManager::Coins(), 9);
    ASSERT_TRUE(store->Saved().count("Coins"));
    EXPECT_EQ(store->Saved().at("Coins").i, 9);
    EXPECT_EQ(store->Saved().at("a1B2c3D4e5F6").i, 1) << "the unlock is saved with the price";
    // Going from 10 to 9 is a single step, hence one tick. The wallet has changed long before, but
    // the action is still waiting for the coin, which arrives between 0.75 and 0.85 s.
    EXPECT_EQ(CountTicks(0.75f), 1);
    EXPECT_EQ(label->GetText(), "9");
    EXPECT_EQ(actions, 0);
    RunFor(0.1f);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(Find("Flyer").ActiveSelf());
    EXPECT_TRUE(Find("Canvas/Buy/Badge").ActiveSelf()) << "until the button is used again";

    button->ConsumeCoin();
    EXPECT_EQ(actions, 2) << "unlocked: at once, without paying";
    EXPECT_EQ(DataManager::Coins(), 9);
    EXPECT_FALSE(Find("Canvas/Buy/Badge").ActiveSelf());
}

TEST_F(CoinShopTest, ASecondPaymentInTheSceneShowsTheFlyingCoinAgainFromItsPlace) {
    DataManager::AddCoins(5);
    Open();
    // A copy of the position, taken before the coin first moves, to compare with on the second
    // flight.
    const engine::Vector3 start = Find("Flyer").GetTransform().Position();
    button->ConsumeCoin();
    RunFor(1);
    ASSERT_FALSE(Find("Flyer").ActiveSelf());
    // Locks the button again by hand, as an unlocked one would act at once and no coin would fly.
    // Two payments of 1 then take the wallet from 5 to 3.
    button->m_Unlocked = false;
    button->ConsumeCoin();
    EXPECT_TRUE(Find("Flyer").ActiveSelf());
    EXPECT_NEAR((Find("Flyer").GetTransform().Position() - start).Magnitude(), 0, 0.05f);
    RunFor(1);
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(DataManager::Coins(), 3);
}

TEST_F(CoinShopTest, AShortWalletChangesNothing) {
    Open();
    button->ConsumeCoin();
    RunFor(1);
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(button->Unlocked());
    EXPECT_EQ(DataManager::Coins(), 0);
    // A refused payment must leave no unlock in the store, or the item would be free on the next
    // visit.
    EXPECT_FALSE(store->Saved().count("a1B2c3D4e5F6"));
}

TEST_F(CoinShopTest, ASavedUnlockHidesTheBadgeAndActsWithoutPaying) {
    engine::Store().SetInt("a1B2c3D4e5F6", 1);
    DataManager::AddCoins(2);
    Open();
    EXPECT_FALSE(Find("Canvas/Buy/Badge").ActiveSelf());
    button->ConsumeCoin();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(DataManager::Coins(), 2);
}

TEST_F(CoinShopTest, TheLabelCountsWithAtMostOneTickPerTwentiethAndFinishesARunningCount) {
    Open();
    DataManager::AddCoins(100);
    // Half a second of counting at one tick per 0.05 s gives 10, plus one for the first step, so
    // 11 is the limit. The lower bound allows for uneven frames.
    const int ticks = CountTicks(0.6f);
    EXPECT_EQ(label->GetText(), "100");
    EXPECT_GE(ticks, 8);
    EXPECT_LE(ticks, 11) << "0.5 s of counting, one tick per 0.05 s at most";

    DataManager::AddCoins(10);
    RunFor(0.2f);
    // Arrives 0.2 s into the count from 100 to 110. The label first jumps to 110 and then counts
    // down to 60, so the interrupted change isn't lost.
    DataManager::AddCoins(-50);
    EXPECT_EQ(CoinsCounter::Instance->Shown(), 110) << "the running count jumps to its end";
    RunFor(0.6f);
    EXPECT_EQ(label->GetText(), "60");

    // Without effects the label shows the new value straight away, before another frame runs, and
    // makes no sound.
    CoinsCounter::Instance->m_PlayFX = false;
    DataManager::AddCoins(5);
    EXPECT_EQ(label->GetText(), "65");
    EXPECT_EQ(CountTicks(0.2f), 0);
}

TEST_F(CoinShopTest, SkinItemsStayLockedUntilTheSkinIsWon) {
    Open();
    int applied = 0;
    auto hat = Find("Canvas/Hat").GetComponent<SkinItem>();
    auto none = Find("Canvas/NoSkin").GetComponent<SkinItem>();
    hat->OnClick.AddListener([&] { ++applied; });
    // Adds 100 where the hat adds 1, so a single counter tells which of the two items was applied.
    none->OnClick.AddListener([&] { applied += 100; });
    const auto tap = [&](engine::Vector2 at) {
        test::Input::Tap(at);
        StepFrames(3);
    };
    tap({640 - 150, 120});
    tap({640 + 150, 120});
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(Find("Canvas/Hat/Lock").ActiveSelf());

    // Winning the skin doesn't redraw the lock. The tap works because it asks the store again,
    // while the lock picture changes only when the item is switched off and on.
    DataManager::UnlockSkin(Skins::MotherHat0);
    EXPECT_TRUE(Find("Canvas/Hat/Lock").ActiveSelf()) << "read when the item is enabled";
    tap({640 - 150, 120});
    EXPECT_EQ(applied, 1) << "a tap reads the store itself";
    Find("Canvas/Hat").SetActive(false);
    Find("Canvas/Hat").SetActive(true);
    EXPECT_FALSE(Find("Canvas/Hat/Lock").ActiveSelf());
    EXPECT_TRUE(Find("Canvas/NoSkin/Lock").ActiveSelf()) << "None is never won";
    // Checked by a direct call as well as by a tap: an item without a skin must never be applied,
    // so the counter stays at 1.
    none->CheckUnlocked();
    EXPECT_EQ(applied, 1);
}

TEST_F(CoinShopTest, ABurstGrowsItsPoolOnceAndPoursEveryItemIntoAMovingTarget) {
    Open();
    // Added at run time with an empty pool, so the first burst of 5 has to create its items
    // itself.
    auto drop = Find("Payments").AddComponent<ItemDropAnimation>();
    drop->SetTargetScale(0.4f);
    auto& target = Find("Flyer").GetTransform();
    const auto inFlight = [&] {
        int n = 0;
        for (auto& item : drop->m_ItemsPool) n += item->ActiveSelf();
        return n;
    };
    drop->DropItems({5, -3, 2}, 5, target);
    ASSERT_EQ(drop->m_ItemsPool.size(), 5u);
    RunFor(0.52f);
    for (auto& item : drop->m_ItemsPool) {
        const engine::Vector3 p = item->GetTransform().Position();
        // The start point (5, -3) lies about 5.8 units from the origin. A distance of at most 2
        // thus shows that the items spread around the world origin and not around the place they
        // came from.
        EXPECT_LE(std::hypot(p.x, p.y), 2.0f + 1e-3f) << "on the disc around the world origin";
        EXPECT_NEAR(item->GetTransform().LocalScale().x, 0.4f, 1e-3f);
    }
    // The target is moved while the items are in flight. They must end at its new position, so
    // they have to follow it instead of aiming at where it was when the burst began.
    target.SetPosition({4, 3, 0});
    RunFor(1.05f);
    EXPECT_EQ(inFlight(), 0);
    for (auto& item : drop->m_ItemsPool) {
        const engine::Vector3 p = item->GetTransform().Position();
        EXPECT_NEAR(p.x, 4, 1e-3f);
        EXPECT_NEAR(p.y, 3, 1e-3f);
        EXPECT_NEAR(p.z, 0, 1e-3f);
    }

    // Asks for 3 items from a pool of 5. The pool doesn't grow, and all 5 fly.
    drop->DropItems({0, 0, 0}, 3, target);
    EXPECT_EQ(drop->m_ItemsPool.size(), 5u);
    EXPECT_EQ(inFlight(), 5) << "every pooled item takes part";
}

}  // namespace
