#pragma once
// Bundles switched on, served by the loopback HTTPS server, on a phone
// platform (so a failed download waits before it is tried again).
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/net.h"
#include "engine/net/reachability.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/core/zell_debug.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/bundle_maker.h"
#include "tests/support/http_server.h"

namespace zelltest {

class BundleThreadTest : public RuntimeTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        RuntimeTest::Configure(options);
        options.platform = engine::RuntimePlatform::Android;
    }
    void SetUp() override {
        // The TLS server writes to sockets a client may have dropped (stalls, aborts).
        std::signal(SIGPIPE, SIG_IGN);
        RuntimeTest::SetUp();
        WriteSettings(
            R"({"asset_bundle_storage_enabled": true, "global_bundle_storage_path": ")" +
            server.Url(storagePath) +
            R"(", "custom_global_assets_version": 2, "asset_bundle_request_timeout": 30, "static_awake_initialization": )" +
            std::string(startupRoutines ? "true" : "false") + "}");
        std::ofstream(root / "Resources" / "AssetBundlesSettings.json") << bundleSettings;
        for (auto& name : extraScenes) engine::SceneRegistry::Register(name, [](engine::Scene&) {});
        engine::net::SetExtraCaFile(server.CaFile());
        engine::net::SetReachability(startOffline ? engine::net::NetworkReachability::None
                                                  : engine::net::NetworkReachability::LocalArea);
        Start();
        engine::net::SetExtraCaFile(server.CaFile());
        engine::net::SetReachability(startOffline ? engine::net::NetworkReachability::None
                                                  : engine::net::NetworkReachability::LocalArea);
        Zell::Utility::ZellDebugExtensions::SetEnabled(Zell::Utility::ZellDebug::AssetBundles, true);
        Zell::AnalyticsManager::AddOnLogEvent(Zell::AnalyticsManager::EventHandler(
            engine::ActionKey(this, "bundle events"),
            [this](const std::string& name, const Zell::AnalyticsFields& f) {
                if (name != "DownloadFromServer") return;
                if (auto* v = f.Find("asset_bundle")) events.push_back(Zell::AnalyticsValueText(*v));
            }));
    }
    void TearDown() override {
        engine::net::ClearReachability();
        RuntimeTest::TearDown();
    }
    // Frames of the given length until done, within real seconds for the network.
    bool Pump(const std::function<bool()>& done, float dt = 1.0f / 30.0f, int timeoutMs = 5000) {
        return test::PumpUntil(done, timeoutMs, [&] { Step(dt); });
    }
    void Serve(const std::string& path, const std::string& name,
               const std::vector<test::BundleAsset>& assets = {{"hello", "text", "hello.txt", "hi"}}) {
        auto bytes = test::MakeBundle(name, assets);
        server.Route(path, 200, std::string(bytes.begin(), bytes.end()));
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : events) n += e == event;
        return n;
    }

    std::string storagePath = "/";
    // The framework's start-up routines (bundle manager, voice storage) run at Start.
    bool startupRoutines = false;
    // The device has no network when the run starts.
    bool startOffline = false;
    // Built in code besides the fixture's own.
    std::vector<std::string> extraScenes;
    std::string bundleSettings = R"({"manifest_state": 1})";
    test::HttpServer server{test::HttpServer::Scheme::Https};
    std::vector<std::string> events;
};

}  // namespace zelltest
