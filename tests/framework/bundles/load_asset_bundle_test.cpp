/*
 * Runs single bundle loaders against a loopback HTTPS server and checks what they return, request,
 * log and report as events when downloads succeed, fail, stall or lose the network. A download
 * test prepares a path on the server, gets a loader from Loader, sets its options, starts it and
 * then steps frames until the completion callback has filled `calls` and `result`. Those two
 * fields are shared by the loaders of a test, so `calls` must go back to zero before another
 * loader is awaited. Engine time and real time are kept apart: transfers run in real time, while
 * retry waits and the stall timeout advance only with the length of the frames stepped.
 */
#include "framework/bundles/load_asset_bundle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bundles/cache.h"
#include "engine/time/time.h"
#include "framework/bundles/bundle_settings.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/ui/warning_panel.h"
#include "tests/framework/bundles/bundle_fixture.h"

namespace {

using engine::LogType;
using Zell::AssetBundles::BundleRef;
using Zell::AssetBundles::LoadAssetBundle;

class LoadAssetBundleThreadTest : public zelltest::BundleThreadTest {
protected:
    // The callback captures the fixture, so a loader must not complete after the fixture is gone.
    // Completions are counted rather than flagged, which lets tests tell one call from several.
    std::shared_ptr<LoadAssetBundle> Loader(const std::string& path) {
        auto loader = std::make_shared<LoadAssetBundle>(server.Url(path));
        loader->OnComplete([this](BundleRef bundle) {
            ++calls;
            result = bundle;
        });
        return loader;
    }
    // The clock stands still while a transfer is on the wire, so the stall
    // watch never races the loopback server; waits between tries pass at dt.
    bool Finish(const std::shared_ptr<LoadAssetBundle>& loader, float dt = 1.0f / 30.0f) {
        // isDone is checked as well because a loader can end without its callback, as a disposed
        // one does. A count left over from an earlier loader would end the wait at once.
        return test::PumpUntil([&] { return calls > 0 || loader->isDone(); }, 5000,
                               [&] {
                                   // Before a transfer starts there is no operation, which counts
                                   // as idle, so time moves on.
                                   const bool busy =
                                       loader->load_operation && !loader->load_operation->IsDone();
                                   Step(busy ? 0.0f : dt);
                               });
    }

    // Frames without time until the transfer on the wire has ended.
    bool Settle(const std::shared_ptr<LoadAssetBundle>& loader) {
        // A missing operation also counts as settled. Callers that need a real transfer to end
        // must first wait until load_operation is set.
        return test::PumpUntil([&] { return !loader->load_operation || loader->load_operation->IsDone(); },
                               5000, [&] { Step(0.0f); });
    }

    int calls = 0;
    BundleRef result;
};

TEST_F(LoadAssetBundleThreadTest, DownloadsThenServesFromTheCacheOffline) {
    Serve("/b/voices.locale", "voices.locale");
    auto first = Loader("/b/voices.locale");
    first->LoadAsync();
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Contains("hello"));
    EXPECT_EQ(Count("Started"), 1);
    EXPECT_EQ(Count("Done"), 1);
    // The expected size comes from building the same bundle again, so name and assets must match
    // the defaults used by Serve.
    EXPECT_EQ(first->content_length,
              static_cast<int64_t>(
                  test::MakeBundle("voices.locale", {{"hello", "text", "hello.txt", "hi"}}).size()));

    // Offline, the cached version needs no network, no wait and no event.
    engine::net::SetReachability(engine::net::NetworkReachability::None);
    // Cleared so that what follows can come only from the second loader; the server's request
    // count is not reset and stays at 1.
    calls = 0;
    result = {};
    events.clear();
    auto second = Loader("/b/voices.locale");
    // IsCached is asked before LoadAsync, so the version to look up has to be set by hand first.
    ASSERT_TRUE(second->SetGlobalVersion()->IsCached());
    second->LoadAsync();
    ASSERT_TRUE(Finish(second));
    ASSERT_TRUE(result);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(server.RequestCount("/b/voices.locale"), 1u);
}

// The attempt count is the number of retries after the first request: 3 gives 1 + 3 = 4 requests
// and 0 gives 1. With waiting for the network turned off, only one retry is made even though 3 are
// allowed, giving 2.
TEST_F(LoadAssetBundleThreadTest, FailuresAreRetriedByTheAttemptCount) {
    struct Case {
        int attempts;
        bool wait;
        size_t tries;
    };
    for (const Case& c : {Case{3, true, 4}, Case{3, false, 2}, Case{0, true, 1}}) {
        // Each case gets its own path, such as "/broken3w" or "/broken3n", so request counts do
        // not mix.
        const std::string path = "/broken" + std::to_string(c.attempts) + (c.wait ? "w" : "n");
        server.Route(path, 500, "down");
        calls = 0;
        result = {};
        auto loader = Loader(path);
        loader->AllowRestartAfterError(c.attempts)->SetWaitNetworkReachable(c.wait);
        loader->LoadAsync();
        // Quarter-second frames pass a three-second retry wait in 12 steps.
        ASSERT_TRUE(Finish(loader, 0.25f)) << path;
        // Completion comes once, after the last try and with an empty bundle, not once per failed
        // try.
        EXPECT_EQ(calls, 1) << path;
        EXPECT_FALSE(result) << path;
        EXPECT_EQ(server.RequestCount(path), c.tries) << path;
    }
    EXPECT_TRUE(log().Contains(LogType::Error, "Load error: HTTP 500|Code:500. URL: "));
}

TEST_F(LoadAssetBundleThreadTest, ARetryWaitsThreeSecondsOfUnscaledTime) {
    server.Route("/slow", 500, "down");
    auto loader = Loader("/slow");
    loader->AllowRestartAfterError(1);
    loader->LoadAsync();
    // Zero-length frames bring the first request to its failure without using up any of the retry
    // wait.
    ASSERT_TRUE(
        test::PumpUntil([&] { return loader->load_operation != nullptr; }, 5000, [&] { Step(0.0f); }));
    ASSERT_TRUE(Settle(loader));
    // One more frame lets the loader notice the ended transfer and begin its wait before the time
    // scale changes.
    Step(0.0f);
    // From here scaled time stands still, so a wait measured in it would never end and the second
    // request would not come.
    engine::Time::SetTimeScale(0);
    // 2.5 seconds is short of the three-second wait, so the count must still be 1. Finish then
    // supplies the rest.
    RunFor(2.5f);
    EXPECT_EQ(server.RequestCount("/slow"), 1u);
    ASSERT_TRUE(Finish(loader));
    EXPECT_EQ(server.RequestCount("/slow"), 2u);
}

TEST_F(LoadAssetBundleThreadTest, AStalledDownloadTimesOutEvenWithTimeStopped) {
    Serve("/stall", "stall");
    server.Stall("/stall");
    engine::Time::SetTimeScale(0);
    auto loader = Loader("/stall");
    loader->AllowRestartAfterError(0);
    loader->LoadAsync();
    // Waits without stepping frames, so the start time below is read with the request already at
    // the server and no engine time spent.
    ASSERT_TRUE(server.WaitForRequests("/stall", 1));
    const float start = engine::Time::UnscaledElapsed();
    // The fixture sets a request timeout of 30, yet the loader gives up no sooner than 35 seconds.
    // At 34 nothing may have been reported.
    RunFor(34.0f, 0.25f);
    EXPECT_EQ(calls, 0);
    // Finish would not do here: it freezes time while a transfer is open, and a stalled transfer
    // would then never time out.
    ASSERT_TRUE(Pump([&] { return calls > 0; }, 0.25f));
    EXPECT_GE(engine::Time::UnscaledElapsed() - start, 35.0f);
    EXPECT_FALSE(result);
    EXPECT_TRUE(log().Contains(LogType::Error, "Load error: Timeout. URL: "));
    EXPECT_EQ(Count("Timeout"), 1);
}

TEST_F(LoadAssetBundleThreadTest, TruncatedDownloadsAreCountedAndNothingIsCached) {
    Serve("/cut.locale", "cut");
    server.Truncate("/cut.locale", 1 << 20);
    auto loader = Loader("/cut.locale");
    loader->AllowRestartAfterError(2);
    loader->LoadAsync();
    ASSERT_TRUE(Finish(loader, 0.25f));
    EXPECT_FALSE(result);
    // A short download counts as a failed try, so two allowed retries make 1 + 2 = 3 requests.
    EXPECT_EQ(server.RequestCount("/cut.locale"), 3u);
    EXPECT_TRUE(log().Contains("Bundle was loaded not fully: "));
    EXPECT_FALSE(loader->IsCached());
    // The cache is searched by the last part of the URL, "cut.locale", not by the name "cut"
    // inside the bundle.
    EXPECT_TRUE(engine::bundles::Cache::GetCachedVersions("cut.locale").empty());
}

// The path has no route, so the server answers that it is not found. With the update dialogue
// allowed, the loader neither retries nor completes; it stays open until it is disposed.
TEST_F(LoadAssetBundleThreadTest, AMissingBundleOnAPhoneHoldsUntilDisposed) {
    auto loader = Loader("/missing.locale");
    loader->LoadAsync();
    ASSERT_TRUE(
        test::PumpUntil([&] { return loader->load_operation != nullptr; }, 5000, [&] { Step(0.0f); }));
    ASSERT_TRUE(Settle(loader));
    // A minute is far longer than the retry wait and the stall timeout, so neither of them may end
    // the hold.
    RunFor(60.0f, 0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(loader->isDone());
    EXPECT_EQ(server.RequestCount("/missing.locale"), 1u);
    EXPECT_EQ(Count("Not found " + server.Url("/missing.locale")), 1);

    // Disposal finishes the loader without calling back: isDone turns true while `calls` stays 0.
    loader->Dispose();
    StepFrames(3);
    EXPECT_TRUE(loader->isDone());
    EXPECT_EQ(calls, 0);

    // Without the update dialogue a missing bundle is a plain failure.
    calls = 0;
    auto quiet = Loader("/missing.locale");
    quiet->AllowUpdateApp(false);
    quiet->LoadAsync();
    ASSERT_TRUE(Finish(quiet));
    EXPECT_EQ(calls, 1);
    // The count covers both loaders, one request each.
    EXPECT_EQ(server.RequestCount("/missing.locale"), 2u);
}

class AlternativeServerThreadTest : public LoadAssetBundleThreadTest {
protected:
    void SetUp() override {
        // Both addresses must be set before the base SetUp, which writes them into the settings
        // and starts the runtime.
        storagePath = "/main/";
        bundleSettings = R"({"manifest_state": 1, "global_bundle_storage_alernativePath": ")" +
                         server.Url("/backup/") + R"("})";
        LoadAssetBundleThreadTest::SetUp();
    }
};

// No retries are allowed, yet the bundle still arrives from the backup, which shows that the
// switch does not use up an attempt.
TEST_F(AlternativeServerThreadTest, TheFirstFailureSwitchesEveryLaterDownloadUncounted) {
    server.Route("/main/a.locale", 503, "busy");
    Serve("/backup/a.locale", "a");
    Serve("/backup/b.locale", "b");
    auto loader = Loader("/main/a.locale");
    loader->AllowRestartAfterError(0);
    loader->LoadAsync();
    ASSERT_TRUE(Finish(loader));
    EXPECT_TRUE(result);
    EXPECT_TRUE(LoadAssetBundle::isUsingAlternativeServer);
    EXPECT_EQ(Count("Change server"), 1);
    EXPECT_TRUE(log().Contains(
        LogType::Error, "Change server from: " + server.Url("/main/") + " to: " + server.Url("/backup/")));

    calls = 0;
    auto next = Loader("/main/b.locale");
    // This loader also gets a "/main/" address, but the switch is shared by all loaders, so its
    // request goes to the backup and the main server sees none.
    next->LoadAsync();
    ASSERT_TRUE(Finish(next));
    EXPECT_TRUE(result);
    EXPECT_EQ(server.RequestCount("/main/b.locale"), 0u);
    EXPECT_EQ(Count("Change server"), 1);
}


// The handler is called directly and no download is started, so only the panel's own behaviour is
// tested.
TEST_F(LoadAssetBundleThreadTest, TheServerWaitPanelShowsOnceAndIsForgottenWhenHidden) {
    auto loader = Loader("/b/wait.locale");
    loader->HandleWaitServerConnection(false);  // nothing shown: nothing to hide
    EXPECT_FALSE(loader->server_panel);
    loader->HandleWaitServerConnection(true);
    ASSERT_TRUE(loader->server_panel);
    EXPECT_TRUE(Zell::WarningPanel::IsShown());
    auto shown = loader->server_panel;
    loader->HandleWaitServerConnection(true);
    // A second request to show must keep the open panel rather than put another on top.
    EXPECT_EQ(loader->server_panel, shown);
    loader->HandleWaitServerConnection(false);
    EXPECT_FALSE(loader->server_panel);
    // The loader drops its reference at once, but the panel itself gets time to close before it is
    // checked.
    RunFor(2.0f, 0.1f);
    EXPECT_FALSE(Zell::WarningPanel::IsShown());
}

TEST_F(LoadAssetBundleThreadTest, GoingOfflineDuringATransitionShowsTheNoticeUntilTheNetworkReturns) {
    using Zell::SceneManagement::SceneLoaderBase;
    Serve("/slow.locale", "slow.locale");
    // Holding the answer back keeps the transfer open, so the network can go and come back in the
    // middle of it.
    server.Stall("/slow.locale");
    auto loader = Loader("/slow.locale");
    // Only queues the loader; the scene switch that follows is what starts it.
    loader->LoadForNextScene();
    SceneLoaderBase::SwitchToScene("Next", 0.2f);
    // Time stands still once the request is on the wire, so the stall watch keeps quiet.
    ASSERT_TRUE(test::PumpUntil([&] { return server.RequestCount("/slow.locale") > 0; }, 5000,
                                [&] { Step(loader->load_operation ? 0.0f : 1.0f / 30.0f); }));
    StepFrames(2, 0.0f);
    EXPECT_FALSE(loader->network_panel);

    // The notice is updated in frames, so each network change is followed by two of zero length
    // before the panel is checked.
    engine::net::SetReachability(engine::net::NetworkReachability::None);
    StepFrames(2, 0.0f);
    ASSERT_TRUE(loader->network_panel);
    EXPECT_TRUE(Zell::WarningPanel::IsShown());

    engine::net::SetReachability(engine::net::NetworkReachability::LocalArea);
    StepFrames(2, 0.0f);
    EXPECT_FALSE(loader->network_panel);

    // Lets the held answer go, so the same transfer completes after the outage.
    server.Release("/slow.locale");
    ASSERT_TRUE(Finish(loader));
    EXPECT_TRUE(result);
    EXPECT_FALSE(loader->network_panel);
}

}  // namespace
