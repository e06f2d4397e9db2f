/*
 * Drives the network wait by hand, one MoveNext at a time: true means the caller has to go on
 * waiting, false that it may proceed. The tests of the wait set the reachability, step a fresh
 * object and look at the shared WarningPanel, which comes up on the second waiting step and goes
 * when the wait ends. The WiFi-only switch is a static, so its value reaches across step objects.
 * Another test covers an offline picture that does its own checks while game time runs.
 */
#include "framework/services/network_gate.h"

#include <gtest/gtest.h>

#include "engine/time/time.h"
#include "engine/net/reachability.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ui/warning_panel.h"
#include "tests/framework/panels/panel_fixture.h"

namespace {

using engine::net::NetworkReachability;
using engine::net::SetReachability;
using Zell::WaitAllowInternet;
using Zell::WarningPanel;

class NetworkGateTest : public paneltest::PanelTest {
protected:
    // The panel's files go in between the base set-up and the start, so they are in place once the
    // runtime runs.
    void SetUp() override {
        PanelTest::SetUp();
        CopyWarningPanel();
        StartAndSettle();
    }
    // Gives an empty text when there is no panel, so a missing panel fails the comparison instead
    // of dereferencing null.
    static std::string PanelText() {
        auto p = WarningPanel::Instance();
        return p ? p->warning_text->GetText() : std::string();
    }
};

TEST_F(NetworkGateTest, WiFiPassesAtOnceAndOfflineWaitsWithAPanel) {
    SetReachability(NetworkReachability::LocalArea);
    WaitAllowInternet online;
    EXPECT_FALSE(online.MoveNext());
    EXPECT_FALSE(WarningPanel::IsShown());

    SetReachability(NetworkReachability::None);
    WaitAllowInternet offline;
    // The first step enters the offline state and the second brings the panel, so a drop that is
    // over by the next step shows nothing.
    EXPECT_TRUE(offline.MoveNext());
    EXPECT_FALSE(WarningPanel::IsShown()) << "no panel in the frame the state is new";
    EXPECT_TRUE(offline.MoveNext());
    EXPECT_TRUE(offline.dialogVisible());
    EXPECT_EQ(PanelText(), "Waiting for network connection");
    EXPECT_TRUE(WarningPanel::Instance()->endless_process_enabled);
    EXPECT_TRUE(offline.MoveNext());
    // Holds while isUseWiFiOnly is false; with it set, Carrier leads to the recommendation tested
    // below.
    SetReachability(NetworkReachability::Carrier);
    EXPECT_FALSE(offline.MoveNext()) << "mobile data counts unless WiFi only";
    EXPECT_FALSE(offline.dialogVisible());
    EXPECT_FALSE(WarningPanel::IsShown());
}

TEST_F(NetworkGateTest, WiFiRecommendationAnswers) {
    // Of these answers just one keeps the wait going: accepting with the toggle on. Cancel lets
    // the caller through on mobile data although the toggle is on.
    struct Case {
        const char* label;
        bool accept;
        bool toggleOn;
        bool keepsWaiting;
    } cases[] = {{"cancel", false, true, false}, {"accept, toggle off", true, false, false},
                 {"accept, toggle on", true, true, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Set in every round, so no case depends on what the answer before it left in the static.
        WaitAllowInternet::isUseWiFiOnly = true;
        SetReachability(NetworkReachability::Carrier);
        WaitAllowInternet step;
        EXPECT_TRUE(step.MoveNext());
        EXPECT_TRUE(step.MoveNext());
        auto panel = WarningPanel::Instance();
        ASSERT_TRUE(panel);
        EXPECT_EQ(PanelText(), "Recommended to use WiFi only");
        // Starts as false, so the true expected below has to come from the panel.
        bool value = false;
        ASSERT_TRUE(panel->TryGetToggleValue(value));
        EXPECT_TRUE(value) << "on by default";
        // The toggle is set before the click because the click disposes of the panel.
        panel->toggle->SetIsOn(c.toggleOn);
        (c.accept ? panel->accept_button : panel->cancel_button)->OnClick().Invoke();
        EXPECT_TRUE(panel->IsDisposed());
        EXPECT_EQ(step.MoveNext(), c.keepsWaiting);
        EXPECT_FALSE(WarningPanel::IsShown()) << "no new panel while waiting silently";
        RunFor(0.6f);
    }
    // The silent wait ends with WiFi.
    WaitAllowInternet::isUseWiFiOnly = true;
    // Reachability is still Carrier from the loop, so the first step enters the wait and WiFi
    // arrives after it.
    WaitAllowInternet step;
    step.MoveNext();
    SetReachability(NetworkReachability::LocalArea);
    EXPECT_FALSE(step.MoveNext());
}

TEST_F(NetworkGateTest, CallerPredicatesEndTheWaitOrKeepThePanelAway) {
    SetReachability(NetworkReachability::None);
    bool wait = true, display = false;
    // Both predicates capture by reference, so the test can change the answers between steps: the
    // first says whether to wait, the second whether a panel may show.
    WaitAllowInternet step([&] { return wait; }, [&] { return display; });
    EXPECT_TRUE(step.MoveNext());
    EXPECT_TRUE(step.MoveNext());
    EXPECT_FALSE(WarningPanel::IsShown());
    display = true;
    EXPECT_TRUE(step.MoveNext());
    EXPECT_TRUE(WarningPanel::IsShown());
    // The device is still offline here; the caller's predicate alone ends the wait and takes the
    // panel down.
    wait = false;
    EXPECT_FALSE(step.MoveNext());
    EXPECT_FALSE(WarningPanel::IsShown());

    // Stopped half-way, a step takes its panel with it.
    {
        // The block bounds the life of the step. Two calls bring the panel up, and leaving the
        // block is then all that can remove it.
        auto dropped = Zell::NetworkReachabilityHandler::WaitAllowLoading();
        dropped->MoveNext();
        dropped->MoveNext();
        EXPECT_TRUE(WarningPanel::IsShown());
    }
    EXPECT_FALSE(WarningPanel::IsShown());
    EXPECT_EQ(Zell::NetworkReachabilityHandler::LangTextWaitNetworcConnection(), "Waiting for network connection");
}

TEST_F(NetworkGateTest, PlugShowsWhileOfflineAndSleepsDuringPauseOrWithoutBundles) {
    SetReachability(NetworkReachability::None);
    // The object stays inactive until plug and forAssetBundlesOnly are set, so the component wakes
    // with its fields filled. The picture starts hidden, so finding it active proves that the
    // component showed it.
    auto make = [](bool bundlesOnly) {
        auto obj = engine::SceneObject::Create("Plug");
        obj->SetActive(false);
        auto plug = engine::SceneObject::Create("Picture");
        plug->SetActive(false);
        auto c = obj->AddComponent<Zell::Utility::NoInternetPlug>();
        c->plug = plug;
        c->forAssetBundlesOnly = bundlesOnly;
        obj->SetActive(true);
        return plug;
    };
    auto plain = make(false);
    auto bundlesOnly = make(true);
    EXPECT_TRUE(plain->ActiveSelf());
    EXPECT_FALSE(bundlesOnly->ActiveSelf()) << "this build has no content bundles";
    SetReachability(NetworkReachability::LocalArea);
    // The network is back, but with time scale 0 these 2 s bring no check; after the scale returns
    // to 1, 1.1 s is enough for one.
    engine::Time::SetTimeScale(0);
    RunFor(2.0f);
    EXPECT_TRUE(plain->ActiveSelf()) << "no check while paused";
    engine::Time::SetTimeScale(1);
    RunFor(1.1f);
    EXPECT_FALSE(plain->ActiveSelf());
    EXPECT_FALSE(bundlesOnly->ActiveSelf());
}

class RussianNetworkGateTest : public NetworkGateTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        // The base options come first so that the language set here wins.
        NetworkGateTest::Configure(o);
        o.systemLanguage = engine::SystemLanguage::Russian;
    }
};

TEST_F(RussianNetworkGateTest, TextsFollowTheLanguage) {
    WaitAllowInternet::isUseWiFiOnly = true;
    SetReachability(NetworkReachability::Carrier);
    WaitAllowInternet step;
    step.MoveNext();
    step.MoveNext();
    EXPECT_EQ(PanelText(), "Рекомендуется использовать только сеть WiFi");
    EXPECT_EQ(WarningPanel::Instance()->toggle_text->GetText(), "Использовать WiFi сеть");
    EXPECT_EQ(WaitAllowInternet::LangTextWaitNetworcConnection(), "Ожидание сетевого подключения");
}

}  // namespace
