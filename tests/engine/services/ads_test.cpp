#include "engine/services/ads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/base/main_thread.h"
#include "engine/base/static_reset.h"
#include "engine/base/workers.h"
#include "tests/support/fake_ads.h"

namespace {

using namespace engine;
using namespace engine::ads;

class AdsStandIn : public ::testing::Test {
protected:
    // The test's thread is made the main thread first. Posted work is cleared after the resets, so
    // nothing left in the queue can run in this test's first frame.
    void SetUp() override {
        MainThread::SetCurrent();
        StaticResets::RunAll();
        MainThread::Clear();
    }
    // Workers are joined before anything is cleared or reset, since one still running could post
    // work or touch state during the reset.
    void TearDown() override {
        Workers::JoinAll();
        MainThread::Clear();
        StaticResets::RunAll();
    }
    // Stands for the next frame start, where the runtime drains posted work.
    static void NextFrame() { MainThread::Drain(); }
};

TEST_F(AdsStandIn, NothingIsReadyAndShowFailsOnTheNextFrame) {
    auto manager = ManagerBuilder::FromPreset({}).Build();
    std::vector<std::string> failures;
    manager->Events(AdType::Interstitial).FailedToShow += Action<const std::string&>(
        ActionKey{nullptr, "fail"}, [&](const std::string& e) { failures.push_back(e); });

    EXPECT_FALSE(manager->IsReady(AdType::Interstitial));
    manager->Show(AdType::Interstitial);
    EXPECT_TRUE(failures.empty());
    NextFrame();
    EXPECT_EQ(failures, std::vector<std::string>{"Not ready"});
    // The show request is recorded even though it failed.
    EXPECT_EQ(Record::Shows(), std::vector<AdType>{AdType::Interstitial});
}

TEST_F(AdsStandIn, BuildingAgainReturnsTheSameManagerAndCallsTheNewListenerNextFrame) {
    int first = 0, second = 0;
    auto a = ManagerBuilder::FromPreset({})
                 .AddMediationExtra("audience", "data_processing", "LDU")
                 .AddCompletionListener([&](InitialConfiguration& c) { first += c.manager ? 1 : 0; })
                 .Build();
    auto b = ManagerBuilder::FromPreset({})
                 .AddCompletionListener([&](InitialConfiguration&) { ++second; })
                 .Build();
    // Both builds yield one manager, yet each is recorded, so the record holds two entries. The
    // first listener counts only if it was handed a manager.
    EXPECT_EQ(a, b);
    EXPECT_EQ(first + second, 0);
    NextFrame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    ASSERT_EQ(Record::Builds().size(), 2u);
    EXPECT_EQ(std::get<2>(Record::Builds()[0].extras.at(0)), "LDU");
}

TEST_F(AdsStandIn, ScriptedRewardedShowRunsShownCompletedClosedInOrder) {
    // Readiness set on the fake before the build is seen by the manager built afterwards.
    test::FakeAds::SetReady(AdType::Rewarded, true);
    auto manager = ManagerBuilder::FromPreset({}).Build();
    std::vector<std::string> order;
    auto& ev = manager->Events(AdType::Rewarded);
    ev.Shown += Action<>(ActionKey{nullptr, "s"}, [&] { order.push_back("shown"); });
    ev.Completed += Action<>(ActionKey{nullptr, "c"}, [&] { order.push_back("completed"); });
    ev.Closed += Action<>(ActionKey{nullptr, "x"}, [&] { order.push_back("closed"); });

    ASSERT_TRUE(manager->IsReady(AdType::Rewarded));
    manager->Show(AdType::Rewarded);
    EXPECT_FALSE(manager->IsReady(AdType::Rewarded));  // used up
    test::FakeAds::CompleteReward();
    test::FakeAds::Close(AdType::Rewarded);
    NextFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "completed", "closed"}));
}

TEST_F(AdsStandIn, WorkerDeliveryRaisesEventsOffTheMainThread) {
    auto manager = ManagerBuilder::FromPreset({}).Build();
    // Atomic because the handler writes it from another thread. No frame is drained here, so the
    // event must have come directly from the worker.
    std::atomic<bool> offMain{false};
    manager->Events(AdType::Interstitial).Loaded +=
        Action<>(ActionKey{nullptr, "l"}, [&] { offMain = !MainThread::IsCurrent(); });
    test::FakeAds::DeliverOn(Delivery::Worker);
    test::FakeAds::FireLoaded(AdType::Interstitial);
    Workers::JoinAll();
    EXPECT_TRUE(offMain.load());
    EXPECT_TRUE(manager->IsReady(AdType::Interstitial));
}

TEST_F(AdsStandIn, BannerRectScalesWithDpiAndFollowsItsPosition) {
    auto manager = ManagerBuilder::FromPreset({}).Build();
    auto banner = manager->GetBannerView(BannerSize::Banner);
    banner->SetPosition(BannerPosition::BottomCenter);
    Rect r = banner->RectInPixels();
    EXPECT_FLOAT_EQ(r.width, 320);
    EXPECT_FLOAT_EQ(r.height, 50);
    EXPECT_FLOAT_EQ(r.x, (1280 - 320) / 2.0f);
    // A bottom position gives y = 0, so y grows upwards from the lower edge of the screen.
    EXPECT_FLOAT_EQ(r.y, 0);

    // With the last value at 320 the 320 by 50 banner doubles to 640 by 100. Top right then means
    // x = 1280 - 640 = 640 and y = 720 - 100 = 620.
    Record::SetScreen(1280, 720, 320);
    banner->SetPosition(BannerPosition::TopRight);
    r = banner->RectInPixels();
    EXPECT_FLOAT_EQ(r.width, 640);
    EXPECT_FLOAT_EQ(r.x, 1280 - 640);
    EXPECT_FLOAT_EQ(r.y, 720 - 100);
}

}  // namespace
