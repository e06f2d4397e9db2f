// The shipped start-up scene played headless: the analytics SDK and the
// remote configuration start 0.5 s in, and the game's reports reach the
// analytics stand-in only once the remote switch allows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/workers.h"
#include "engine/core/time.h"
#include "engine/services/analytics.h"
#include "engine/services/remote_config.h"
#include "framework/scenes/scene_loader.h"
#include "game/telemetry/metrics.h"
#include "game/telemetry/remote_config.h"
#include "tests/support/shipped_game.h"

namespace {

using Game::Scripts::RemoteConfig::ConfigKey;
using Game::Scripts::RemoteConfig::RemoteConfigStore;

class StartupE2ETest : public test::ShippedGameTest {
protected:
    // The key goes into the environment before the base class sets the game up, so it is there
    // when the start-up scene looks for it half a second into the run.
    void SetUp() override {
        // Any 36-character text stands for the build's key.
        setenv("TIBBY_METRICS_API_KEY", "6fa459ea-ee8a-3ca4-894e-db77e160355e", 1);
        ShippedGameTest::SetUp();
    }
    void TearDown() override {
        // Workers are joined while the game still exists, so none of them reports into a run that
        // has been taken down.
        engine::Workers::JoinAll();
        ShippedGameTest::TearDown();
        unsetenv("TIBBY_METRICS_API_KEY");
    }
    // Lets the services' worker answers land.
    void Settle() {
        for (int i = 0; i < 8; ++i) {
            engine::Workers::JoinAll();
            Step();
        }
    }
    static std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (auto& e : engine::analytics::Recorder::Events())
            if (e.service == "mobile") out.push_back(e.name + " " + e.json);
        return out;
    }
};

TEST_F(StartupE2ETest, InitSceneStartsServicesAndReportsFlowOnceTheSwitchAllowsThread) {
    engine::remoteconfig::Service::Instance().SetServerValues(
        {{"MetricsEnabled", "2"},
         {"MetricsOptions",
          R"(["Received_remote_first_launch","session_numb","new_session","funnel","user_flow","Discovered"])"}});
    runtime().Start();
    // The list fills when the remote configuration starts, so the first frame where it is not
    // empty marks that moment. The range checked below allows for the frames around 0.5 s.
    ASSERT_TRUE(RunUntil([] { return !RemoteConfigStore::ConfigDataList().empty(); }, 1));
    EXPECT_GE(engine::Time::Elapsed(), 0.5f);
    EXPECT_LT(engine::Time::Elapsed(), 0.6f);
    EXPECT_TRUE(engine::analytics::Mobile::IsActivated()) << "the SDK is started before the remote configuration";
    EXPECT_EQ(RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled), 1) << "the shipped default";
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Settle();
    ASSERT_EQ(RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled), 2);
    const auto afterRemote = Sent();
    // These three are sent when the remote values arrive. The whitelist also names the scene
    // events, but InitScene and MainMenu were entered while the switch was still 1, so their
    // reports are lost and not sent later.
    ASSERT_EQ(afterRemote.size(), 3u) << ::testing::PrintToString(afterRemote);
    EXPECT_EQ(afterRemote[0].rfind("Received_remote_first_launch {", 0), 0u);
    EXPECT_EQ(afterRemote[1], R"(session_numb {"1":""})");
    EXPECT_EQ(afterRemote[2], "new_session ");

    RunFor(3);
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::Map);
    ASSERT_TRUE(ReachScene("Map", 5));
    const auto all = Sent();
    // Leaves out the three events checked above. The remaining four follow the usual order of a
    // scene change. They are compared by prefix, since the times in them depend on how many frames
    // the loading took.
    std::vector<std::string> map(all.begin() + 3, all.end());
    ASSERT_EQ(map.size(), 4u) << ::testing::PrintToString(map);
    EXPECT_EQ(map[0].rfind(R"(funnel {"MainMenu":{"Exit":")", 0), 0u);
    EXPECT_EQ(map[1].rfind(R"(funnel {"Map":{"Enter":")", 0), 0u);
    // MainMenu is entry 2 because entries were counted even while the switch kept reports back.
    EXPECT_EQ(map[2].rfind(R"(user_flow {"1":{"2":{"MainMenu":")", 0), 0u) << "InitScene was entry 1";
    EXPECT_EQ(map[3].rfind(R"(Discovered {"Map":")", 0), 0u);
    EXPECT_FALSE(log().Contains("Mobile analytics is not activated")) << "no report was tried before the SDK";
}

}  // namespace
